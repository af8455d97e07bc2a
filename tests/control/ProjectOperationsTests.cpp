// The drive controller's project operations against the simulated drive: a
// project saved from an uploaded drive loads back into a controller with no
// drive, saves and loads again to the same cache, and brings a changed drive
// back to what was saved; files that cannot be loaded are refused, reported,
// and leave the cache alone.

#include "control/ControlTestSupport.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigObject.h"
#include "config/cache/ConfigVersion.h"
#include "config/cache/ValueCache.h"
#include "config/version/ProtocolVersions.h"

// The JSON writer of this Boost still includes the deprecated global bind placeholders.
#define BOOST_BIND_GLOBAL_PLACEHOLDERS
#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/json_parser.hpp>
#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace jov::motion::host {
namespace {

using testing::ConnectedController;
using testing::kNativeProtocolIndex;
using testing::Line;
using testing::RecordingReporter;
using testing::ServedDrive;
using testing::TemporaryFile;
namespace cfg = drive::config;

constexpr int kCurrentParametersObject = 176;

// The stored objects' words of the controller's cache, by object.
std::map<int, std::vector<std::uint16_t>> CacheWords(DriveController& controller)
{
    HostResources& resources = controller.GetHostResources();
    std::map<int, std::vector<std::uint16_t>> words;
    for (const auto& object : resources.GetConfigVersion()->GetObjects()) {
        if (!object->GetObject().IsStored())
            continue;
        std::span<const std::uint16_t> span;
        const int id = object->GetObject().GetObjectId();
        if (std::as_const(*resources.GetValueCache()).locateObject(id, span))
            words[id] = {span.begin(), span.end()};
    }
    return words;
}

void Write(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string Read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The reports above the information level (a load tells which file it opens).
std::vector<std::string> Problems(std::vector<std::string> reports)
{
    std::erase_if(reports, [](const std::string& report) { return report.ends_with(" (1)"); });
    return reports;
}

// The objects whose words differ, for a readable failure.
std::vector<int> Differing(const std::map<int, std::vector<std::uint16_t>>& left,
                           const std::map<int, std::vector<std::uint16_t>>& right)
{
    std::vector<int> ids;
    for (const auto& [id, words] : left) {
        const auto other = right.find(id);
        if (other == right.end() || other->second != words)
            ids.push_back(id);
    }
    return ids;
}

class ProjectOperationsTest : public ::testing::Test {
protected:
    ProjectOperationsTest() : served(Line::Udp, Settings()) {}

    drivesim::CatalogueDriveSettings Settings()
    {
        drivesim::CatalogueDriveSettings settings;
        settings.protocolIndex = kNativeProtocolIndex;
        settings.memory.file = memory.Path();
        settings.memory.storeTime = std::chrono::milliseconds(20);
        return settings;
    }

    TemporaryFile memory{"qor-project-nvm"};
    TemporaryFile saved{"qor-project-saved.qxf"};
    TemporaryFile resaved{"qor-project-resaved.qxf"};
    ServedDrive served;
};

TEST_F(ProjectOperationsTest, ASavedProjectLoadsSavesAndLoadsAgainToTheSameCache)
{
    ConnectedController connected(served.Channel());
    ASSERT_TRUE(connected.Connect());
    ASSERT_EQ(connected.controller.UploadAll(), 1);
    ASSERT_TRUE(connected.controller.SaveProject(saved.Path().string()));

    RecordingReporter reporter;
    DriveController offline;
    offline.SetReporter(&reporter);
    ASSERT_TRUE(offline.LoadProject(saved.Path().string())) << ::testing::PrintToString(Problems(reporter.Reports()));
    EXPECT_EQ(offline.GetHostResources().GetProtocolIndex(), kNativeProtocolIndex);
    ASSERT_TRUE(offline.SaveProject(resaved.Path().string()));
    EXPECT_EQ(Read(resaved.Path()), Read(saved.Path()));

    // Offline, loading a project of the same version again keeps the version the first load built.
    const auto* installed = offline.GetHostResources().GetConfigVersion();
    const auto firstLoad = CacheWords(offline);
    ASSERT_TRUE(offline.LoadProject(resaved.Path().string()));
    EXPECT_EQ(offline.GetHostResources().GetConfigVersion(), installed);
    EXPECT_EQ(Differing(CacheWords(offline), firstLoad), std::vector<int>{});

    DriveController again;
    again.SetReporter(&reporter);
    ASSERT_TRUE(again.LoadProject(resaved.Path().string()));
    EXPECT_EQ(Differing(CacheWords(again), CacheWords(offline)), std::vector<int>{});
    EXPECT_EQ(Problems(reporter.Reports()), std::vector<std::string>{});
}

TEST_F(ProjectOperationsTest, ALoadedProjectBringsAChangedDriveBack)
{
    std::map<int, std::vector<std::uint16_t>> original;
    std::map<int, std::vector<std::uint16_t>> loaded;
    {
        ConnectedController connected(served.Channel());
        ASSERT_TRUE(connected.Connect());
        DriveController& controller = connected.controller;
        ASSERT_EQ(controller.UploadAll(), 1);
        original = CacheWords(controller);
        ASSERT_TRUE(controller.SaveProject(saved.Path().string()));

        cfg::CacheEditor& editor = *controller.GetHostResources().GetCacheEditor();
        ASSERT_TRUE(editor.setValue<std::string>(37, 0, "changed"));  // UserData: drive name
        ASSERT_TRUE(editor.setValue<std::int16_t>(94, 1, 3));         // GearRatioControl: output count
        ASSERT_EQ(controller.Restore(false), 1);
        ASSERT_NE(CacheWords(controller), original);

        ASSERT_TRUE(controller.LoadProject(saved.Path().string()))
            << ::testing::PrintToString(Problems(connected.reporter.Reports()));
        loaded = CacheWords(controller);
        ASSERT_EQ(controller.Restore(false), 1);
        ASSERT_TRUE(controller.StoreConfiguration());
    }

    served.Restart();
    ConnectedController again(served.Channel());
    ASSERT_TRUE(again.Connect());
    ASSERT_EQ(again.controller.UploadAll(), 1);
    EXPECT_EQ(Differing(CacheWords(again.controller), loaded), std::vector<int>{});
    // A load marks the current-monitor filter valid; the rest is what was saved.
    EXPECT_EQ(Differing(loaded, original), std::vector<int>{kCurrentParametersObject});
}

TEST_F(ProjectOperationsTest, AFileThatCannotBeLoadedIsReportedAndLeavesTheCacheAlone)
{
    ConnectedController connected(served.Channel());
    ASSERT_TRUE(connected.Connect());
    DriveController& controller = connected.controller;
    ASSERT_EQ(controller.UploadAll(), 1);
    const auto before = CacheWords(controller);

    struct Case {
        std::string text;
        std::string report;
    };
    const std::vector<Case> cases = {
        {"[Broken\nkey=1\n", "Project Loader: Invalid project file format."},
        {"[Project File Schema]\nProject_File_Schema=10\n[Controlboard Section]\nHardware_ID=1\nFeature Key One=0\n",
         "Project Loader: Project file has no Config_Version (3)"},
        {"[Project File Schema]\nProject_File_Schema=10\n[Drive Configuration Parameters]\n"
         "Config_Version=0x0 0x00FF0000 0x7FFF0000 0x0\n[Controlboard Section]\nHardware_ID=1\nFeature Key One=0\n",
         "Project Loader: "},
        {"[Project File Schema]\nProject_File_Schema=10\n[Drive Configuration Parameters]\n"
         "Config_Version=0x0 0x00FF0000 0x7FFF0000 0x0\n",
         "Project Loader: The file does not name the drive it was made for: \"Hardware_ID\" or \"Feature Key One\" "
         "of [Controlboard Section] is missing or not a number. (3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Write(saved.Path(), c.text);
        const std::size_t reportsBefore = Problems(connected.reporter.Reports()).size();
        EXPECT_FALSE(controller.LoadProject(saved.Path().string()));
        const auto reports = Problems(connected.reporter.Reports());
        ASSERT_EQ(reports.size(), reportsBefore + 1);
        EXPECT_EQ(reports.back().rfind(c.report, 0), 0U) << reports.back();
        EXPECT_EQ(controller.GetHostResources().GetProtocolIndex(), kNativeProtocolIndex);
        EXPECT_EQ(CacheWords(controller), before);
    }
}

// A saved project as the template list of one family and model, every section common.
void WriteAsTemplate(const std::filesystem::path& project, const std::filesystem::path& path)
{
    boost::property_tree::ptree sections;
    boost::property_tree::ini_parser::read_ini(project.string(), sections);
    boost::property_tree::ptree list;
    list.put_child(boost::property_tree::ptree::path_type("F/Common", '/'), sections);
    list.put_child(boost::property_tree::ptree::path_type("F/M", '/'), boost::property_tree::ptree());
    boost::property_tree::json_parser::write_json(path.string(), list);
}

TEST_F(ProjectOperationsTest, ATemplateLoadsAsItsProjectDoesAndItsFailuresAreReported)
{
    ConnectedController connected(served.Channel());
    ASSERT_TRUE(connected.Connect());
    ASSERT_EQ(connected.controller.UploadAll(), 1);
    ASSERT_TRUE(connected.controller.SaveProject(saved.Path().string()));
    TemporaryFile list{"qor-project-templates.json"};
    WriteAsTemplate(saved.Path(), list.Path());

    RecordingReporter reporter;
    DriveController fromProject;
    ASSERT_TRUE(fromProject.LoadProject(saved.Path().string()));
    DriveController fromTemplate;
    fromTemplate.SetReporter(&reporter);
    const persist::TemplateSelection selection = {{"", "F"}, {"F", "M"}};
    ASSERT_TRUE(fromTemplate.LoadProjectTemplate(list.Path().string(), selection))
        << ::testing::PrintToString(Problems(reporter.Reports()));
    EXPECT_EQ(fromTemplate.GetHostResources().GetProtocolIndex(), kNativeProtocolIndex);
    EXPECT_EQ(Differing(CacheWords(fromTemplate), CacheWords(fromProject)), std::vector<int>{});
    EXPECT_EQ(Problems(reporter.Reports()), std::vector<std::string>{});

    // A list that is no JSON, and a choice the list does not have, are the template loader's
    // failures; a drive version this program does not know is the project loader's.
    const auto before = CacheWords(fromTemplate);
    Write(list.Path(), "{ \"F\": ");
    EXPECT_FALSE(fromTemplate.LoadProjectTemplate(list.Path().string(), selection));
    EXPECT_EQ(Problems(reporter.Reports()).back().rfind("Project Template Loader: Invalid project template format.", 0),
              0U);
    EXPECT_EQ(Problems(reporter.Reports()).back().substr(Problems(reporter.Reports()).back().size() - 4), " (4)");
    WriteAsTemplate(saved.Path(), list.Path());
    EXPECT_FALSE(fromTemplate.LoadProjectTemplate(list.Path().string(), {{"", "F"}, {"F", "Other"}}));
    EXPECT_EQ(
        Problems(reporter.Reports()).back().rfind("Project Template Loader: Invalid project template selection.", 0),
        0U);
    Write(saved.Path(), "[Project File Schema]\nProject_File_Schema=10\n[Drive Configuration Parameters]\n"
                        "Config_Version=0x0 0x00FF0000 0x7FFF0000 0x0\n[Controlboard Section]\nHardware_ID=1\n"
                        "Feature Key One=0\n");
    WriteAsTemplate(saved.Path(), list.Path());
    EXPECT_FALSE(fromTemplate.LoadProjectTemplate(list.Path().string(), selection));
    EXPECT_EQ(Problems(reporter.Reports()).back().rfind("Project Loader: ", 0), 0U)
        << Problems(reporter.Reports()).back();
    EXPECT_EQ(CacheWords(fromTemplate), before);
}

// The storage records travel in sections of their own: the user record up to protocol index 25,
// the private and shared records from 26 on.
TEST(ProjectStorageRecordsTest, TheDrivesStorageRecordsSaveAndLoadWithTheProject)
{
    const struct {
        int protocolIndex;
        std::vector<std::string> sections;
    } cases[] = {{20, {"[QOR_FT_Storage_Data]"}}, {42, {"[QOR_SHARED_STORAGE]", "[QOR_PRIVATE_STORAGE]"}}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.protocolIndex);
        TemporaryFile memory{"qor-records-nvm"};
        TemporaryFile saved{"qor-records.qxf"};
        drivesim::CatalogueDriveSettings settings;
        settings.protocolIndex = test.protocolIndex;
        settings.memory.file = memory.Path();
        ServedDrive served(Line::Udp, settings);
        ConnectedController connected(served.Channel());
        ASSERT_TRUE(connected.Connect());
        ASSERT_EQ(connected.controller.UploadAll(), 1);
        ASSERT_TRUE(connected.controller.SaveProject(saved.Path().string()))
            << ::testing::PrintToString(Problems(connected.reporter.Reports()));
        const std::string text = Read(saved.Path());
        for (const std::string& section : test.sections)
            EXPECT_NE(text.find(section), std::string::npos) << section;

        RecordingReporter reporter;
        DriveController offline;
        offline.SetReporter(&reporter);
        ASSERT_TRUE(offline.LoadProject(saved.Path().string()))
            << ::testing::PrintToString(Problems(reporter.Reports()));
        const auto words = CacheWords(offline);
        const auto uploaded = CacheWords(connected.controller);
        ASSERT_TRUE(words.contains(147));
        EXPECT_EQ(words.at(147), uploaded.at(147));

        // A record section whose values do not convert is reported and leaves the cache's records alone.
        std::string broken = text;
        const std::string key = test.protocolIndex >= 26 ? "SCHEMA_MAJOR=" : "Motor_Ke=";
        const auto at = broken.find(key);
        ASSERT_NE(at, std::string::npos);
        broken.insert(at + key.size(), "x");
        Write(saved.Path(), broken);
        EXPECT_FALSE(offline.LoadProject(saved.Path().string()));
        EXPECT_EQ(CacheWords(offline).at(147), words.at(147));
        const auto problems = reporter.Reports();
        EXPECT_NE(
            std::find(problems.begin(), problems.end(), "Project Loader: Failed copying QOR FT Data to cache. (1)"),
            problems.end())
            << ::testing::PrintToString(problems);
    }
}

TEST(ProjectSaveTest, AFailedSaveIsReportedAndKeepsTheOldFile)
{
    TemporaryFile folder("qor-project-folder");
    std::filesystem::create_directory(folder.Path());
    const auto project = folder.Path() / "kept.qxf";
    Write(project, "old");

    RecordingReporter reporter;
    DriveController controller;
    controller.SetReporter(&reporter);
    // No drive version is installed: there is nothing to save.
    EXPECT_FALSE(controller.SaveProject(project.string()));
    EXPECT_EQ(Read(project), "old");
    EXPECT_EQ(reporter.Reports(),
              std::vector<std::string>{"Project Loader: Failed project save to " + project.string() + " (3)"});
    std::filesystem::remove_all(folder.Path());
}

// Every stored object the drive uploaded survives the save and load of its project: the drive
// takes the whole project back, loaded into the connected controller or opened first with no
// drive, and holds afterwards what the project held.
TEST(ProjectRoundTripTest, AnUploadedProjectSavedAndLoadedDownloadsBackIntoTheSameDrive)
{
    // 13 keeps its drive texts in an object of their own, 20 in the user record (read again by the
    // download right after the upload), 42 in the shared record.
    for (const int protocolIndex : {13, 20, drive::config::kLastProtocolVersion}) {
        SCOPED_TRACE(protocolIndex);
        TemporaryFile memory{"qor-roundtrip-nvm"};
        TemporaryFile saved{"qor-roundtrip.qxf"};
        drivesim::CatalogueDriveSettings settings;
        settings.protocolIndex = protocolIndex;
        settings.memory.file = memory.Path();
        ServedDrive served(Line::Udp, settings);

        std::map<int, std::vector<std::uint16_t>> uploaded;
        std::map<int, std::vector<std::uint16_t>> loaded;
        {
            ConnectedController connected(served.Channel());
            ASSERT_TRUE(connected.Connect());
            DriveController& controller = connected.controller;
            ASSERT_EQ(controller.UploadAll(), 1);
            uploaded = CacheWords(controller);
            ASSERT_TRUE(controller.SaveProject(saved.Path().string()));
            ASSERT_TRUE(controller.LoadProject(saved.Path().string()))
                << ::testing::PrintToString(Problems(connected.reporter.Reports()));
            loaded = CacheWords(controller);
            // A load marks the current-monitor filter valid; the rest is what was uploaded.
            EXPECT_EQ(Differing(loaded, uploaded), std::vector<int>{kCurrentParametersObject});
            ASSERT_EQ(controller.Restore(false), 1) << ::testing::PrintToString(connected.Failures());
        }

        {
            // As the program does: the project opened with no drive, then sent to the drive it connects to.
            ConnectedController opened(served.Channel());
            ASSERT_TRUE(opened.controller.LoadProject(saved.Path().string()))
                << ::testing::PrintToString(Problems(opened.reporter.Reports()));
            EXPECT_EQ(Differing(CacheWords(opened.controller), loaded), std::vector<int>{});
            ASSERT_TRUE(opened.Connect());
            EXPECT_EQ(Differing(CacheWords(opened.controller), loaded), std::vector<int>{});
            ASSERT_EQ(opened.controller.Restore(false), 1) << ::testing::PrintToString(opened.Failures());
        }

        ConnectedController again(served.Channel());
        ASSERT_TRUE(again.Connect());
        ASSERT_EQ(again.controller.UploadAll(), 1);
        EXPECT_EQ(Differing(CacheWords(again.controller), loaded), std::vector<int>{});
    }
}

}  // namespace
}  // namespace jov::motion::host
