#pragma once

// Doubles and a small drive setup shared by the configuration tests.

#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigObject.h"
#include "config/cache/ConfigVersion.h"
#include "config/support/DebugLog.h"
#include "config/cache/IDriveReporter.h"
#include "config/cache/ValueCache.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace jov::motion::drive::config::testing_support {

struct Report {
    std::string source;
    std::string text;
    int level;
};

class RecordingReporter : public IDriveReporter {
public:
    void Report(const std::string& source, const std::string& text, int level) override
    {
        reports.push_back({source, text, level});
    }
    std::vector<testing_support::Report> reports;
};

/// Captures the debug log for as long as it lives.
class DebugCapture {
public:
    DebugCapture() : previous_(SetDebugSink([this](std::string_view text) { lines.emplace_back(text); })) {}
    ~DebugCapture() { SetDebugSink(std::move(previous_)); }
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    std::vector<std::string> lines;

private:
    DebugSink previous_;
};

TargetVariantList Variants(std::vector<std::pair<int, int>> pairs);

/// The variants of an application run over an interface variant.
TargetVariantList Interface(int variant);

/// A drive's configuration version, cache and editor over a list of prototypes.
struct TestDrive {
    TestDrive(const std::vector<const ConfigObject*>& catalogue, int protocolIndex, TargetVariantList variants = {},
              IDriveReporter* reporter = nullptr, IDriveConnection* owner = nullptr, std::uint64_t capabilityWord = 0);

    ConfigVersion version;
    ValueCache cache;
    CacheEditor editor;
};

}  // namespace jov::motion::drive::config::testing_support
