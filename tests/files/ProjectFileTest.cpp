/*
 * Drives ProjectFile end to end against simulated drives: a drive's cache and storage areas are
 * saved to an INI project file on disk, the file is opened again, altered in memory to look older
 * or damaged, and copied into the cache of another drive. Drive owns the reporter, the simulated
 * drive and the storage areas, and Project() lends them to a ProjectFile by pointer. The fixture's
 * Save first fills the cache with acceptable values, and its Load runs OpenProject, the edit,
 * ApplyDriveVersion and CopyToCache in that order. The last tests enter through OpenTemplate
 * instead, which picks sections out of a JSON list before the same two closing steps.
 */
#include "files/IStorageAreaAccess.h"
#include "files/ProjectFile.h"

#include "config/ConfigTestSupport.h"
#include "config/objects/ObjectTestSupport.h"

#include "files/ProjectKeyMap.h"
#include "files/ValueText.h"
#include "config/values/ArrayParameter.h"

#include <boost/property_tree/ini_parser.hpp>
// The JSON reader of this Boost still includes the deprecated global bind placeholders.
#define BOOST_BIND_GLOBAL_PLACEHOLDERS
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cmath>
#include <random>
#include <span>
#include <utility>
#include <thread>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <locale>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using jov::motion::persist::IniDocument;
using jov::motion::persist::IStorageAreaAccess;
using jov::motion::persist::ProjectDrive;
using jov::motion::persist::ProjectFile;
using namespace jov::motion::drive::config;
using testing_support::DebugCapture;
using testing_support::RecordingReporter;
using testing_support::TestDrive;
namespace fs = std::filesystem;

// Storage areas held in memory, keyed by area number. Tests fill the map directly, and a drive
// that is to receive an area needs it present with its full size before the load, since the size
// is what the code under test can ask for.
class FakeStorageAreas : public IStorageAreaAccess {
public:
    std::size_t GetStorageAreaSize(int area) const override
    {
        // An area that is absent and one that is present but empty both report size 0. The saving
        // test relies on this: its area 2 is empty, and no Index_Sequence_Program key is written.
        const auto found = areas.find(area);
        return found == areas.end() ? 0 : found->second.size();
    }
    bool ReadStorageArea(int area, std::vector<std::uint8_t>& bytes) override
    {
        // at() throws for an area that is not in the map, so touching one ends the test with an
        // exception instead of passing as a failed read.
        bytes = areas.at(area);
        return true;
    }
    bool WriteStorageArea(int area, std::span<const std::uint8_t> bytes) override
    {
        // The new bytes replace the whole area, length included; nothing is padded here. When a
        // short text ends up as {0xaa, 0x00, 0x00}, the zeros were therefore supplied by
        // ProjectFile.
        areas.at(area).assign(bytes.begin(), bytes.end());
        ++writes;
        return true;
    }
    std::map<int, std::vector<std::uint8_t>> areas;
    int writes = 0;
};

/// A catalogue drive of one protocol version (application firmware on the native interface, general
/// hardware, redundant current sensing) with its storage areas.
struct Drive {
    // Run mode, hardware and feature variants are fixed; a test chooses the protocol index, which
    // decides the objects and parameters the drive has, and the interface variant.
    explicit Drive(int protocolIndex, int interfaceVariant = 0)
        : drive(test::CataloguePrototypes(), protocolIndex,
                testing_support::Variants({{kTargetRunMode, kRunModeApplication},
                                           {kTargetInterface, interfaceVariant},
                                           {kTargetHardware, 0},
                                           {kTargetFeature, 0}}),
                &reporter)
    {}
    void MakeAllValid();

    // The returned value points at this Drive's own members, so the Drive has to outlive every
    // ProjectFile made from it.
    ProjectDrive Project() { return {&drive.editor, &reporter, &areas, nullptr}; }
    CacheEditor& editor() { return drive.editor; }
    bool Has(int objectId, int parameterId) const { return drive.version.FindParameter(objectId, parameterId); }
    template <class T>
    T Get(int objectId, int parameterId, int element = 0)
    {
        // A failed read is recorded as a test failure but does not stop the test: the caller then
        // gets the zero-initialised value.
        T value{};
        EXPECT_TRUE(drive.editor.getValue(objectId, parameterId, value, element)) << objectId << '.' << parameterId;
        return value;
    }
    // Texts reported by the project loader, in the order they came, without the "Opening"
    // messages. Tests compare this list exactly, so other sources and progress messages must stay
    // out of it.
    std::vector<std::string> Reports() const
    {
        std::vector<std::string> texts;
        for (const auto& report : reporter.reports) {
            // rfind with position 0 can match only at the very start, which makes this a test for
            // a prefix.
            if (report.source == "Project Loader" && report.text.rfind("Opening", 0) != 0) {
                texts.push_back(report.text);
            }
        }
        return texts;
    }

    // Members are constructed in this order: the reporter has to come before the drive, whose
    // constructor receives its address, and it is then also destroyed after the drive.
    RecordingReporter reporter;
    TestDrive drive;
    FakeStorageAreas areas;
    // Set once the cache holds values fit to save. The fixture's Save sets it after filling the
    // cache; a test sets it itself when loaded values must be saved exactly as they are.
    bool valid = false;
};

/// A fresh cache holds zeros, which many parameters refuse. Gives every parameter the file carries a
/// value its checks accept, so that a saved file loads back whole.
template <class T>
void MakeValid(CacheEditor& editor, int objectId, int parameterId, int elements)
{
    // Tried from left to right, and the first accepted value stays, so a parameter that takes 1
    // never gets a later entry. For integer types the cast turns 0.5 and 0.25 into 0.
    static constexpr double kCandidates[] = {
        1,   2,   3,   4,   5,   6,   7,   8,    9,   10,   11,   12,    15,    16,   20,    32,      64,
        100, 127, 128, 255, 256, 384, 512, 1000, 0.5, 0.25, 1024, 0x181, 0x201, 4096, 65535, 0x10000, 0x80000000};
    for (int element = 0; element < elements; ++element) {
        T value{};
        // Writing the current value back is the validity check. A value the parameter accepts is
        // kept, which is why tests can set their own values first and call Save afterwards without
        // losing them.
        if (editor.getValue(objectId, parameterId, value, element) &&
            editor.setValue(objectId, parameterId, value, element)) {
            continue;
        }
        for (const double candidate : kCandidates) {
            // A string cannot be made from a number, so this branch ignores the candidate and
            // tries the text "x". If nothing is accepted for an element, it keeps its old value
            // and no failure is raised here.
            if constexpr (std::is_same_v<T, std::string>) {
                if (editor.setValue(objectId, parameterId, std::string("x"), element)) {
                    break;
                }
            } else if (editor.setValue(objectId, parameterId, static_cast<T>(candidate), element)) {
                break;
            }
        }
    }
}

// Walks the project key map rather than the drive's objects, because only parameters with a file
// key matter to a save. The entry's cache code selects the C++ type through which the parameter is
// read and written; codes without a case are passed over.
void Drive::MakeAllValid()
{
    Drive& drive = *this;
    const DebugCapture quiet;
    const jov::motion::persist::ProjectKeyMap map;
    for (const auto& [objectId, entries] : map.GetKeyLists()) {
        // An entry's position in its object's list is the parameter id, so empty entries are
        // skipped in place and must not be compacted away.
        for (int parameterId = 0; parameterId < static_cast<int>(entries.size()); ++parameterId) {
            const auto& entry = entries[static_cast<std::size_t>(parameterId)];
            // The check for presence has to come before the lookup below, which dereferences the
            // object version without testing it for null.
            if (entry.IsEmpty() || !drive.Has(objectId, parameterId)) {
                continue;
            }
            const auto* parameter = drive.drive.version.FindObjectVersion(objectId)->FindParameter(parameterId);
            // The cast yields null for a parameter that is not an array; it is then treated as one
            // element with index 0.
            const auto* array = dynamic_cast<const IArrayParameter*>(parameter);
            const int elements = array != nullptr ? array->GetElementCount() : 1;
            CacheEditor& editor = drive.editor();
            switch (entry.cacheCode) {
                case 0:
                case 2: MakeValid<short>(editor, objectId, parameterId, elements); break;
                case 1:
                case 3: MakeValid<unsigned short>(editor, objectId, parameterId, elements); break;
                case 4:
                    // Cache code 4 alone does not settle the type: with file code 9 the value is
                    // handled as a double, otherwise as an int.
                    if (entry.fileCode == 9) {
                        MakeValid<double>(editor, objectId, parameterId, elements);
                    } else {
                        MakeValid<int>(editor, objectId, parameterId, elements);
                    }
                    break;
                case 5: MakeValid<unsigned int>(editor, objectId, parameterId, elements); break;
                case 6: MakeValid<float>(editor, objectId, parameterId, elements); break;
                case 7: MakeValid<double>(editor, objectId, parameterId, elements); break;
                case 8: MakeValid<std::uint64_t>(editor, objectId, parameterId, elements); break;
                case 10: MakeValid<std::string>(editor, objectId, parameterId, elements); break;
                default: break;
            }
        }
    }
    // Drops whatever the trial values caused to be reported, so that a test's later look at the
    // reports shows only its own save or load.
    drive.reporter.reports.clear();
}

// The size of one step of a parameter's fixed-point format. Tests use it as the tolerance for
// divided values and to build values that lie exactly on a step. The parameter must exist on the
// drive and have a format, as nothing in the chain is checked for null.
double ResolutionOf(const Drive& drive, int objectId, int parameterId)
{
    return drive.drive.version.FindObjectVersion(objectId)->FindParameter(parameterId)->GetFormat()->GetResolution();
}

std::string ReadText(const fs::path& path)
{
    // Binary mode keeps carriage returns and line feeds as they are on disk, which the comparisons
    // of whole texts depend on. A file that cannot be opened reads as an empty string.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

/// A decimal comma, as a German locale has it.
struct CommaNumbers : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // Groups of three digits: a stream using this locale prints 1234567 as 1.234.567 and -1.5 as
    // -1,5, both of which would spoil a project file.
    std::string do_grouping() const override { return "\3"; }
};

// Gives each test a folder of its own, named after the test and emptied before and after it, plus
// the save and load steps shared by the tests. Since Save and Load return values, they use EXPECT
// checks: a failure is recorded and the steps after it still run.
class ProjectFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() /
                  ("qor-project-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted run may have left. Some tests count or inspect the files in
        // the folder, so it has to start empty; removing a folder that does not exist is no error.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path Save(Drive& drive, const std::string& name = "project.qxf")
    {
        // The cache is filled at most once per drive. Later saves of the same drive write the
        // cache as it then is.
        if (!drive.valid) {
            drive.MakeAllValid();
            drive.valid = true;
        }
        const fs::path path = folder_ / name;
        ProjectFile file(drive.Project());
        EXPECT_TRUE(file.Save(path.string())) << ::testing::PrintToString(drive.Reports());
        return path;
    }

    /// Opens a file, lets `edit` change what was read, and copies it into the drive's cache.
    template <class Edit>
    bool Load(Drive& drive, const fs::path& path, Edit edit)
    {
        // The edit sits between parsing and ApplyDriveVersion, so a changed schema number or
        // section is already in the document when the later steps run. The result is that of
        // CopyToCache, which is false when some key was refused even though the others were
        // copied.
        ProjectFile file(drive.Project());
        std::string error;
        EXPECT_TRUE(file.OpenProject(path.string(), error)) << error;
        edit(file.GetDocument());
        file.ApplyDriveVersion();
        return file.CopyToCache();
    }
    bool Load(Drive& drive, const fs::path& path)
    {
        return Load(drive, path, [](IniDocument&) {});
    }

    static void Put(IniDocument& document, const std::string& section, const std::string& key, const std::string& value)
    {
        document.Put(section, key, value);
    }
    /// Files of schema below 3 keep the servo timing state in a section of another name.
    static void MoveServoTimingSection(IniDocument& document)
    {
        // The keys are copied into strings of their own because the callback hands out views, and
        // the document they come from is changed below before the copies are used.
        std::vector<std::pair<std::string, std::string>> keys;
        document.ForEachKey("Servo Timing State Parameters",
                            [&](std::string_view key, std::string_view value) { keys.emplace_back(key, value); });
        // Without this check a renamed source section would leave nothing to move, and the tests
        // of old schemas would no longer exercise the move. The assertion returns from this helper
        // only; the calling edit goes on.
        ASSERT_FALSE(keys.empty());
        document.RemoveSection("Servo Timing State Parameters");
        for (const auto& [key, value] : keys) {
            document.Put("Servo Timing Parameters", key, value);
        }
    }
    static void Remove(IniDocument& document, const std::string& section, const std::string& key)
    {
        document.Remove(section, key);
    }

    fs::path folder_;
};

TEST_F(ProjectFileTest, ASavedProjectLoadsBackIntoAnotherDrive)
{
    Drive written(42);
    ASSERT_TRUE(written.editor().setValue(21, 17, 0.25));  // f64 scaled
    // A whole number of steps, so that the file can be expected to hold the bare step count 1234
    // in place of the scaled value, and the load to give back exactly the same double.
    const double level = 1234 * ResolutionOf(written, 186, 2);
    ASSERT_TRUE(written.editor().setValue(186, 2, level));                    // i32 raw
    ASSERT_TRUE(written.editor().setValue<unsigned short>(124, 9, 4321, 3));  // array element
    ASSERT_TRUE(written.editor().setValue<unsigned int>(135, 7, 0x12340000U));
    ASSERT_TRUE(written.editor().setValue<std::uint64_t>(135, 9, 0x439U));
    written.areas.areas = {{0, {0x01, 0xab, 0xff}}, {2, {}}};
    const fs::path path = Save(written);

    const std::string text = ReadText(path);
    // Fixes the first two sections, their order and the layout of the version line. The first word
    // is parameter 135.7 and the last, with sixteen digits, is 135.9; both were set above.
    EXPECT_EQ(text.rfind("[Project File Schema]\r\nProject_File_Schema=10\r\n"
                         "[Drive Configuration Parameters]\r\n"
                         "Config_Version=0x12340000 0x00000000 0x00000000 0x0000000000000439\r\n",
                         0),
              0U)
        << text.substr(0, 300);
    // The line break in front ties the match to the start of a line, so a longer key that merely
    // ends in the same words cannot satisfy it.
    EXPECT_NE(text.find("\r\nAnalog_Input_1_Upper_Input_Limit_Config0=0.25\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nHallsTable[3]=4321\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nHallsTable[7]=0\r\n"), std::string::npos);
    // An array is written as one indexed key per element and never under its bare name.
    EXPECT_EQ(text.find("\r\nHallsTable="), std::string::npos);
    EXPECT_NE(text.find("\r\nPeak_to_Continuous_Current_Tansition_Time=0\r\n"), std::string::npos);
    // Each byte becomes two lower-case hex digits with a leading zero, so 0x01, 0xab, 0xff read
    // 01abff. Nothing may follow this section.
    EXPECT_TRUE(text.ends_with("[User Storage Memory]\r\nUser Storage=01abff\r\n")) << text.substr(text.size() - 100);
    EXPECT_EQ(text.find("Index_Sequence_Program"), std::string::npos);  // the drive has no such area
    EXPECT_EQ(text.find("Time_Stamp"), std::string::npos);              // never written
    const auto raw = text.find("Current_Monitor_Fault_Enable_Level=");
    ASSERT_NE(raw, std::string::npos);
    // 41 characters are the 34 of the key, the equals sign, the four digits and the line end, so a
    // value such as 12340 or 1234.5 would not match.
    EXPECT_EQ(text.substr(raw, 41), "Current_Monitor_Fault_Enable_Level=1234\r\n");

    Drive read(42);
    // The receiving area needs its three bytes beforehand; the zeros differ from the saved bytes,
    // so the comparison below proves that they were written.
    read.areas.areas = {{0, {0, 0, 0}}, {2, {}}};
    ASSERT_TRUE(Load(read, path)) << ::testing::PrintToString(read.Reports());
    EXPECT_EQ(read.Get<double>(21, 17), 0.25);
    EXPECT_EQ(read.Get<double>(186, 2), level);
    EXPECT_EQ(read.Get<unsigned short>(124, 9, 3), 4321);
    EXPECT_EQ(read.Get<unsigned int>(135, 7), 0x12340000U);
    EXPECT_EQ(read.areas.areas[0], (std::vector<std::uint8_t>{0x01, 0xab, 0xff}));
    // This drive is not marked valid, so Save runs MakeAllValid over the loaded values first.
    // Equal text therefore also shows that the drive accepts every loaded value unchanged.
    EXPECT_EQ(ReadText(Save(read, "again.qxf")), text);
}

TEST_F(ProjectFileTest, AValueThatWouldNotReadBackKeepsThePreviousFile)
{
    Drive drive(42);
    const fs::path path = Save(drive);
    const std::string before = ReadText(path);
    // A drive's text with a line break would be written as a second line, which reads back as
    // another key or refuses the file.
    ASSERT_TRUE(drive.editor().setValue<std::string>(35, 1, "first line\r\nBogus=1"));
    // ProjectFile is called directly because the fixture's Save expects success. The refusal has
    // to leave the earlier file byte for byte as it was and nothing else in the folder.
    ProjectFile file(drive.Project());
    EXPECT_FALSE(file.Save(path.string()));
    EXPECT_EQ(ReadText(path), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1) << "a partial file was left";
}

TEST_F(ProjectFileTest, NumbersDoNotFollowTheLocale)
{
    // The locale is switched before the drives and files are created, since a stream takes the
    // global locale when it is constructed. The std::locale object owns the facet and deletes it,
    // so the new needs no matching delete.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaNumbers));
    Drive written(42);
    ASSERT_TRUE(written.editor().setValue(21, 17, -1.5));
    ASSERT_TRUE(written.editor().setValue<unsigned int>(180, 3, 1234567U));
    const fs::path path = Save(written);
    Drive read(42);
    const bool loaded = Load(read, path);
    // Put back before the results are checked: ASSERT_TRUE(loaded) leaves the test at once on
    // failure, and later tests would otherwise run with decimal commas.
    std::locale::global(previous);

    const std::string text = ReadText(path);
    EXPECT_NE(text.find("Analog_Input_1_Upper_Input_Limit_Config0=-1.5\r\n"), std::string::npos);
    EXPECT_NE(text.find("Motor_Over_Speed_Limit=1234567\r\n"), std::string::npos);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(read.Get<double>(21, 17), -1.5);
    EXPECT_EQ(read.Get<unsigned int>(180, 3), 1234567U);
}

TEST_F(ProjectFileTest, ASchemaOneFileIsDividedByTheLegacyFactors)
{
    Drive written(9);
    ASSERT_TRUE(written.editor().setValue(21, 0, 0.5));  // factor 20
    ASSERT_TRUE(written.editor().setValue(20, 3, 0.5));  // no factor
    ASSERT_TRUE(written.editor().setValue(3, 4, 0.5));   // factor 2 × P
    const fs::path path = Save(written);

    Drive read(9);
    ASSERT_TRUE(Load(read, path, [](IniDocument& tree) {
        // A file of schema 1 is recognised by having no schema section at all, not by a number 1
        // in it.
        tree.RemoveSection("Project File Schema");
        MoveServoTimingSection(tree);
        Put(tree, "Drive Configuration Parameters", "Config_Version", "1 2 3 7");
        Put(tree, "Powerboard Section", "O_S_F", "10");   // R = 10 kHz
        Put(tree, "Powerboard Section", "B_O_V", "500");  // Q = 50 V
        Put(tree, "Powerboard Section", "R_P_C", "100");  // P = 10 A
    })) << ::testing::PrintToString(read.Reports());
    // 0.5 / 20 = 0.025 need not lie on a step of the format, hence a tolerance of one step.
    // Parameter 20.3 has no factor and must come back exactly.
    EXPECT_NEAR(read.Get<double>(21, 0), 0.5 / 20.0, ResolutionOf(read, 21, 0));
    EXPECT_EQ(read.Get<double>(20, 3), 0.5);
    // Here the divisor comes from the file: R_P_C = 100 means P = 10 A, and 2 × 10 = 20, so 0.5
    // becomes 0.025 again.
    EXPECT_NEAR(read.Get<double>(3, 4), 0.5 / 20.0, ResolutionOf(read, 3, 4));
    // The firmware words of schema 1 are decimal: shifted into the newer firmware object.
    EXPECT_EQ(read.Get<unsigned int>(135, 7), 1U << 16);
    EXPECT_EQ(read.Get<unsigned int>(135, 6), 2U << 16);
    // The last word is translated, not shifted: 7 in the old form stands for 0x439 in the new one.
    // The older drive below shows both directions, as its 7 in 44.21 is written as 0x439 and read
    // back as 7.
    EXPECT_EQ(read.Get<std::uint64_t>(135, 9), 0x439U);

    Drive older(5);
    // This drive keeps the version in 16-bit words. 0x1234 is written in the upper half of a
    // 32-bit word, as 0x12340000, and has to be shifted back down on load.
    ASSERT_TRUE(older.editor().setValue<unsigned short>(44, 8, 0x1234));
    ASSERT_TRUE(older.editor().setValue<unsigned short>(44, 21, 7));
    const fs::path olderPath = Save(older, "older.qxf");
    EXPECT_NE(ReadText(olderPath).find("Config_Version=0x12340000 0x00000000 0x00000000 0x0000000000000439"),
              std::string::npos);
    Drive olderRead(5);
    ASSERT_TRUE(Load(olderRead, olderPath));
    EXPECT_EQ(olderRead.Get<unsigned short>(44, 8), 0x1234);
    EXPECT_EQ(olderRead.Get<unsigned short>(44, 21), 7);
}

TEST_F(ProjectFileTest, ASchemaOneValueWhoseRatingIsZeroIsRefused)
{
    Drive written(9);
    ASSERT_TRUE(written.editor().setValue(21, 0, 0.5));  // factor 20
    ASSERT_TRUE(written.editor().setValue(3, 4, 0.5));   // factor 2 × P
    const fs::path path = Save(written);

    Drive read(9);
    // Neither the file's 0.5 nor the zero of a fresh cache, so finding 0.25 afterwards proves that
    // the refused value was not written in any form.
    ASSERT_TRUE(read.editor().setValue(3, 4, 0.25));
    EXPECT_FALSE(Load(read, path, [](IniDocument& tree) {
        tree.RemoveSection("Project File Schema");
        MoveServoTimingSection(tree);
        Put(tree, "Drive Configuration Parameters", "Config_Version", "1 2 3 7");
        // The factor 2 × P becomes 0 and cannot divide 3.4. Parameter 21.0 has the fixed factor 20
        // and is still converted in the same load, although the load as a whole returns false.
        Put(tree, "Powerboard Section", "R_P_C", "0");  // P = 0 A
    }));
    EXPECT_EQ(read.Get<double>(3, 4), 0.25);
    EXPECT_NEAR(read.Get<double>(21, 0), 0.5 / 20.0, ResolutionOf(read, 21, 0));
    const auto reports = read.Reports();
    EXPECT_NE(std::find_if(reports.begin(), reports.end(),
                           [](const std::string& report) {
                               return report.find("Power board rating is 0") != std::string::npos;
                           }),
              reports.end())
        << ::testing::PrintToString(reports);
}

// Each round forks a process that saves without pause, kills it after a random delay and loads
// whatever file is there. A save has to replace the file in one step for this to hold, since a
// half-written file would fail to load or lose values.
TEST_F(ProjectFileTest, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewFileWhole)
{
    Drive written(9);
    ASSERT_TRUE(written.editor().setValue(21, 0, 0.25));
    const fs::path path = Save(written);

    // The fixed seed repeats the same delays of 0 to 30 ms on every run; where in a save the kill
    // lands still depends on the machine.
    std::mt19937 random(39);
    std::uniform_int_distribution<int> delay(0, 30000);
    for (int round = 0; round < 20; ++round) {
        // The child works on its own copy of the memory, so its changes to the drive never reach
        // the parent, whose cache keeps 0.25.
        const pid_t child = ::fork();
        // This has to stop the test: fork returns -1 on failure, and kill with -1 would send
        // SIGKILL to every process the user may signal.
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves the two values in turn until it is killed.
            for (int save = 0;; ++save) {
                // Even rounds save 0.5 and odd ones 0.25. The loop has no exit, so the child never
                // returns into the test framework; SIGKILL cannot be handled, so no destructor or
                // cleanup runs in it either.
                written.editor().setValue(21, 0, save % 2 == 0 ? 0.5 : 0.25);
                ProjectFile(written.Project()).Save(path.string());
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        // Waiting collects the dead child and makes sure that nothing is still writing when the
        // file is loaded.
        ASSERT_EQ(::waitpid(child, &status, 0), child);

        Drive read(9);
        ASSERT_TRUE(Load(read, path)) << "round " << round << ::testing::PrintToString(read.Reports());
        const double value = read.Get<double>(21, 0);
        EXPECT_TRUE(value == 0.25 || value == 0.5) << value;
    }
    // What the killed saves left beside the project goes with the next save.
    ASSERT_TRUE(ProjectFile(written.Project()).Save(path.string()));
    // The names of unfinished saves contain ".saving"; after one undisturbed save none may remain.
    for (const auto& entry : fs::directory_iterator(path.parent_path())) {
        EXPECT_EQ(entry.path().filename().string().find(".saving"), std::string::npos) << entry.path();
    }
}

// The words of every object the drive's cache holds, by object.
std::map<int, std::vector<std::uint16_t>> CacheWords(Drive& drive)
{
    // Comparing raw words is stricter than comparing parameters that have a file key: it also
    // covers the rest of each object. Objects the cache does not hold are left out, so two maps
    // are equal only if the same objects are present.
    std::map<int, std::vector<std::uint16_t>> words;
    for (const auto& object : drive.drive.version.GetObjects()) {
        std::span<const std::uint16_t> span;
        const int id = object->GetObject().GetObjectId();
        // as_const selects the read-only overload of locateObject. The words are copied because
        // the span refers to storage it does not own.
        if (std::as_const(drive.drive.cache).locateObject(id, span)) {
            words[id] = {span.begin(), span.end()};
        }
    }
    return words;
}

TEST_F(ProjectFileTest, FilesOfEverySchemaLoadSaveAndLoadAgainToTheSameCache)
{
    Drive written(9);
    ASSERT_TRUE(written.editor().setValue(21, 0, 0.5));
    ASSERT_TRUE(written.editor().setValue<unsigned short>(139, 0, 11));
    const fs::path fixture = Save(written);

    // Each schema goes through two loads. The first reads the fixture made to look like that
    // schema; its cache is saved in the current schema, 10, and the second load of that file has
    // to produce the same words without any conversion for old files.
    for (const int schema : {1, 2, 3, 6, 9, 10}) {
        SCOPED_TRACE(schema);
        Drive first(9);
        first.areas.areas = {{0, {}}, {2, {}}};
        const bool loaded = Load(first, fixture, [&](IniDocument& tree) {
            // Schema 1 needs more than a missing section: its version words are decimal, and the
            // three ratings supply the factors by which its values are divided.
            if (schema == 1) {
                tree.RemoveSection("Project File Schema");
                Put(tree, "Drive Configuration Parameters", "Config_Version", "1 2 3 7");
                Put(tree, "Powerboard Section", "O_S_F", "10");
                Put(tree, "Powerboard Section", "B_O_V", "500");
                Put(tree, "Powerboard Section", "R_P_C", "100");
            } else {
                Put(tree, "Project File Schema", "Project_File_Schema", std::to_string(schema));
            }
            // Covers schemas 1 and 2. Parameter 139.0 must read 11 at every schema, whichever
            // section name holds the servo timing keys.
            if (schema < 3) {
                MoveServoTimingSection(tree);
            }
        });
        ASSERT_TRUE(loaded) << ::testing::PrintToString(first.Reports());
        EXPECT_EQ(first.Get<unsigned short>(139, 0), 11);
        first.valid = true;  // what was loaded is saved as it is
        const fs::path resaved = Save(first, "resaved.qxf");

        Drive second(9);
        second.areas.areas = {{0, {}}, {2, {}}};
        ASSERT_TRUE(Load(second, resaved)) << ::testing::PrintToString(second.Reports());
        EXPECT_EQ(CacheWords(second), CacheWords(first));
    }
}

TEST_F(ProjectFileTest, TheSchemaDecidesWhatIsRead)
{
    Drive written(42);
    ASSERT_TRUE(written.editor().setValue<unsigned short>(139, 0, 11));
    ASSERT_TRUE(written.editor().setValue<unsigned short>(177, 0, 12));
    ASSERT_TRUE(written.editor().setValue<unsigned short>(53, 14, 13));
    const fs::path path = Save(written);

    struct Case {
        int schema;
        bool servoTimingRenamed, jerkProfilerRead, delayRead;
    };
    // The schemas lie on both sides of two limits. Parameter 177.0 is ignored at 5 and read at 7;
    // 53.14 is ignored at 7 and read at 8.
    for (const Case c : {Case{2, true, false, false}, Case{5, false, false, false}, Case{7, false, true, false},
                         Case{8, false, true, true}}) {
        SCOPED_TRACE(c.schema);
        Drive read(42);
        const bool loaded = Load(read, path, [&](IniDocument& tree) {
            Put(tree, "Project File Schema", "Project_File_Schema", std::to_string(c.schema));
            if (c.servoTimingRenamed) {
                MoveServoTimingSection(tree);
            }
        });
        EXPECT_TRUE(loaded) << ::testing::PrintToString(read.Reports());
        EXPECT_EQ(read.Get<unsigned short>(139, 0), 11);
        // A key that the schema does not know is passed over without an error: the load still
        // succeeds and the parameter keeps the 0 of the fresh cache.
        EXPECT_EQ(read.Get<unsigned short>(177, 0), c.jerkProfilerRead ? 12 : 0);
        EXPECT_EQ(read.Get<unsigned short>(53, 14), c.delayRead ? 13 : 0);
    }
}

TEST_F(ProjectFileTest, OldFilesRecountTheMappedObjectsOfTpdo26)
{
    Drive written(42);
    ASSERT_TRUE(written.Has(1057, 9));
    const fs::path path = Save(written);
    for (const int schema : {3, 4}) {
        SCOPED_TRACE(schema);
        Drive read(42);
        ASSERT_TRUE(Load(read, path, [&](IniDocument& tree) {
            Put(tree, "Project File Schema", "Project_File_Schema", std::to_string(schema));
            for (const auto& [key, value] : std::map<std::string, std::string>{{"Object_1", "1"},
                                                                               {"Object_2", "2"},
                                                                               {"Object_3", "3"},
                                                                               {"Object_4", "0"},
                                                                               {"Object_5", "5"},
                                                                               {"Num_Mapped_Objects", "8"}}) {
                Put(tree, "CanOpen Tpdo 26 Mapping", key, value);
            }
        })) << ::testing::PrintToString(read.Reports());
        // Up to schema 3 the count in the file is not used. Objects are counted up to the first 0,
        // so 1, 2, 3, 0, 5 gives 3 even though Object_5 is set. From schema 4 on, the 8 in the
        // file is taken as it stands.
        EXPECT_EQ(read.Get<unsigned short>(1057, 9), schema <= 3 ? 3 : 8);
    }
}

TEST_F(ProjectFileTest, TheCurrentMonitorFilterOfOldFilesIsAPassThrough)
{
    Drive written(42);
    ASSERT_TRUE(written.Has(176, 6));
    for (int parameter = 0; parameter <= 5; ++parameter) {
        ASSERT_TRUE(written.editor().setValue(176, parameter, 0.5));
    }
    ASSERT_TRUE(written.editor().setValue(176, 6, 0.0));
    const fs::path path = Save(written);
    EXPECT_NE(ReadText(path).find("Current_Monitor_Biquad_A2=0.5\r\n"), std::string::npos);

    struct Case {
        int schema;
        bool keysInFile;
        std::vector<double> filter;  // parameters 0 to 6 after the load
    };
    // Missing keys are replaced by 1, 1, 0, 0, 0, 0 in the schema 5 file, while keys that are
    // present win at that schema too. Parameter 6 ends as 1.0 in all three cases, neither the 0.0
    // of the written drive nor the value preset below.
    for (const Case& c :
         {Case{10, true, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 1.0}}, Case{5, false, {1.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0}},
          Case{5, true, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 1.0}}}) {
        SCOPED_TRACE(::testing::Message() << c.schema << (c.keysInFile ? " with keys" : " without keys"));
        Drive read(42);
        for (int parameter = 0; parameter <= 6; ++parameter) {
            // 0.25 occurs in none of the expected filters, so a parameter that the load left alone
            // shows up as a failure.
            ASSERT_TRUE(read.editor().setValue(176, parameter, 0.25));
        }
        ASSERT_TRUE(Load(read, path, [&](IniDocument& tree) {
            Put(tree, "Project File Schema", "Project_File_Schema", std::to_string(c.schema));
            if (!c.keysInFile) {
                tree.RemoveSection("Current Monitor BiQuad Filter Parameters");
            }
        })) << ::testing::PrintToString(read.Reports());
        for (int parameter = 0; parameter <= 6; ++parameter) {
            EXPECT_EQ(read.Get<double>(176, parameter), c.filter[static_cast<std::size_t>(parameter)]) << parameter;
        }
    }
}

TEST_F(ProjectFileTest, AFullScaleValueIsStoredAsTheFormatMaximum)
{
    Drive written(42);
    const fs::path path = Save(written);
    const FixedPointFormat& format = *written.drive.version.FindObjectVersion(21)->FindParameter(17)->GetFormat();
    const double step = format.GetResolution();
    struct Case {
        double inFile, stored;
    };
    // One step above the maximum is lowered to the maximum and not refused. The third case, one
    // step below, has to stay as it is, which rules out a limit set too low.
    for (const Case c :
         {Case{format.GetMaximum() + step, format.GetMaximum()}, Case{format.GetMaximum(), format.GetMaximum()},
          Case{format.GetMaximum() - step, format.GetMaximum() - step}}) {
        Drive read(42);
        ASSERT_TRUE(Load(read, path, [&](IniDocument& tree) {
            Put(tree, "I/O Section", "Analog_Input_1_Upper_Input_Limit_Config0",
                jov::motion::persist::value_text::Format(c.inFile));
        }));
        EXPECT_EQ(read.Get<double>(21, 17), c.stored);
    }
}

TEST_F(ProjectFileTest, BiquadKeysServeTheCoefficientSetOfTheDrive)
{
    for (const int index : {9, 10}) {
        SCOPED_TRACE(index);
        // Both drives use the same file key, but the drive with index 9 keeps the gain in
        // parameter 93.0 and the one with index 10 in 93.42.
        const int parameter = index < 10 ? 0 : 42;
        Drive written(index);
        ASSERT_TRUE(written.editor().setValue(93, parameter, 0.75));
        const fs::path path = Save(written);
        const std::string text = ReadText(path);
        const auto first = text.find("BiQuad_Stage_1_Gain=");
        ASSERT_NE(first, std::string::npos);
        // Searching on from just past the first match shows that the key is written once; a second
        // one in the same section would make the file unreadable.
        EXPECT_EQ(text.find("BiQuad_Stage_1_Gain=", first + 1), std::string::npos);
        EXPECT_NE(text.find("BiQuad_Stage_1_Gain=0.75\r\n"), std::string::npos);

        Drive read(index);
        ASSERT_TRUE(Load(read, path));
        EXPECT_EQ(read.Get<double>(93, parameter), 0.75);
    }
}

TEST_F(ProjectFileTest, UnreadableKeysAreReportedAndTheRestIsStillRead)
{
    Drive written(42);
    ASSERT_TRUE(written.editor().setValue(21, 17, 0.25));
    ASSERT_TRUE(written.editor().setValue<unsigned short>(124, 9, 9, 0));
    written.areas.areas = {{0, {0x11, 0x22}}};
    const fs::path path = Save(written);

    Drive read(42);
    read.areas.areas = {{0, {0, 0}}};
    // The file holds 9 for this element, so 5 afterwards means that the array was not touched.
    ASSERT_TRUE(read.editor().setValue<unsigned short>(124, 9, 5, 0));
    EXPECT_FALSE(Load(read, path, [](IniDocument& tree) {
        Put(tree, "I/O Section", "DI_Active_Level_Mask", "65536");      // out of range
        Put(tree, "Incremental Feedback1 Section", "HallsTable", "1");  // a bare key for an array
        // Elements 0 to 6 are still in the document. An array is copied whole or not at all, so
        // one missing element keeps the others out as well.
        Remove(tree, "Incremental Feedback1 Section", "HallsTable[7]");
        Remove(tree, "Position Section", "Home_Position");              // optional
        Put(tree, "Current Loop Status", "DQ_Current_Rating", "junk");  // optional
    }));
    // The exact list also proves that the removed Home_Position and the unreadable
    // DQ_Current_Rating were not reported, and that optional keys do not add to the failures.
    EXPECT_EQ(read.Reports(), (std::vector<std::string>{"Invalid value for I/O Section.DI_Active_Level_Mask",
                                                        "Invalid value for Incremental Feedback1 Section.HallsTable"}));
    EXPECT_EQ(read.Get<double>(21, 17), 0.25);
    EXPECT_EQ(read.Get<unsigned short>(124, 9, 0), 5);  // the array is left whole as it was
    // A failed key costs only itself: the storage area is still read.
    EXPECT_EQ(read.areas.areas[0], (std::vector<std::uint8_t>{0x11, 0x22}));
}

TEST_F(ProjectFileTest, OnlyTheWritableProcessDataMappingsAreProjectData)
{
    // Interface variant 0 has fixed, read-only mappings but for TPDO 26; variant 1 maps freely.
    struct Case {
        int interfaceVariant;
        bool freeMappings;
    };
    for (const Case c : {Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE(c.interfaceVariant);
        Drive written(42, c.interfaceVariant);
        written.areas.areas = {{0, {0x5a, 0xa5}}, {2, {0x07}}};
        const fs::path path = Save(written);
        const std::string text = ReadText(path);
        // The count is a key of the TPDO 26 mapping with fixed mappings only; with free mappings
        // the keys of the other process data objects appear instead.
        EXPECT_EQ(text.find("\r\nNum_Mapped_Objects=") != std::string::npos, !c.freeMappings);
        for (const char* key : {"\r\nRPDO_1_Sub_Index_0=", "\r\nTPDO_1_Object_8="}) {
            EXPECT_EQ(text.find(key) != std::string::npos, c.freeMappings) << key;
        }
        EXPECT_EQ(text.find("\r\nRPDO_1_Object_16=") != std::string::npos, c.freeMappings);

        Drive read(42, c.interfaceVariant);
        read.areas.areas = {{0, {0, 0}}, {2, {0}}};
        ASSERT_TRUE(Load(read, path)) << ::testing::PrintToString(read.Reports());
        EXPECT_EQ(read.areas.areas[0], (std::vector<std::uint8_t>{0x5a, 0xa5}));
        EXPECT_EQ(read.areas.areas[2], (std::vector<std::uint8_t>{0x07}));
        // Keeps Save from running MakeAllValid, so the second text shows the loaded values and
        // nothing that was filled in.
        read.valid = true;
        EXPECT_EQ(ReadText(Save(read, "again.qxf")), text);
    }
}

TEST_F(ProjectFileTest, StorageAreaTextsFillTheAreaOrAreRefused)
{
    Drive written(42);
    written.areas.areas = {{0, {1, 2, 3}}, {2, {4, 5}}};
    const fs::path path = Save(written);
    EXPECT_NE(ReadText(path).find("[Index Sequence Parameters]\r\nIndex_Sequence_Program=0405\r\n"), std::string::npos);

    struct Case {
        const char* text;
        bool loaded;
        std::vector<std::uint8_t> area;
    };
    // For an area of three bytes, the seventh digit of "aabbcc1" is half a byte and is dropped;
    // "aa" gives one byte and zeros for the rest; "aaxx" is refused as a whole, so its valid first
    // pair does not reach the area either.
    for (const Case& c : {Case{"aabbcc1", true, {0xaa, 0xbb, 0xcc}}, Case{"aa", true, {0xaa, 0x00, 0x00}},
                          Case{"aaxx", false, {9, 9, 9}}}) {
        SCOPED_TRACE(c.text);
        Drive read(42);
        read.areas.areas = {{0, {9, 9, 9}}, {2, {0, 0}}};
        EXPECT_EQ(
            Load(read, path, [&](IniDocument& tree) { Put(tree, "User Storage Memory", "User Storage", c.text); }),
            c.loaded);
        EXPECT_EQ(read.areas.areas[0], c.area);
        if (!c.loaded) {
            EXPECT_EQ(read.Reports(), std::vector<std::string>{"Invalid value for User Storage Memory.User Storage"});
        }
    }
}

TEST_F(ProjectFileTest, AFileThatIsNoIniTextIsRefused)
{
    const fs::path path = folder_ / "broken.qxf";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is opened for reading.
    std::ofstream(path) << "[Section]\nkey=1\nkey=2\n";
    Drive drive(42);
    ProjectFile file(drive.Project());
    std::string error;
    EXPECT_FALSE(file.OpenProject(path.string(), error));
    EXPECT_EQ(error.rfind("Invalid project file format.\n\tFile: " + path.string() + "\n\tLine: 3\n\tError: ", 0), 0U)
        << error;
    EXPECT_FALSE(file.OpenProject((folder_ / "missing.qxf").string(), error));
}

// A template list: family "F" with a generic translator, families "QZ" and "WKX" with their own.
constexpr const char* kTemplateList = R"({
  "F": {
    "Common": { "S": { "common": "1", "shared": "common" } },
    "M": {
      "INCR": { "S": { "incr": "1" } },
      "BISS": { "S": { "biss": "1", "shared": "biss" } },
      "TAMAGAWA": { "S": { "tamagawa": "1" } },
      "SSI": { "S": { "ssi": "1" } },
      "S": { "shared": "section", "model": "1" },
      "EN22": { "S": { "en22": "1" } }
    }
  },
  "QZ": {
    "Common": { "S": { "common": "1" } },
    "Q": {
      "INCR": { "S": { "incr": "1", "shared": "incr" } },
      "TAMAGAWA": { "S": { "tamagawa": "1" } },
      "S": { "shared": "section" }
    }
  },
  "WKX": {
    "Common": { "S": { "common": "1", "shared": "common" } },
    "W": { "S": { "family": "1", "shared": "model" } }
  },
  "W": { "W1": { "S": { "kind": "1", "shared": "kind" } } }
})";

using jov::motion::persist::TemplateSelection;

// The keys of section "S" after translating `selection`, as "key=value" in tree order.
std::vector<std::string> TranslatedKeys(ProjectFile& file)
{
    std::vector<std::string> keys;
    file.GetDocument().ForEachKey("S", [&](std::string_view key, std::string_view value) {
        keys.push_back(std::string(key) + "=" + std::string(value));
    });
    return keys;
}

TEST_F(ProjectFileTest, TemplatesApplyTheCommonSectionsTheModelAndTheChosenFeedbackGroup)
{
    const fs::path path = folder_ / "templates.json";
    std::ofstream(path) << kTemplateList;
    const auto tamagawa = std::pair<std::string, std::string>{"M", "Incremental, Tamagawa/Nikon"};
    const struct {
        // Each later pair starts with what the pair before it chose: the family, then its model,
        // then that model's feedback or kind.
        TemplateSelection selection;
        // The order counts too, because a repeated key is replaced where it stands. For F and M,
        // Common gives common and shared, INCR adds incr, and the model's own section turns shared
        // into "section" in second place and appends model. For QZ the sections go first and INCR
        // then changes shared to "incr".
        std::vector<std::string> keys;
    } cases[] = {
        // No feedback chosen: only the incremental group; the section after the groups wins.
        {{{"", "F"}, {"F", "M"}}, {"common=1", "shared=section", "incr=1", "model=1"}},
        {{{"", "F"}, {"F", "M"}, {"M", "Incremental, BiSS"}},
         {"common=1", "shared=section", "incr=1", "biss=1", "model=1"}},
        {{{"", "F"}, {"F", "M"}, tamagawa}, {"common=1", "shared=section", "incr=1", "tamagawa=1", "model=1"}},
        // QZ knows no Tamagawa group, and its groups win over its sections whatever the order.
        {{{"", "QZ"}, {"QZ", "Q"}, {"Q", "Incremental, Tamagawa/Nikon"}}, {"common=1", "shared=incr", "incr=1"}},
        // WKX: the last pair is put first; the earlier pair's value wins.
        {{{"", "WKX"}, {"WKX", "W"}, {"W", "W1"}}, {"common=1", "shared=model", "kind=1", "family=1"}},
    };
    for (const auto& test : cases) {
        // Choosing and merging sections needs no drive, so an empty ProjectDrive will do. A new
        // ProjectFile for each case keeps keys of one selection out of the next.
        ProjectFile file(ProjectDrive{});
        std::string error;
        ASSERT_TRUE(file.OpenTemplate(path.string(), error, test.selection)) << error;
        EXPECT_EQ(TranslatedKeys(file), test.keys) << test.selection.back().second;
        EXPECT_EQ(file.GetPath(), path.string());
    }
}

TEST_F(ProjectFileTest, ATemplateThatCannotBeReadOrLacksTheChoiceLeavesNothingToCopy)
{
    const fs::path list = folder_ / "templates.json";
    std::ofstream(list) << kTemplateList;
    const fs::path broken = folder_ / "broken.json";
    std::ofstream(broken) << "{\n  \"F\": {\n    \"Common\": \n}";
    ProjectFile file(ProjectDrive{});
    std::string error;

    // A successful open comes first so that the document holds keys; finding it empty after the
    // failure then shows that the failed open cleared it.
    ASSERT_TRUE(file.OpenTemplate(list.string(), error, {{"", "F"}, {"F", "M"}}));
    EXPECT_FALSE(file.OpenTemplate(broken.string(), error, {{"", "F"}, {"F", "M"}}));
    EXPECT_EQ(error.rfind("Invalid project template format.\n\tFile: " + broken.string() + "\n\tLine: 4\n\tError: ", 0),
              0U)
        << error;
    EXPECT_TRUE(file.GetDocument().Empty());

    // An unknown model, an unknown family, a family without a model and no choice at all. Each has
    // to fail as a selection error, which is distinct from the format error used for unreadable
    // and missing files.
    for (const TemplateSelection& selection :
         {TemplateSelection{{"", "F"}, {"F", "Missing"}}, TemplateSelection{{"", "Missing"}, {"Missing", "M"}},
          TemplateSelection{{"", "F"}}, TemplateSelection{}}) {
        ASSERT_TRUE(file.OpenTemplate(list.string(), error, {{"", "F"}, {"F", "M"}}));
        EXPECT_FALSE(file.OpenTemplate(list.string(), error, selection));
        EXPECT_EQ(error.rfind("Invalid project template selection.\n\tFile: " + list.string(), 0), 0U) << error;
        EXPECT_TRUE(file.GetDocument().Empty());
    }
    EXPECT_FALSE(file.OpenTemplate((folder_ / "missing.json").string(), error, {{"", "F"}, {"F", "M"}}));
    EXPECT_EQ(error.rfind("Invalid project template format.", 0), 0U);
}

// A saved project turned into a template list of one family and model.
fs::path WriteAsTemplate(const fs::path& project, const fs::path& folder, const std::string& name, int schema)
{
    boost::property_tree::ptree sections;
    boost::property_tree::ini_parser::read_ini(project.string(), sections);
    // Overwrites the number that the save wrote, so the same project can pass for a template of
    // another schema.
    sections.put(boost::property_tree::ptree::path_type("Project File Schema.Project_File_Schema", '.'),
                 std::to_string(schema));
    boost::property_tree::ptree list;
    // The saved sections become the family's common part, and the empty model below adds nothing
    // to them. It has to exist all the same, because a selection naming an unknown model is
    // refused.
    list.put_child(boost::property_tree::ptree::path_type("F/Common", '/'), sections);
    list.put_child(boost::property_tree::ptree::path_type("F/M", '/'), boost::property_tree::ptree());
    const fs::path path = folder / name;
    // Boost writes every value as a JSON string, the same form the template list above uses.
    boost::property_tree::json_parser::write_json(path.string(), list);
    return path;
}

TEST_F(ProjectFileTest, SchemaNineJsonTemplatesResetTheVelocityGainsOfNewerDrives)
{
    constexpr int kVelocityGains = 179;
    Drive written(42);
    ASSERT_TRUE(written.Has(kVelocityGains, 0));
    // Filling the cache here and marking it valid means that the gain set below goes into the file
    // without another pass over the cache.
    written.MakeAllValid();
    written.valid = true;
    const double gain = 0.5;
    ASSERT_TRUE(written.editor().setValue(kVelocityGains, 0, gain));
    const fs::path project = Save(written);

    const struct {
        std::string name;
        int schema;
        // The reset needs both schema 9 and the extension ".json" in lower case; changing either
        // one alone leaves the gain as the file has it.
        bool reset;
    } cases[] = {{"nine.json", 9, true}, {"nine.JSON", 9, false}, {"eight.json", 8, false}};
    for (const auto& test : cases) {
        const fs::path path = WriteAsTemplate(project, folder_, test.name, test.schema);
        Drive read(42);
        read.areas.areas = {{0, {}}, {2, {}}};
        ProjectFile file(read.Project());
        std::string error;
        ASSERT_TRUE(file.OpenTemplate(path.string(), error, {{"", "F"}, {"F", "M"}})) << error;
        file.ApplyDriveVersion();
        // The result is not checked, since this test looks only at the gain and the warning.
        file.CopyToCache();
        // The file holds 0.5, so 0.0 can only mean that the gain was reset or not copied, and the
        // warning has to appear in exactly that case.
        EXPECT_EQ(read.Get<double>(kVelocityGains, 0), test.reset ? 0.0 : gain) << test.name;
        const auto reports = read.Reports();
        const bool warned = std::any_of(reports.begin(), reports.end(), [&](const std::string& text) {
            return text == "Velocity Loop gains parameters are reset and QOR will proceed with opening the project "
                           "file:\n" +
                               path.string();
        });
        EXPECT_EQ(warned, test.reset) << test.name;
    }
}

}  // namespace
