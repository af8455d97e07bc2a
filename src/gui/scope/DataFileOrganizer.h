#pragma once

#include "gui/scope/DataFileReader.h"

namespace jov::setup::qor {
class ScopeSettings;
}

namespace jov::setup::qor::ImportScopeData {

// The page handling both data-file readers share: the signal list, the samples cut into pages, the
// page being shown, and a time base derived from the samples (cut again when the user picks another
// time per division). Every page holds at least one sample.
class DataFileOrganizer : public IDataFileReader {
public:
    DataFileOrganizer();

    void getSignals(std::vector<SignalInfo>& signals) const override { signals = signals_; }
    PagePtr nextPage(bool& hasMore, bool& hasPrevious) override;
    PagePtr previousPage(bool& hasMore, bool& hasPrevious) override;
    PagePtr firstPage(bool& hasMore) override;
    PagePtr currentPage(bool& hasMore, bool& hasPrevious) override;
    bool hasNextPage() const override { return current_ < pageCount(); }
    bool hasPreviousPage() const override { return current_ > 1; }
    double getTimePerDivision() const override { return timePerDivision_; }
    double getSamplePeriod() const override { return samplePeriod_; }
    void setTimePerDivision(double ms) override;
    void setDivisions(std::int32_t count) override;
    bool open() override;

    std::int32_t pageCount() const override { return static_cast<std::int32_t>(pages_.size()); }
    std::int32_t currentPageNumber() const override { return current_; }
    const std::vector<Page>& pages() const { return pages_; }
    // The settings whose trigger mode and time division decide the time base of a long single
    // page (the process-wide store unless a test gives its own).
    void useSettings(const ScopeSettings& settings) { settings_ = &settings; }

protected:
    // The file's path, opened by open() and handed to read().
    virtual const std::string& path() const = 0;
    // The divisions per page set after reading.
    virtual std::int32_t divisionsAfterRead() const = 0;
    void cut(const Page& samples, std::size_t perPage);
    void clearPages();

    std::vector<SignalInfo> signals_;
    std::vector<Page> pages_;
    std::int32_t current_ = 0;
    double timePerDivision_ = 0.0;
    double samplePeriod_ = 0.0;
    std::int32_t divisions_ = 0;

private:
    PagePtr copyOf(std::int32_t number) const;
    std::size_t samplesPerPage() const;

    const ScopeSettings* settings_;
};

// Splits a line of a scope file at every ","; a "\r" at its end is dropped.
std::vector<std::string> SplitScopeFields(const std::string& line);
// A header field "<blank>name (unit)": name and unit; false without a "(".
bool ParseSignalField(const std::string& field, std::string& name, std::string& unit);

}  // namespace jov::setup::qor::ImportScopeData
