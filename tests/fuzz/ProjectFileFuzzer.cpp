// Feeds arbitrary bytes to the project file reader and copies what it accepts into the cache of a
// catalogue drive, as a project load does. Beyond what the sanitizers catch, it checks what the
// reader promises: a refused file says so in the project-file error text; the flat INI reader
// accepts and refuses exactly what Boost's INI reader does (same line, same reason) and reads the
// same sections and keys; and what it writes reads back to the same document.

#include "files/IStorageAreaAccess.h"
#include "files/IniDocument.h"
#include "files/ProjectFile.h"

#include "config/ConfigTestSupport.h"
#include "config/objects/ConfigObjectCatalogue.h"
#include "config/support/DebugLog.h"
#include "config/version/TargetVariant.h"

#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace jov::motion::drive::config;
using jov::motion::persist::IniDocument;
using jov::motion::persist::IniReadError;
using jov::motion::persist::IStorageAreaAccess;
using jov::motion::persist::ProjectFile;

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "project file fuzzer: %s\n", what);
        std::abort();
    }
}

class Areas : public IStorageAreaAccess {
public:
    std::size_t GetStorageAreaSize(int area) const override { return area == kUserStorageArea ? 16 : 0; }
    bool ReadStorageArea(int, std::vector<std::uint8_t>& bytes) override
    {
        bytes.assign(16, 0);
        return true;
    }
    bool WriteStorageArea(int, std::span<const std::uint8_t> bytes) override
    {
        Require(bytes.size() == 16, "a storage area was written with another size");
        return true;
    }
};

using Keys = std::vector<std::pair<std::string, std::string>>;
using Sections = std::vector<std::pair<std::string, Keys>>;

Sections SectionsOf(const IniDocument& document)
{
    Sections sections;
    document.ForEachSection([&](std::string_view name) {
        Keys keys;
        document.ForEachKey(name, [&](std::string_view key, std::string_view value) { keys.emplace_back(key, value); });
        sections.emplace_back(name, std::move(keys));
    });
    return sections;
}

// The flat reader against Boost's: the same verdict, and for a read text the same sections and
// keys (Boost's keys without a section are nodes without children at the top).
void CompareWithPropertyTree(const std::string& text)
{
    IniDocument document;
    IniReadError error;
    const bool read = document.Read(text, error);
    boost::property_tree::ptree tree;
    std::istringstream stream(text);
    try {
        boost::property_tree::read_ini(stream, tree);
    } catch (const boost::property_tree::ini_parser_error& failure) {
        Require(!read, "the flat reader read a text Boost refuses");
        Require(error.line == failure.line() && error.message == failure.message(),
                "the flat reader refused a text at another line or for another reason");
        return;
    }
    Require(read, "the flat reader refused a text Boost reads");
    Sections expected;
    for (const auto& [name, node] : tree) {
        if (node.empty()) {
            continue;  // a key without a section
        }
        Keys keys;
        for (const auto& [key, value] : node) {
            keys.emplace_back(key, value.data());
        }
        expected.emplace_back(name, std::move(keys));
    }
    Require(SectionsOf(document) == expected, "the flat reader read other sections or keys than Boost");

    std::string written;
    document.Write(written, "\r\n");
    IniDocument reread;
    Require(reread.Read(written, error), "a written document does not read back");
    Require(SectionsOf(reread) == expected, "a written document reads back to another one");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One drive serves every input (a load changes only what its file names); building one per
    // input would leave the fuzzer little time for the reader.
    static const auto prototypes = [] {
        SetDebugSink([](std::string_view) {});
        const auto span = ConfigObjectCatalogue::Get().GetPrototypes();
        return std::vector<const ConfigObject*>(span.begin(), span.end());
    }();
    static testing_support::TestDrive drive(
        prototypes, 42,
        testing_support::Variants(
            {{kTargetRunMode, kRunModeApplication}, {kTargetInterface, 0}, {kTargetHardware, 0}}));
    Areas areas;
    ProjectFile file({&drive.editor, nullptr, &areas, nullptr});

    const std::string text(reinterpret_cast<const char*>(data), size);
    CompareWithPropertyTree(text);
    std::istringstream stream(text);
    std::string error;
    if (!file.ReadProject(stream, "fuzz.qxf", error)) {
        Require(error.rfind("Invalid project file format.\n\tFile: fuzz.qxf\n\tLine: ", 0) == 0,
                "a refused file did not say why");
        return 0;
    }
    file.ApplyDriveVersion();
    file.CopyToCache();
    return 0;
}
