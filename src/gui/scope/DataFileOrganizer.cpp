/*
 * Holds the samples of an imported scope file as pages, hands out copies as the user leafs through
 * them, and cuts them anew when the time base changes. open() has read() fill the pages, then
 * setDivisions() derives the sample period and, for one long page, a time per division. Page
 * numbers count from 1, and current_ is 0 until a page has been asked for.
 */
#include "gui/scope/DataFileOrganizer.h"

#include "gui/scope/ScopeSettings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>

namespace jov::setup::qor::ImportScopeData {

namespace {

// A single page longer than this gets a time base of its own.
constexpr std::size_t kLongPage = 500;

// File times are written with few digits: 0.208 s is 208 ms, not 207.99999999999997.
double RoundedMs(double ms)
{
    // Rounds to six decimals of a millisecond, which is one nanosecond.
    return std::round(ms * 1e6) / 1e6;
}

}  // namespace

DataFileOrganizer::DataFileOrganizer() : settings_(&ScopeSettings::Instance())
{}

bool DataFileOrganizer::open()
{
    // The file is opened before the old pages are cleared, so a failure throws and leaves them in
    // place.
    std::ifstream in(path());
    if (!in)
        throw DataFileReaderException(path() + " could not be opened", 2);
    clearPages();
    current_ = 0;
    read(in);
    setDivisions(divisionsAfterRead());
    return true;
}

void DataFileOrganizer::clearPages()
{
    pages_.clear();
}

void DataFileOrganizer::cut(const Page& samples, std::size_t perPage)
{
    // At least one sample per page, or the loop would not advance. 250 samples at 100 per page
    // give pages of 100, 100 and 50. Pages are appended, so callers clear the old ones first.
    perPage = std::max<std::size_t>(perPage, 1);
    for (std::size_t at = 0; at < samples.size(); at += perPage)
        pages_.emplace_back(samples.begin() + static_cast<std::ptrdiff_t>(at),
                            samples.begin() + static_cast<std::ptrdiff_t>(std::min(samples.size(), at + perPage)));
}

IDataFileReader::PagePtr DataFileOrganizer::copyOf(std::int32_t number) const
{
    if (number < 1 || number > pageCount())
        return nullptr;
    // The caller gets a copy of its own, which stays valid when the pages are cut anew.
    return std::make_unique<Page>(pages_[static_cast<std::size_t>(number - 1)]);
}

IDataFileReader::PagePtr DataFileOrganizer::firstPage(bool& hasMore)
{
    hasMore = pageCount() > 1;
    if (pages_.empty())
        return nullptr;
    current_ = 1;
    return copyOf(1);
}

IDataFileReader::PagePtr DataFileOrganizer::nextPage(bool& hasMore, bool& hasPrevious)
{
    if (current_ >= pageCount()) {
        hasMore = false;
        return nullptr;
    }
    // Tested before the step: coming from 0 the new page is the first and has none before it.
    hasPrevious = current_ != 0;
    ++current_;
    hasMore = current_ < pageCount();
    return copyOf(current_);
}

IDataFileReader::PagePtr DataFileOrganizer::previousPage(bool& hasMore, bool& hasPrevious)
{
    // There is no page before the first: nothing moves.
    if (current_ <= 1) {
        hasPrevious = false;
        return nullptr;
    }
    --current_;
    hasMore = current_ < pageCount();
    hasPrevious = current_ != 1;
    return copyOf(current_);
}

IDataFileReader::PagePtr DataFileOrganizer::currentPage(bool& hasMore, bool& hasPrevious)
{
    hasMore = current_ < pageCount();
    hasPrevious = current_ > 1;
    return copyOf(current_);
}

std::size_t DataFileOrganizer::samplesPerPage() const
{
    std::size_t all = 0;
    for (const Page& page : pages_)
        all += page.size();
    // Without a sample period or a time per division there is nothing to cut by, and everything
    // goes on one page.
    if (samplePeriod_ <= 0.0 || timePerDivision_ <= 0.0)
        return all;
    // A division shorter than a sample period still shows one sample.
    const double perDivision = std::max(1.0, std::floor(timePerDivision_ / samplePeriod_ * (1.0 + 1e-9)));
    const double perPage = perDivision * std::max(divisions_, 1);
    // Tested before the cast, because converting a double that does not fit the integer type is
    // undefined.
    if (!std::isfinite(perPage) || perPage >= static_cast<double>(all))
        return all;
    return std::max<std::size_t>(static_cast<std::size_t>(perPage), 1);
}

void DataFileOrganizer::setTimePerDivision(double ms)
{
    timePerDivision_ = ms;
    if (pages_.empty())
        return;
    Page all;
    for (const Page& page : pages_)
        all.insert(all.end(), page.begin(), page.end());
    // Must come before clearPages(), since samplesPerPage() counts the samples in the pages.
    const std::size_t perPage = samplesPerPage();
    clearPages();
    cut(all, perPage);
}

void DataFileOrganizer::setDivisions(std::int32_t count)
{
    divisions_ = std::max(count, 1);
    if (pages_.empty() || pages_.front().empty())
        return;
    // A copy, because clearPages() below would destroy the page while cut() still needs its
    // samples.
    const Page first = pages_.front();
    // One sample has no spacing: no time base.
    if (first.size() < 2) {
        samplePeriod_ = 0.0;
        return;
    }
    samplePeriod_ = sampleSpacing(first[0].time, first[1].time);
    // Several pages, or one of at most 500 samples, stay as they were read.
    if (pages_.size() != 1 || first.size() <= kLongPage)
        return;
    timePerDivision_ = 1.0;
    const std::size_t k = first.size() / static_cast<std::size_t>(divisions_);
    // True with one division, where first[k] below would lie past the end of the page.
    if (k == first.size())
        return;
    if (settings_->trigger.triggerMode == ScopeSettings::Roll) {
        timePerDivision_ = settings_->divisionMs();
    } else {
        // The span of one division if the page filled the screen, brought down to a round value.
        // (Pages of classic files never get here: they hold at most 100 samples.)
        const double span = RoundedMs((first[k].time - first[0].time) * 1000.0);
        const double whole = std::floor(span);
        if (span < 1.0) {
            // Each early return below keeps the page whole, as its span already suits the screen.
            timePerDivision_ = span;
            return;
        }
        if (span < 100.0) {
            static constexpr std::array<double, 6> kSteps{1, 2, 5, 10, 20, 50};
            // Picks the largest step not above the span; with a span of at least 1 there is one.
            // 1000 samples 0.13 ms apart on 10 divisions span 13 ms each, so the step is 10 ms.
            // That makes 76 samples per division and pages of 760 and 240.
            const double step = *std::prev(std::upper_bound(kSteps.begin(), kSteps.end(), span));
            timePerDivision_ = whole == step ? span : step;
            if (whole == step)
                return;
        } else if (span < 200.0) {
            const double rest = whole - 100.0;
            // Takes off the whole milliseconds above 100 and keeps the fraction: 137.5 becomes
            // 100.5.
            timePerDivision_ = span - rest;
            if (rest == 0.0)
                return;
        } else if (span < 500.0) {
            timePerDivision_ = 200.0;
            if (std::fmod(whole, 200.0) == 0.0)
                return;
        } else {
            // 750 gives 500, 1500 gives 1000, and anything from 2000 up gives 2000.
            timePerDivision_ = span < 1000.0 ? 500.0 : span < 2000.0 ? 1000.0 : 2000.0;
        }
    }
    const std::size_t perPage = samplesPerPage();
    clearPages();
    cut(first, perPage);
}

std::vector<std::string> SplitScopeFields(const std::string& line)
{
    std::string text = line;
    // Lines from files with Windows line ends can still carry the carriage return, which would end
    // up in the last field.
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = text.find(',', from);
        // Empty fields are kept, so columns hold their position: "a,,b" gives three fields, and an
        // empty line gives one empty field.
        fields.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos)
            return fields;
        from = comma + 1;
    }
}

bool ParseSignalField(const std::string& field, std::string& name, std::string& unit)
{
    const std::size_t open = field.find('(');
    // A field without a bracket is no signal, and name and unit stay untouched.
    if (open == std::string::npos)
        return false;
    // "<blank>name<blank>(unit)": the blank after the comma and the one before "(" are dropped.
    const std::size_t length = open >= 2 ? std::min(field.size() - 1, open - 2) : 0;
    // For " Current (A)" the bracket is at 9, so the name is the 7 characters from 1, "Current",
    // and the unit is "A". The first and last characters are dropped unchecked.
    name = field.size() > 1 ? field.substr(1, length) : std::string();
    unit = open + 1 < field.size() ? field.substr(open + 1, field.size() - open - 2) : std::string();
    return true;
}

}  // namespace jov::setup::qor::ImportScopeData
