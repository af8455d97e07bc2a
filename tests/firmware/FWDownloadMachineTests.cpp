/*
 * Runs the download state machine without a drive: tests write packages into a temporary folder,
 * start the machine on it and send it events. Events are handled before the call returns, so the
 * active state and what the recording dialog was told can be checked straight away. The machine
 * gets null host resources throughout, so a chosen image can get no further than the pre-download
 * check. The tests therefore cover searching, judging and offering packages, refusing a choice,
 * and the order in which states are left.
 */
#include "FirmwareTestSupport.h"

#include "firmware/download/FWDownloadStates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace jov::motion::host::FWDownload {
namespace {

using testing::Image;
using testing::ImageFields;
using testing::ImageSection;
using testing::Package;
using testing::PackageFields;
using testing::TemporaryFolder;
using Lines = std::vector<std::string>;

// The dialog's side: remembers everything the machine tells it.
class RecordingDialog : public IFWCallbacks {
public:
    void LogMessage(const std::string& text) override { messages.push_back(text); }
    void LogVerbose(const std::string& text) override { verbose.push_back(text); }
    void ClearFirmwareList() override { ++listsCleared; }
    void ShowFirmwareFiles(const std::vector<std::shared_ptr<const IFirmwareFile>>& packages,
                           const std::string& folder) override
    {
        // Appended and not replaced, so that tests can check how often a list was offered as well
        // as what was in it.
        shown.push_back({packages, folder});
    }
    void DownloadFinished() override {}
    void RequestUserDecision(std::uint32_t) override {}
    void ReportPreCheckResult(std::int32_t) override {}
    void ReportProgress(std::int32_t percent) override { progress.push_back(percent); }

    bool Logged(const std::string& line) const
    {
        return std::find(messages.begin(), messages.end(), line) != messages.end();
    }
    bool LoggedVerbose(const std::string& line) const
    {
        return std::find(verbose.begin(), verbose.end(), line) != verbose.end();
    }

    struct Shown {
        std::vector<std::shared_ptr<const IFirmwareFile>> packages;
        std::string folder;
    };
    Lines messages;
    Lines verbose;
    std::vector<Shown> shown;
    std::vector<std::int32_t> progress;
    int listsCleared = 0;
};

// A CANopen drive with boot loader "Boot 2.1" on control board CB-100.
const DriveFacts kDrive{2, "Boot 2.1", "CB-100"};

std::string CompatiblePackage()
{
    // Matches kDrive in its boot loader requirement, network and board, so the machine offers it.
    return Package({Image("7", "COC", "I")}, PackageFields().Set("BOOTLOADER_REQUIREMENTS", "Boot 2.1"));
}

std::string OtherBoardPackage()
{
    // Differs from the compatible package only in the board, CB-200 against CB-100, so a rejection
    // can only come from there.
    return Package({Image("7", "COC", "I", "CB-200")}, PackageFields().Set("BOOTLOADER_REQUIREMENTS", "Boot 2.1"));
}

class FWDownloadMachineTest : public ::testing::Test {
protected:
    std::unique_ptr<FWDownloadSM> StartOn(const std::filesystem::path& folder)
    {
        // The null pointer stands where the host resources go; searching and judging work without
        // them.
        auto machine = std::make_unique<FWDownloadSM>(dialog, nullptr, kDrive, folder.string(), false);
        machine->Start();
        return machine;
    }

    template <class State>
    static bool In(const FWDownloadSM& machine)
    {
        return machine.state_downcast<const State*>() != nullptr;
    }

    TemporaryFolder folder;
    RecordingDialog dialog;
};

TEST_F(FWDownloadMachineTest, StartingSearchesJudgesAndOffersTheCompatiblePackages)
{
    folder.Write("a.fcf", CompatiblePackage());
    // The subfolder is searched too. Together with the text file, which is not counted, this
    // explains the two files expected below.
    folder.Write("sub/b.fcf", CompatiblePackage());
    folder.Write("notes.txt", "not a package");

    auto machine = StartOn(folder.Path());

    EXPECT_TRUE(In<State_SelectingFirmware>(*machine));
    EXPECT_TRUE(dialog.Logged("Searching Directory " + folder.Path().string()));
    EXPECT_TRUE(dialog.Logged("Found 2 Firmware Files."));
    ASSERT_EQ(dialog.shown.size(), 1u);
    EXPECT_EQ(dialog.shown[0].packages.size(), 2u);
    EXPECT_EQ(dialog.progress, std::vector<std::int32_t>{10});
    EXPECT_TRUE(dialog.LoggedVerbose("Entering Evaluating Firmware State."));
    EXPECT_TRUE(dialog.LoggedVerbose("Exiting Evaluating Firmware State."));
}

TEST_F(FWDownloadMachineTest, NothingUsableEndsWaitingForAnotherFolder)
{
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        // Whether the evaluating state is entered: a folder without packages skips it, while a
        // package that turns out to be unusable has to be judged first.
        bool evaluated;
    } cases[] = {
        {"empty folder", {}, false},
        {"only an incompatible package", {{"other.fcf", OtherBoardPackage()}}, true},
        {"only a truncated package", {{"cut.fcf", CompatiblePackage().substr(0, 200)}}, true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        // A folder and dialog of its own for each case, so that files and messages of one do not
        // count for the next.
        TemporaryFolder own;
        RecordingDialog seen;
        for (const auto& [name, content] : testCase.files) {
            own.Write(name, content);
        }
        FWDownloadSM machine(seen, nullptr, kDrive, own.Path().string(), false);
        machine.Start();

        EXPECT_NE(machine.state_downcast<const State_NoValidFirmware*>(), nullptr);
        EXPECT_EQ(seen.listsCleared, 1);
        EXPECT_TRUE(seen.shown.empty());
        EXPECT_EQ(std::find(seen.messages.begin(), seen.messages.end(),
                            "No Valid Firmware Found Provide an Alternative File Path.") != seen.messages.end(),
                  true);
        EXPECT_EQ(std::find(seen.verbose.begin(), seen.verbose.end(), "Entering Evaluating Firmware State.") !=
                      seen.verbose.end(),
                  testCase.evaluated);
    }
}

TEST_F(FWDownloadMachineTest, AnotherFolderIsSearchedFromWaitingAndFromSelecting)
{
    TemporaryFolder empty;
    auto machine = StartOn(empty.Path());
    ASSERT_TRUE(In<State_NoValidFirmware>(*machine));

    folder.Write("a.fcf", CompatiblePackage());
    machine->process_event(Event_SearchUpdated(folder.Path()));
    ASSERT_TRUE(In<State_SelectingFirmware>(*machine));
    ASSERT_EQ(dialog.shown.size(), 1u);

    machine->process_event(Event_SearchUpdated(empty.Path()));
    EXPECT_TRUE(In<State_NoValidFirmware>(*machine));
    // One clearing for each of the two searches that found nothing; the successful search between
    // them adds none.
    EXPECT_EQ(dialog.listsCleared, 2);
}

TEST_F(FWDownloadMachineTest, WithoutHostResourcesThePreDownloadCheckEndsTheMachine)
{
    folder.Write("a.fcf", CompatiblePackage());
    auto machine = StartOn(folder.Path());
    ASSERT_TRUE(In<State_SelectingFirmware>(*machine));
    auto package = std::dynamic_pointer_cast<const FileFCF>(dialog.shown.at(0).packages.at(0));
    ASSERT_TRUE(package);

    // The exception leaves through process_event, and the machine has ended by then, which is why
    // terminated() is checked next.
    EXPECT_THROW(
        machine->process_event(Event_FirmwareSelected(package, package->GetMain1Images().at(0), nullptr, nullptr)),
        std::runtime_error);

    EXPECT_TRUE(machine->terminated());
    EXPECT_EQ(dialog.progress, (std::vector<std::int32_t>{10, 33}));
    // These must follow one another without a gap, as std::search looks for a contiguous run. The
    // inner state is left before the outer one.
    const Lines expected{"Entering Pre-Download Check State.", "HostResources is nullptr.",
                         "Exiting Pre-Download Check State.", "Exiting Downloading State."};
    EXPECT_TRUE(std::search(dialog.verbose.begin(), dialog.verbose.end(), expected.begin(), expected.end()) !=
                dialog.verbose.end());
    EXPECT_FALSE(dialog.Logged("Transitioning to Bootloader Mode."));
}

TEST_F(FWDownloadMachineTest, AnImageThatCannotBeWrittenWholeIsRefusedBeforeTheDrive)
{
    folder.Write("a.fcf", CompatiblePackage());
    auto machine = StartOn(folder.Path());
    ASSERT_TRUE(In<State_SelectingFirmware>(*machine));
    auto package = std::dynamic_pointer_cast<const FileFCF>(dialog.shown.at(0).packages.at(0));
    ASSERT_TRUE(package);

    // Only the image is odd; the package passed along with it is the valid one that was offered.
    std::istringstream section(ImageSection(ImageFields().Set("TRANSMISSION_SIZE_BYTES", "1024"), "DATA"));
    auto oddBlocks = std::make_shared<const FileIFF>(section);

    machine->process_event(Event_FirmwareSelected(package, oddBlocks, nullptr, nullptr));

    EXPECT_TRUE(In<State_DownloadError>(*machine));
    // The reference form of state_cast throws if the state is not active, so this also shows that
    // the error state lies within State_Downloading. The refused image must not be kept there.
    EXPECT_FALSE(machine->state_cast<const State_Downloading&>().main1Image);
    EXPECT_TRUE(dialog.Logged("The firmware was not downloaded; the drive keeps its present firmware."));
}

TEST_F(FWDownloadMachineTest, AChoiceWithoutImagesIsRefused)
{
    folder.Write("a.fcf", CompatiblePackage());
    auto machine = StartOn(folder.Path());
    ASSERT_TRUE(In<State_SelectingFirmware>(*machine));

    machine->process_event(Event_FirmwareSelected(nullptr, nullptr, nullptr, nullptr));

    // The refusal comes before the host resources are needed, as no exception is thrown here.
    EXPECT_TRUE(In<State_DownloadError>(*machine));
    EXPECT_TRUE(dialog.Logged("No firmware image was chosen."));
}

TEST_F(FWDownloadMachineTest, TerminatingLogsTheExitOfEveryActiveState)
{
    folder.Write("a.fcf", CompatiblePackage());
    auto machine = StartOn(folder.Path());
    machine->terminate();
    // Takes the last two verbose lines: the inner state logs its exit first, then the one around
    // it.
    const Lines tail(dialog.verbose.end() - 2, dialog.verbose.end());
    EXPECT_EQ(tail, (Lines{"Exiting Selecting Firmware State.", "Exiting Preparing State."}));
}

}  // namespace
}  // namespace jov::motion::host::FWDownload
