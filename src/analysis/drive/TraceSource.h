#pragma once

#include "model/status/Trace.h"

#include <cstdint>
#include <span>
#include <vector>

namespace jov::motion::analysis::drive {

using Trace = ::jov::motion::drive::model::status::Trace;

// Rows of recorded signals, read by signal id: one row per sample time, one column per selected
// signal, in the order of the selection. Read with a cursor (Rewind, ReadNext) or by row index.
class IDataSource {
public:
    // Position of the id in the selection; -1 when it is not selected.
    virtual std::int32_t IndexOfSelected(std::uint32_t signalId) const = 0;
    // Writes the selected signals' values of the row; false for an invalid row, an empty selection
    // or a destination shorter than the selection.
    virtual bool GetRow(std::uint32_t row, std::span<double> destination) const = 0;
    // The signal's value in the row (selected or not); 0.0 for an invalid row, an empty selection
    // or a signal the recording lacks.
    virtual double GetValue(std::uint32_t row, std::uint32_t signalId) const = 0;
    virtual void Rewind() = 0;
    virtual std::uint32_t GetCursor() const = 0;
    virtual std::uint32_t GetCurrentIndex() const = 0;
    // GetRow at the cursor, and on success the cursor moves to the next row.
    virtual bool ReadNext(std::span<double> destination) = 0;
    virtual double GetCurrentValue(std::uint32_t signalId) const = 0;

protected:
    ~IDataSource() = default;
};

// A data source whose selection and cursor can be set.
class IDataHolder : public IDataSource {
public:
    // Selects the signals in the given order; false (the earlier selection kept) when an id is
    // outside 1-163 or the recording lacks it. No ids: an empty selection.
    virtual bool SelectSignals(std::span<const std::uint32_t> signalIds) = 0;
    // Moves the cursor without a bound test; reads past the end fail.
    virtual void Seek(std::uint32_t row) = 0;

protected:
    ~IDataHolder() = default;
};

// A snapshot of one trace: its settings and signal list, and every value recorded when the
// source was built, as a table of rows. It belongs to one thread.
class TraceSource final : public IDataHolder {
public:
    static constexpr std::uint32_t kFirstSignalId = 1;
    static constexpr std::uint32_t kLastSignalId = 163;

    // Takes the samples under the trace's lock.
    explicit TraceSource(const Trace& trace);
    TraceSource(const TraceSource&) = delete;
    TraceSource& operator=(const TraceSource&) = delete;
    ~TraceSource() = default;

    // Values ÷ signals; values left over at the end are ignored. 0 for a trace without signals.
    std::uint32_t GetRowCount() const { return rowCount_; }
    bool IsValidRow(std::uint32_t row) const;
    // Position of the signal in the trace's signal list, -1 when the trace lacks it.
    std::int32_t ColumnOf(std::uint32_t signalId) const;
    void ClearSelection() { selection_.clear(); }
    const Trace& GetTrace() const { return trace_; }

    std::int32_t IndexOfSelected(std::uint32_t signalId) const override;
    bool GetRow(std::uint32_t row, std::span<double> destination) const override;
    double GetValue(std::uint32_t row, std::uint32_t signalId) const override;
    void Rewind() override { cursor_ = 0; }
    std::uint32_t GetCursor() const override { return cursor_; }
    std::uint32_t GetCurrentIndex() const override { return cursor_; }
    bool ReadNext(std::span<double> destination) override;
    double GetCurrentValue(std::uint32_t signalId) const override { return GetValue(cursor_, signalId); }
    bool SelectSignals(std::span<const std::uint32_t> signalIds) override;
    void Seek(std::uint32_t row) override { cursor_ = row; }

private:
    Trace trace_;
    std::vector<double> values_;
    std::uint32_t columnCount_ = 0;
    std::uint32_t rowCount_ = 0;
    std::vector<std::uint32_t> selection_;
    std::uint32_t cursor_ = 0;
};

}  // namespace jov::motion::analysis::drive
