// A whole firmware download against the simulated drive through the real plug-ins: a package
// made here is found, chosen and written in the drive's boot loader; the drive restarts into
// the version the image names, gets its project back and stores it. Over UDP and over a
// pseudo-terminal; a drive that loses power in the middle of the image stays in its boot
// loader until the download is restarted.

#include "firmware/DrivePackages.h"

#include "channel/EthernetChannel.h"
#include "channel/SerialChannel.h"
#include "comm/IDriveConnector.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigVersion.h"
#include "config/version/VersionDecoding.h"
#include "control/controller/DriveController.h"
#include "control/resources/HostResources.h"
#include "drivesim/FirmwareModes.h"
#include "drivesim/ObjectStoreDecorator.h"
#include "drivesim/RestartingDrive.h"
#include "drivesim/RunningDrive.h"
#include "drivesim/motion/SimulationClock.h"
#include "firmware/download/FWDownloadStates.h"
#include "storage/StorageCacheForms.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace jov::motion::host::FWDownload {
namespace {

using testing::DrivePackage;
using testing::ImageData;
using testing::kBootLoaderName;
using testing::OtherImageSection;
using testing::TemporaryFolder;
namespace fm = drivesim::firmware_mode;
using Lines = std::vector<std::string>;

// The dialog's side: keeps what the machine tells it.
class EndToEndDialog : public IFWCallbacks {
public:
    // Messages and verbose lines are kept apart, so Logged and LoggedInOrder see only what came
    // through LogMessage.
    void LogMessage(const std::string& text) override { messages.push_back(text); }
    void LogVerbose(const std::string& text) override { verbose.push_back(text); }
    void ClearFirmwareList() override {}
    void ShowFirmwareFiles(const std::vector<std::shared_ptr<const IFirmwareFile>>& shown, const std::string&) override
    {
        packages = shown;
    }
    void DownloadFinished() override { ++finished; }
    void RequestUserDecision(std::uint32_t decision) override { decisions.push_back(decision); }
    void ReportPreCheckResult(std::int32_t failure) override { preChecks.push_back(failure); }
    void ReportProgress(std::int32_t percent) override { progress.push_back(percent); }

    bool Logged(const std::string& line) const
    {
        return std::find(messages.begin(), messages.end(), line) != messages.end();
    }
    // Whether the lines appear in this order, others between them allowed.
    bool LoggedInOrder(const Lines& lines) const
    {
        // Each search starts where the last one matched, so a line logged only before its
        // predecessor in the list is not found: with messages A, B, C the list {A, C} passes and
        // {C, A} fails.
        auto at = messages.begin();
        for (const std::string& line : lines) {
            at = std::find(at, messages.end(), line);
            if (at == messages.end())
                return false;
        }
        return true;
    }

    Lines messages;
    Lines verbose;
    // Holds the latest list only, since each ShowFirmwareFiles replaces it; Choose takes its
    // package from here.
    std::vector<std::shared_ptr<const IFirmwareFile>> packages;
    std::vector<std::uint32_t> decisions;
    std::vector<std::int32_t> preChecks;
    std::vector<std::int32_t> progress;
    int finished = 0;
};

// Faults in front of the drive: a power loss after the given number of blocks of a main image,
// and objects whose writes the drive refuses. Counts the writes of every object.
class PowerFailure : public drivesim::ObjectStoreDecorator {
public:
    // The drive is passed on twice: to the base, whose Next() takes the forwarded writes, and to
    // drive_, which is needed for PowerCycle. Only a reference is kept, so the drive must outlive
    // this object.
    PowerFailure(drivesim::RestartingDrive& drive) : ObjectStoreDecorator(drive), drive_(drive) {}

    // Arms a single power loss. The count stays at 0 once it has fired, so a restarted or resumed
    // download gets through unless a test arms it again.
    void AfterBlocks(int blocks) { remaining_ = blocks; }
    void Refuse(drivesim::ObjectAddress address)
    {
        std::lock_guard lock(lock_);
        refused_.insert(address);
    }
    void Allow(drivesim::ObjectAddress address)
    {
        std::lock_guard lock(lock_);
        refused_.erase(address);
    }
    // Counts attempts, refused ones included, and gives 0 for an object that was not written. A
    // result of 0 therefore means that the host did not even try.
    int Writes(drivesim::ObjectAddress address) const
    {
        std::lock_guard lock(lock_);
        const auto found = writes_.find(address);
        return found != writes_.end() ? found->second : 0;
    }

    drivesim::StoreResult Write(drivesim::ObjectAddress address, std::span<const std::uint8_t> data) override
    {
        {
            // The lock covers only the bookkeeping. It is released before the write goes on to the
            // drive, so a slow write or the power cycle below does not hold up a test that calls
            // Writes, Refuse or Allow.
            std::lock_guard lock(lock_);
            // Counted before the refusal is looked up, because tests rely on refused attempts
            // showing up in Writes.
            ++writes_[address];
            // A refused write returns here without reaching the drive, which therefore keeps its
            // state.
            if (refused_.count(address) != 0)
                return {drivesim::StoreStatus::Refused, 1};
        }
        // The drive takes the block first and loses power afterwards, so AfterBlocks(2) cuts the
        // download off with two blocks handed over.
        const drivesim::StoreResult result = Next().Write(address, data);
        // The order of the conditions matters: the count goes down only for writes to the main
        // image's object, and only while armed. After AfterBlocks(2) the first block takes it from
        // 2 to 1, the second from 1 to 0, and that one cuts the power.
        if (address.index == drivesim::FirmwareSession::kIndex && address.subIndex == fm::kMainCore1SubIndex &&
            remaining_ > 0 && --remaining_ == 0)
            drive_.PowerCycle();
        return result;
    }

private:
    drivesim::RestartingDrive& drive_;
    // Atomic because AfterBlocks and Write use it without taking lock_.
    std::atomic<int> remaining_{0};
    mutable std::mutex lock_;
    std::set<drivesim::ObjectAddress> refused_;
    std::map<drivesim::ObjectAddress, int> writes_;
};

enum class Line { Udp, PseudoTerminal };

// A drive that restarts, served on a line, and a drive controller connected to it on link 1.
class DownloadEndToEnd : public ::testing::TestWithParam<Line> {
protected:
    // Has to run before Connect, which uses the channel chosen here. A test that wants another
    // boot loader command set must assign the member before this call, as it is read only here.
    void Serve(int protocolIndex)
    {
        drivesim::CatalogueDriveSettings settings;
        settings.protocolIndex = protocolIndex;
        settings.identity = testing::DriveOnItsNetwork();
        settings.identity.bootLoaderCommandSet = bootLoaderCommandSet;
        settings.memory.storeTime = std::chrono::milliseconds(20);
        drive = std::make_unique<drivesim::RestartingDrive>(settings, std::nullopt, clock, log);
        // The servers below are given this front and not the drive, so that every write arriving
        // on the line is counted and can be refused.
        front = std::make_unique<PowerFailure>(*drive);
        if (GetParam() == Line::Udp) {
            udp = std::make_unique<drivesim::RunningUdpDrive>(*front, "127.0.0.1", 0);
            ethernet.SetAddress(0x7F000001);
            ethernet.SetPort(udp->server.Port());
            channel = &ethernet;
        } else {
            // The device path exists only once the pseudo-terminal is open, so the server is made
            // first and the channel is then pointed at it. Both ends are given the same baud rate.
            pty = std::make_unique<drivesim::RunningPtyDrive>(*front, 115200);
            serial.SetPortName(pty->server.DevicePath());
            serial.SetBaudRate(115200);
            channel = &serial;
        }
    }

    // Connects a fresh controller and reads the drive's configuration.
    std::unique_ptr<DriveController> Connect()
    {
        // Uses the same link number as the state machine, so the machine finds the connection made
        // here. Channel and node address are set before the link is prepared and connected. A
        // failed expectation is recorded but does not stop the function, so the controller is
        // returned either way.
        auto controller = std::make_unique<DriveController>();
        drive::IDriveConnector& connector = *controller->GetConnector(FWDownloadSM::kLink);
        connector.SetChannel(channel);
        connector.SetNodeAddress(1);
        connector.PrepareLink({});
        EXPECT_TRUE(connector.Connect());
        EXPECT_EQ(controller->UploadAll(), 1);
        return controller;
    }

    std::unique_ptr<FWDownloadSM> MachineFor(DriveController& controller)
    {
        // The facts repeat what the packages of DrivePackages.h are built for; they are handed
        // over here and not read from the controller.
        const DriveFacts facts{testing::kDriveInterface, kBootLoaderName, testing::kDriveBoard};
        auto machine = std::make_unique<FWDownloadSM>(dialog, &controller.GetHostResources(), facts,
                                                      folder.Path().string(), false);
        // The drive is away 1.5 s after a mode change.
        machine->SetReconnectWait(std::chrono::milliseconds(2500));
        return machine;
    }

    // Selects the only listed package with its first main image, without a "Main 2" image or
    // updater. The event is handled before process_event returns, so the whole download has run by
    // then and tests can look at the resulting state at once. A failed ASSERT leaves only this
    // helper, not the calling test.
    void Choose(FWDownloadSM& machine)
    {
        ASSERT_EQ(dialog.packages.size(), 1u);
        const auto package = std::dynamic_pointer_cast<const FileFCF>(dialog.packages[0]);
        // The dialog gets packages through the general interface; the images can be reached only
        // through the concrete type, so a package of another type ends the helper on the next
        // line.
        ASSERT_TRUE(package);
        machine.process_event(Event_FirmwareSelected(package, package->GetMain1Images().at(0), nullptr, nullptr));
    }

    // The values a project changes, and the drive's values after a power cycle.
    static void ChangeProject(drive::config::CacheEditor& editor)
    {
        // The values 3 and 7 are the pair the test expects back after the power cycle, so change
        // them in both places.
        EXPECT_TRUE(editor.setValue<std::int16_t>(94, 1, 3));   // GearRatioControl: output count
        EXPECT_TRUE(editor.setValue<std::uint16_t>(94, 0, 7));  // GearRatioControl: input count
    }
    // Gives the output count first and the input count second, which is subindex 1 before subindex
    // 0. The pair starts as zeros.
    static std::pair<std::int16_t, std::uint16_t> GearRatio(DriveController& controller)
    {
        std::pair<std::int16_t, std::uint16_t> ratio{};
        drive::config::CacheEditor& editor = *controller.GetHostResources().GetCacheEditor();
        EXPECT_TRUE(editor.getValue<std::int16_t>(94, 1, ratio.first));
        EXPECT_TRUE(editor.getValue<std::uint16_t>(94, 0, ratio.second));
        return ratio;
    }

    void WaitUntilBack()
    {
        // A power cycle leaves the drive silent for a while. Connecting, or asking which firmware
        // it runs, makes sense only once it answers again.
        ASSERT_TRUE(qortest::WaitUntil([&] { return drive->Answering(); }));
    }

    static const Lines kRestoreLog;

    // Boot loaders up to command set 0x0200 report operation mode 1, newer ones 2.
    std::uint16_t bootLoaderCommandSet = 0x0300;

    TemporaryFolder folder;
    EndToEndDialog dialog;
    drivesim::WallClock clock;
    drivesim::SimulatorLog log;
    // Members are destroyed in reverse order, and the order here counts: the servers go first,
    // then front, which they were given, and last the drive that front refers to.
    std::unique_ptr<drivesim::RestartingDrive> drive;
    std::unique_ptr<PowerFailure> front;
    std::unique_ptr<drivesim::RunningUdpDrive> udp;
    std::unique_ptr<drivesim::RunningPtyDrive> pty;
    fieldbus::EthernetChannel ethernet;
    fieldbus::RS232Channel serial;
    // Points at one of the two channels above once Serve has run, and is null until then. It owns
    // nothing.
    fieldbus::Channel* channel = nullptr;
};

// The milestones of a successful run, in order. They are compared with LoggedInOrder, so further
// messages may come between them.
const Lines DownloadEndToEnd::kRestoreLog{"Successfully Transitioned to Bootloader Mode.",
                                          "Successfully Wrote Firmware Main 1.",
                                          "Successfully Transitioned to Main Mode.",
                                          "Downloading Project...",
                                          "Successfully Downloaded project.",
                                          "Storing Project to NVM...",
                                          "Successfully Stored Project to NVM.",
                                          "Successfully Reset Events."};

TEST_P(DownloadEndToEnd, DownloadsRestartsIntoTheNewVersionAndRestoresTheProject)
{
    // UDP: an upgrade to the newest version, whose firmware name goes into the shared storage
    // record; the serial line: an older version, its name in the user data object.
    const bool udpLine = GetParam() == Line::Udp;
    // On the serial line both versions are 13, so the version alone cannot show that an image was
    // written; the comparison with ReceivedImages below does that.
    const int before = udpLine ? 41 : 13;
    const int after = udpLine ? 42 : 13;
    Serve(before);
    folder.Write("Axis.fcf", DrivePackage(after));
    auto controller = Connect();
    // Changed before the download starts, so that the new values belong to the project the machine
    // puts back afterwards.
    ChangeProject(*controller->GetHostResources().GetCacheEditor());

    auto machine = MachineFor(*controller);
    machine->Start();
    ASSERT_TRUE(machine->state_downcast<const State_SelectingFirmware*>() != nullptr);
    EXPECT_EQ(machine->Outcome(), DownloadOutcome::Selecting);
    Choose(*machine);

    ASSERT_TRUE(machine->state_downcast<const State_Complete*>() != nullptr)
        << ::testing::PrintToString(dialog.messages) << ::testing::PrintToString(dialog.verbose);
    EXPECT_EQ(machine->Outcome(), DownloadOutcome::Complete);
    EXPECT_EQ(dialog.finished, 1);
    EXPECT_TRUE(dialog.LoggedInOrder(kRestoreLog)) << ::testing::PrintToString(dialog.messages);
    // The 10 is reported while the packages are being listed, the remaining steps after the
    // choice. The end is told through DownloadFinished and not as 100.
    EXPECT_EQ(dialog.progress, (std::vector<std::int32_t>{10, 33, 66, 70, 75, 90, 95}));
    // The controller's view and the drive's own are checked separately: the host must have taken
    // over the new version, and the drive must really run it.
    EXPECT_EQ(controller->GetHostResources().GetProtocolIndex(), after);
    EXPECT_FALSE(drive->InBootLoader());
    EXPECT_EQ(drive->MainProtocolIndex(), after);
    const std::string data = ImageData(after);
    std::vector<std::uint8_t> padded(data.begin(), data.end());
    // The image fills two blocks of 4096 bytes and part of a third. The drive is expected to hold
    // whole blocks, 12288 bytes in all, with the rest of the last one zero.
    padded.resize(3 * 4096, 0);
    EXPECT_EQ(drive->ReceivedImages().at(fm::kMainCore1SubIndex), padded);

    // The project and the firmware name were stored: a power cycle gives them back.
    machine.reset();
    controller.reset();
    // Restarting the drive and reading it through a fresh controller shows that the values come
    // from its stored memory and not from the host's earlier cache.
    drive->PowerCycle();
    WaitUntilBack();
    auto again = Connect();
    EXPECT_EQ(GearRatio(*again), (std::pair<std::int16_t, std::uint16_t>{3, 7}));
    drive::config::CacheEditor& editor = *again->GetHostResources().GetCacheEditor();
    if (udpLine) {
        FileTransfer::QORSharedStorage_DataStruct shared;
        ASSERT_TRUE(FileTransfer::GetSharedStorage(editor, shared));
        EXPECT_EQ(shared.FirmwareName.GetText(), "Axis.fcf");
    } else {
        std::string name;
        EXPECT_TRUE(editor.getValue<std::string>(37, 1, name));
        EXPECT_EQ(name, "Axis.fcf");
    }
}

TEST_P(DownloadEndToEnd, APowerLossInTheImageLeavesTheBootLoaderAndARestartRecovers)
{
    Serve(13);
    folder.Write("Axis.fcf", DrivePackage(13));
    auto controller = Connect();
    auto machine = MachineFor(*controller);
    machine->Start();
    // Armed before the choice, since Choose returns only when the download has ended. Two of the
    // image's three blocks get through.
    front->AfterBlocks(2);
    Choose(*machine);

    ASSERT_TRUE(machine->state_downcast<const State_DownloadError*>() != nullptr)
        << ::testing::PrintToString(dialog.messages);
    // Failed, and not NotStarted, because the drive had already left its main firmware when the
    // write broke off.
    EXPECT_EQ(machine->Outcome(), DownloadOutcome::Failed) << "the drive was restarted into its boot loader";
    EXPECT_EQ(dialog.decisions, (std::vector<std::uint32_t>{kDecisionRestart}));
    EXPECT_TRUE(dialog.Logged("Failed Writing Firmware."));
    // The power was cut during the download, so the drive may still be restarting here.
    WaitUntilBack();
    EXPECT_TRUE(drive->InBootLoader());  // no whole main firmware to run

    // No new choice is made: the machine still knows the package. The power loss has used up its
    // count, so this time all blocks arrive.
    machine->process_event(Event_RestartDownload());

    ASSERT_TRUE(machine->state_downcast<const State_Complete*>() != nullptr)
        << ::testing::PrintToString(dialog.messages) << ::testing::PrintToString(dialog.verbose);
    EXPECT_FALSE(drive->InBootLoader());
    EXPECT_EQ(drive->MainProtocolIndex(), 13);
}

TEST_P(DownloadEndToEnd, ATruncatedPackageIsRefusedBeforeTheBootLoader)
{
    Serve(13);
    // The 5000 bytes cut from the end are more than one 4096-byte block, so the file is well short
    // of what it was written with.
    std::string package = DrivePackage(13);
    package.resize(package.size() - 5000);
    folder.Write("Axis.fcf", package);
    auto controller = Connect();
    auto machine = MachineFor(*controller);
    machine->Start();

    // Start alone is enough here: packages are judged before they are offered, and with the only
    // one rejected there is nothing to choose.
    EXPECT_TRUE(machine->state_downcast<const State_NoValidFirmware*>() != nullptr);
    EXPECT_TRUE(dialog.Logged("Axis.fcf is invalid."));
    EXPECT_FALSE(dialog.Logged("Transitioning to Bootloader Mode."));
    EXPECT_FALSE(drive->InBootLoader());
}

// The failures of single steps, on UDP only.
class DownloadSteps : public DownloadEndToEnd {
protected:
    // Serves a drive, lists a package of the version and chooses it.
    void DownloadOn(int driveVersion, const std::string& package)
    {
        Serve(driveVersion);
        folder.Write("Axis.fcf", package);
        controller = Connect();
        machine = MachineFor(*controller);
        machine->Start();
        Choose(*machine);
    }
    template <class State>
    bool In() const
    {
        // state_downcast gives null when the state is not active. It also finds outer states, so
        // more than one type can be reported as active at the same time.
        return machine->state_downcast<const State*>() != nullptr;
    }

    // The machine is declared after the controller so that it is destroyed first, and both go
    // before the drive and channels of the base class.
    std::unique_ptr<DriveController> controller;
    std::unique_ptr<FWDownloadSM> machine;
};

TEST_P(DownloadSteps, ADowngradeAsksTheUserBeforeTheDriveIsTouched)
{
    // The drive runs 13 and the package carries 12, which makes the check ask before anything is
    // written.
    DownloadOn(13, DrivePackage(12));

    EXPECT_TRUE(In<State_PreDownloadCheckFailed>());
    EXPECT_EQ(dialog.preChecks, std::vector<std::int32_t>{kPreCheckDowngrade});
    // Stands for the user declining. The machine goes to the error state, and the outcome stays
    // NotStarted because the drive was left alone.
    machine->process_event(Event_DownloadFailed());
    EXPECT_TRUE(In<State_DownloadError>());
    EXPECT_EQ(machine->Outcome(), DownloadOutcome::NotStarted);
    EXPECT_FALSE(drive->InBootLoader());
    EXPECT_EQ(front->Writes({fm::kOperationModeIndex, fm::kModeChangeSubIndex}), 0);
}

TEST_P(DownloadSteps, ADriveThatDoesNotComeBackFailsTheSwitchAfterTwoAttempts)
{
    Serve(13);
    folder.Write("Axis.fcf", DrivePackage(13));
    controller = Connect();
    machine = MachineFor(*controller);
    // Replaces the 2500 ms set by MachineFor. The drive accepts the mode change, but both attempts
    // come while it is still away.
    machine->SetReconnectWait(std::chrono::milliseconds(1));  // shorter than the drive's restart
    machine->Start();
    Choose(*machine);

    EXPECT_TRUE(In<State_DownloadError>());
    EXPECT_EQ(dialog.decisions, std::vector<std::uint32_t>{kDecisionResumeBootloader});
    EXPECT_TRUE(dialog.LoggedInOrder({"Transitioning to Bootloader Mode.", "Reconnect Attempt: 1",
                                      "Reconnect Attempt: 2", "Failed Transition to Bootloader Mode."}));
    EXPECT_FALSE(dialog.Logged("Reconnect Attempt: 3"));
}

TEST_P(DownloadSteps, ADriveThatRestartsIntoAnotherVersionFailsTheRestore)
{
    // The package names version 13, but its image carries the header of version 12.
    std::string package = DrivePackage(13);
    // The first 12 bytes are the part of the image the drive reads its new version from. They are
    // replaced by as many bytes, so the sizes in the package still hold and only the drive notices
    // the difference. If they were not found, replace would throw.
    const std::string named = ImageData(13).substr(0, 12);
    package.replace(package.find(named), named.size(), ImageData(12).substr(0, 12));
    DownloadOn(13, package);

    EXPECT_TRUE(In<State_CompleteWithError>()) << ::testing::PrintToString(dialog.messages);
    // The drive does not run what was written: no download done.
    EXPECT_EQ(machine->Outcome(), DownloadOutcome::NotRunning);
    EXPECT_TRUE(
        dialog.Logged("The firmware download failed: the drive did not come back running the firmware written to it."));
    EXPECT_EQ(drive->MainProtocolIndex(), 12);
    EXPECT_TRUE(dialog.Logged("After the restart the drive reports protocol version KALMIR 1.1.7, not "
                              "KALMIR 1.1.8 of the downloaded firmware."))
        << ::testing::PrintToString(dialog.messages);
    // The version is compared before the project is restored, so a project is not loaded into
    // firmware it was not meant for.
    EXPECT_FALSE(dialog.Logged("Downloading Project..."));
    EXPECT_EQ(dialog.finished, 0);
}

TEST_P(DownloadSteps, ARefusedRestoreStepEndsWithTheFirmwareInTheDrive)
{
    // The drive refuses the third history word: the first two are cleared, the rest not tried.
    Serve(13);
    folder.Write("Axis.fcf", DrivePackage(13));
    // The words are cleared in the order of subindexes 1, 2, 4, so the refusal hits the third.
    // Since refused attempts are counted too, the zeros checked below for 5 and 3 prove that the
    // sequence stopped there.
    front->Refuse({0x2003, 4});
    controller = Connect();
    machine = MachineFor(*controller);
    machine->Start();
    Choose(*machine);

    EXPECT_TRUE(In<State_CompleteWithError>()) << ::testing::PrintToString(dialog.messages);
    EXPECT_TRUE(dialog.LoggedInOrder({"Successfully Stored Project to NVM.",
                                      "Failed Reset Drive Status 1 Events Request.", "Failed Reset Events.",
                                      "The firmware download succeeded, but restoring the previous project failed."}));
    EXPECT_EQ(front->Writes({0x2003, 1}), 1);
    EXPECT_EQ(front->Writes({0x2003, 2}), 1);
    EXPECT_EQ(front->Writes({0x2003, 5}), 0);
    EXPECT_EQ(front->Writes({0x2003, 3}), 0);
    EXPECT_EQ(dialog.finished, 0);
    EXPECT_FALSE(drive->InBootLoader());
}

TEST_P(DownloadSteps, ARefusedWriteAccessStopsTheRestoreBeforeTheProject)
{
    Serve(13);
    folder.Write("Axis.fcf", DrivePackage(13));
    // This refusal does not hinder writing the image: the run ends in State_CompleteWithError,
    // after the firmware part, and not in State_DownloadError.
    front->Refuse({0x2007, 1});
    controller = Connect();
    machine = MachineFor(*controller);
    machine->Start();
    Choose(*machine);

    EXPECT_TRUE(In<State_CompleteWithError>());
    EXPECT_TRUE(dialog.Logged("Failed Setting Write Access Control."));
    EXPECT_FALSE(dialog.Logged("Downloading Project..."));
}

// Resuming after a failure: in the boot loader the image is written again without another
// switch; outside it the drive is switched first.
TEST_P(DownloadSteps, AResumeInTheBootLoaderWritesTheImageAgainWithoutAnotherSwitch)
{
    // Must come before Serve, which copies it into the drive's identity. With this command set the
    // boot loader reports operation mode 1, so the resume has to recognise that value as well as
    // the 2 of the other tests.
    bootLoaderCommandSet = 0x0200;
    Serve(13);
    folder.Write("Axis.fcf", DrivePackage(13));
    controller = Connect();
    machine = MachineFor(*controller);
    machine->Start();
    front->AfterBlocks(2);
    Choose(*machine);
    ASSERT_TRUE(In<State_DownloadError>()) << ::testing::PrintToString(dialog.messages);
    WaitUntilBack();
    const drivesim::ObjectAddress modeChange{fm::kOperationModeIndex, fm::kModeChangeSubIndex};
    ASSERT_EQ(front->Writes(modeChange), 1);  // into the boot loader

    machine->process_event(Event_ResumeDownload(0));

    ASSERT_TRUE(In<State_Complete>()) << ::testing::PrintToString(dialog.messages);
    // The counter runs on over both attempts: one write into the boot loader before the failure
    // and one back out after the resume. A needless second switch would make it 3.
    EXPECT_EQ(front->Writes(modeChange), 2);  // only the switch back into the main firmware
    EXPECT_EQ(std::count(dialog.messages.begin(), dialog.messages.end(), "Transitioning to Bootloader Mode."), 1);
    EXPECT_EQ(drive->MainProtocolIndex(), 13);
    EXPECT_FALSE(drive->InBootLoader());
}

TEST_P(DownloadSteps, AResumeOutsideTheBootLoaderSwitchesTheDriveFirst)
{
    Serve(13);
    folder.Write("Axis.fcf", DrivePackage(13));
    const drivesim::ObjectAddress modeChange{fm::kOperationModeIndex, fm::kModeChangeSubIndex};
    // The refusal keeps the drive in its main firmware, so the resume finds it outside the boot
    // loader.
    front->Refuse(modeChange);
    controller = Connect();
    machine = MachineFor(*controller);
    machine->Start();
    Choose(*machine);
    ASSERT_TRUE(In<State_DownloadError>());
    EXPECT_EQ(machine->Outcome(), DownloadOutcome::NotStarted) << "the drive refused to restart";
    EXPECT_EQ(dialog.decisions, std::vector<std::uint32_t>{kDecisionResumeBootloader});
    EXPECT_FALSE(drive->InBootLoader());

    front->Allow(modeChange);
    machine->process_event(Event_ResumeDownload(1));

    ASSERT_TRUE(In<State_Complete>()) << ::testing::PrintToString(dialog.messages);
    // The message is logged for each try, the refused one included: one before the resume and one
    // after it.
    EXPECT_EQ(std::count(dialog.messages.begin(), dialog.messages.end(), "Transitioning to Bootloader Mode."), 2);
    EXPECT_TRUE(drive->ReceivedImages().count(fm::kMainCore1SubIndex));
    EXPECT_FALSE(drive->InBootLoader());
}

// The daemon check: a package's "Bootloader" image that requires the drive's daemon (2.1) is
// written as it stands; for another daemon the package's "Daemon Bootloader" image goes in its
// place. Both run as the updater, then the main image follows.
class DaemonCheck : public DownloadSteps {
protected:
    static std::string Padded(const std::string& data)
    {
        // Fits updaters of at most one block: the 12 characters of "BOOT-UPDATER" are followed by
        // 4084 zero bytes. Longer data would be cut.
        std::string padded = data;
        padded.resize(4096, '\0');
        return padded;
    }
    static std::string Received(const drivesim::RestartingDrive& drive, std::uint8_t subIndex)
    {
        // Works on a local copy, so the iterator stays valid. An empty result means that nothing
        // was written to that subindex.
        const auto images = drive.ReceivedImages();
        const auto found = images.find(subIndex);
        return found == images.end() ? std::string() : std::string(found->second.begin(), found->second.end());
    }

    // Lists an ordinary package, then chooses the given one with its "Bootloader" and "Main 2" images.
    void DownloadWithUpdaters(const std::string& packageText)
    {
        Serve(13);
        // This package only brings the machine to the selecting state. The one really downloaded
        // is read from the text below and handed over in the event, without having been listed.
        folder.Write("Axis.fcf", DrivePackage(13));
        controller = Connect();
        machine = MachineFor(*controller);
        machine->Start();
        ASSERT_TRUE(In<State_SelectingFirmware>());
        std::istringstream stream(packageText);
        const std::shared_ptr<const FileFCF> package = FileFCF::Read(stream);
        ASSERT_TRUE(package);
        ASSERT_TRUE(package->GetBootloaderUpdater());
        const auto& main2 = package->GetMain2Images();
        // Unlike Choose, this passes the "Main 2" image, or null when the package has none, and
        // the updater, which the check above requires to be present.
        machine->process_event(Event_FirmwareSelected(package, package->GetMain1Images().at(0),
                                                      main2.empty() ? nullptr : main2[0],
                                                      package->GetBootloaderUpdater()));
    }

    // The two texts differ so that the data received shows which updater was sent, as both arrive
    // at the same subindex.
    const std::string bootUpdater = "BOOT-UPDATER";
    const std::string daemonUpdater = "DAEMON-UPDATER";
};

TEST_P(DaemonCheck, AMatchingDaemonKeepsTheBootLoaderImage)
{
    DownloadWithUpdaters(DrivePackage(
        13, "Axis.fcf", {OtherImageSection("4", bootUpdater, "Daemon 2.1"), OtherImageSection("5", daemonUpdater)}));

    ASSERT_TRUE(In<State_Complete>()) << ::testing::PrintToString(dialog.messages);
    EXPECT_EQ(Received(*drive, fm::kUpdaterSubIndex), Padded(bootUpdater));
    EXPECT_EQ(drive->MainProtocolIndex(), 13);
}

TEST_P(DaemonCheck, AnotherDaemonWritesTheDaemonUpdaterInstead)
{
    // Only the required daemon differs from the test above: 1.9 does not match the drive's 2.1, so
    // the second image is sent in place of the first.
    DownloadWithUpdaters(DrivePackage(
        13, "Axis.fcf", {OtherImageSection("4", bootUpdater, "Daemon 1.9"), OtherImageSection("5", daemonUpdater)}));

    ASSERT_TRUE(In<State_Complete>()) << ::testing::PrintToString(dialog.messages);
    EXPECT_EQ(Received(*drive, fm::kUpdaterSubIndex), Padded(daemonUpdater));
    EXPECT_EQ(drive->MainProtocolIndex(), 13);
    EXPECT_FALSE(drive->InBootLoader());
}

TEST_P(DaemonCheck, AnotherDaemonWithACore2ImageNeedsTheCore2Updater)
{
    // The extra "CORE-2" image is what turns the replacement of the previous test into a refusal,
    // which comes before the first updater block is sent.
    DownloadWithUpdaters(DrivePackage(13, "Axis.fcf",
                                      {OtherImageSection("4", bootUpdater, "Daemon 1.9"),
                                       OtherImageSection("5", daemonUpdater), OtherImageSection("8", "CORE-2")}));

    EXPECT_TRUE(In<State_DownloadError>()) << ::testing::PrintToString(dialog.messages);
    EXPECT_EQ(dialog.decisions, std::vector<std::uint32_t>{kDecisionGiveUp});
    EXPECT_TRUE(dialog.LoggedInOrder({"Updater is not capable of updating this drive.",
                                      "Daemon Version does not match, but FCF does not contain a valid core 2 "
                                      "daemon updater."}));
    EXPECT_TRUE(Received(*drive, fm::kUpdaterSubIndex).empty());  // nothing written
}

// A derived fixture does not inherit its base's instantiation, so each of the three suites needs
// its own. The prefix may repeat because the suite name is part of the test name.
INSTANTIATE_TEST_SUITE_P(Udp, DaemonCheck, ::testing::Values(Line::Udp));

INSTANTIATE_TEST_SUITE_P(Udp, DownloadSteps, ::testing::Values(Line::Udp));

// Names the runs after their line in place of an index. GoogleTest needs the names to be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Lines, DownloadEndToEnd, ::testing::Values(Line::Udp, Line::PseudoTerminal),
                         [](const ::testing::TestParamInfo<Line>& info) {
                             return info.param == Line::Udp ? "Udp" : "PseudoTerminal";
                         });

}  // namespace
}  // namespace jov::motion::host::FWDownload
