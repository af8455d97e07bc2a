/*
 * Serves rows of recorded values from one flat array, copied at construction, in which a row holds
 * one value per signal of the trace. SelectSignals must succeed with at least one id before a row
 * can be read; GetRow then looks up the column of each selected signal, and ReadNext does the same
 * at the cursor.
 */
#include "analysis/drive/TraceSource.h"

#include <algorithm>

namespace jov::motion::analysis::drive {

TraceSource::TraceSource(const Trace& trace)
    : trace_(trace), values_(trace.CopySamples()), columnCount_(static_cast<std::uint32_t>(trace_.GetSignals().size()))
{
    rowCount_ = columnCount_ == 0 ? 0 : static_cast<std::uint32_t>(values_.size() / columnCount_);
}

bool TraceSource::IsValidRow(std::uint32_t row) const
{
    return !selection_.empty() && !values_.empty() && row < rowCount_;
}

std::int32_t TraceSource::ColumnOf(std::uint32_t signalId) const
{
    const auto& signals = trace_.GetSignals();
    for (std::size_t column = 0; column < signals.size(); ++column) {
        // Negative numbers are ruled out before the cast, which would turn them into large
        // unsigned ids.
        if (signals[column].number >= 0 && static_cast<std::uint32_t>(signals[column].number) == signalId) {
            return static_cast<std::int32_t>(column);
        }
    }
    return -1;
}

std::int32_t TraceSource::IndexOfSelected(std::uint32_t signalId) const
{
    // An id selected twice reports its first position.
    const auto found = std::find(selection_.begin(), selection_.end(), signalId);
    return found == selection_.end() ? -1 : static_cast<std::int32_t>(found - selection_.begin());
}

bool TraceSource::GetRow(std::uint32_t row, std::span<double> destination) const
{
    if (!IsValidRow(row) || destination.size() < selection_.size()) {
        return false;
    }
    // Widened before multiplying, so the product is not cut to 32 bits; with 4 columns, row 2
    // starts at index 8.
    const std::size_t rowStart = std::size_t{row} * columnCount_;
    for (std::size_t i = 0; i < selection_.size(); ++i) {
        // ColumnOf cannot give -1 here, because SelectSignals admits only ids found in the same
        // trace copy.
        destination[i] = values_[rowStart + static_cast<std::size_t>(ColumnOf(selection_[i]))];
    }
    return true;
}

double TraceSource::GetValue(std::uint32_t row, std::uint32_t signalId) const
{
    const std::int32_t column = ColumnOf(signalId);
    if (!IsValidRow(row) || column < 0) {
        return 0.0;
    }
    return values_[std::size_t{row} * columnCount_ + static_cast<std::size_t>(column)];
}

bool TraceSource::ReadNext(std::span<double> destination)
{
    if (!GetRow(cursor_, destination)) {
        return false;
    }
    ++cursor_;
    return true;
}

bool TraceSource::SelectSignals(std::span<const std::uint32_t> signalIds)
{
    // The whole list is checked before the selection is touched. The cursor is not reset by a new
    // selection; that takes Rewind.
    for (const std::uint32_t id : signalIds) {
        if (id < kFirstSignalId || id > kLastSignalId || ColumnOf(id) < 0) {
            return false;
        }
    }
    selection_.assign(signalIds.begin(), signalIds.end());
    return true;
}

}  // namespace jov::motion::analysis::drive
