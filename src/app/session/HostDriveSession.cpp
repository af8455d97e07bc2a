/*
 * Carries one drive link from the making of its controller, through the connection, to teardown.
 * The controller and its reporter are made together on first use and released together. A
 * successful ConnectDrive drops what was kept about the previous drive, then opens the
 * communication log, installs the error policy and ends interrupted tests. The log and the policy
 * are attached to the controller's links, so teardown deals with them while the controller still
 * exists. Disconnect only closes the link and gives up the access claim; the controller stays for
 * another connection.
 */
#include "app/session/HostDriveSession.h"

#include "config/cache/ObjectIds.h"
#include "app/session/DWReporter.h"
#include "app/session/DWSDOErrorPolicy.h"
#include "channel/Channel.h"
#include "channel/EthernetChannel.h"
#include "channel/SerialChannel.h"
#include "channel/ICommInterface.h"
#include "comm/CommLogger.h"
#include "comm/IDriveConnector.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/IDriveReporter.h"
#include "config/cache/ConfigVersion.h"
#include "control/controller/DriveController.h"
#include "control/resources/ChannelResources.h"
#include "control/resources/HostResources.h"
#include "control/resources/InterruptedTests.h"
#include "storage/StorageAreaRegistry.h"

#include <ctime>
#include <filesystem>
#include <stdexcept>

namespace jov::setup::qor::drive {

namespace {

namespace fieldbus = motion::fieldbus;

// The control board's identification text (ControlBoardConfig, parameter 15).
using jov::motion::drive::config::kControlBoardConfig;
constexpr int kIdentificationParameter = 15;
// Drives from this protocol index on report the details of line errors.
constexpr int kLastIndexWithoutErrorDetail = 5;

// An unknown type gives an empty name, so descriptions and log names built from it start with the
// address part.
std::string ChannelTypeName(int type)
{
    switch (type) {
        case fieldbus::channel_type::Ethernet: return "Ethernet";
        case fieldbus::channel_type::RS232: return "RS232";
        case fieldbus::channel_type::RS485: return "RS485";
        case fieldbus::channel_type::USB: return "USB";
        default: return {};
    }
}

}  // namespace

HostDriveSession::HostDriveSession(SessionEnvironment environment) : environment_(std::move(environment))
{}

HostDriveSession::~HostDriveSession()
{
    // Teardown has to happen here: when the base destructor runs, this class's controller,
    // reporter and logger members are already destroyed.
    ReleaseDriveController();
}

motion::host::DriveController* HostDriveSession::GetDriveController()
{
    // This one test covers the reporter too, because the two are created and reset as a pair.
    if (controller_ == nullptr) {
        controller_ = std::make_unique<motion::host::DriveController>();
        // The lambda captures this session, so the reporter must not outlive it.
        reporter_ = std::make_unique<DWReporter>([this] { return ExistingDriveController(); }, environment_);
        reporter_->OpenLog(environment_.applicationLogPath);
        // The reporter tells the user and breaks an unsafe connection also without a log.
        controller_->SetReporter(reporter_.get());
    }
    return controller_.get();
}

void HostDriveSession::HoldReports()
{
    // Called for its side effect: it creates the reporter if there is none yet, which makes the
    // next line's dereference valid.
    GetDriveController();
    reporter_->HoldNotices();
}

std::vector<std::string> HostDriveSession::ReleaseReports(bool show)
{
    // Unlike HoldReports this creates nothing: with no reporter, no notices can have been held and
    // the list is empty.
    return reporter_ != nullptr ? reporter_->ReleaseNotices(show) : std::vector<std::string>{};
}

void HostDriveSession::ReleaseDriveController()
{
    // A repeated call ends here, so the destructor may follow an explicit release.
    if (controller_ == nullptr)
        return;
    // This must come before the controller is reset, since CloseCommLog reaches the links through
    // it and does nothing once it is gone.
    CloseCommLog();
    ReleaseErrorPolicy();
    ReleaseDriveObjects();
    // A controller made later may be given the same address: it never finds this drive's records.
    jov::persist::storagearea::StorageAreaRegistry::Remove(controller_.get());
    // The controller goes first because it was given a raw pointer to the reporter.
    controller_.reset();
    reporter_.reset();
}

bool HostDriveSession::Disconnect()
{
    if (controller_ != nullptr && controller_->IsConnected()) {
        if (motion::drive::IDriveConnector* connector = controller_->GetActiveConnector(kSessionLink))
            connector->Disconnect();
    }
    // The claim is given up even when no link was open, so that it cannot outlast the connection
    // it was taken for.
    ReleaseAccessClaim();
    return true;
}

bool HostDriveSession::ConnectDrive(fieldbus::Channel& channel, int node, std::string& error,
                                    const std::string& pluginFolder)
{
    // Emptied first so that the caller can tell the outcomes apart: false with an empty text means
    // the drive did not answer, false with a text gives the reason.
    error.clear();
    motion::host::DriveController* controller = GetDriveController();
    motion::drive::IDriveConnector& connector = *controller->GetConnector(kSessionLink);
    connector.SetChannel(&channel);
    if (!connector.PrepareLink(pluginFolder)) {
        motion::host::ChannelResources* link = controller->GetHostResources().GetLink(kSessionLink);
        error = "Could not load the channel plug-in: " + (link != nullptr ? link->GetLoadError() : std::string());
        return false;
    }
    connector.SetNodeAddress(node);
    try {
        // A drive that does not answer has no reason to give: the caller says it could not connect.
        if (!connector.Connect())
            return false;
    } catch (const std::exception& failure) {
        error = failure.what();
        return false;
    }
    // The records of storage area 0 are those of the drive now connected, read from it when first
    // asked for: never those of a drive this controller was connected to before.
    jov::persist::storagearea::StorageAreaRegistry::Remove(controller);
    // Tuning results describe the plant of the drive they were measured on; this one may be
    // another drive or carry another motor.
    ClearAutoTuneResults();
    // The log can be opened only after Connect, as openCommLog returns early without a connection.
    // Ending interrupted tests comes last, so that its traffic runs with the log, if one opened,
    // and the new policy in place.
    openCommLog();
    InstallErrorPolicy();
    EndInterruptedTests();
    return true;
}

void HostDriveSession::EndInterruptedTests()
{
    motion::host::DriveController* controller = GetDriveController();
    motion::host::ChannelResources* link = controller->GetHostResources().GetLink(kSessionLink);
    if (link == nullptr)
        return;
    for (const auto& outcome : motion::host::interrupted_tests::EndFor(*link)) {
        // An empty failure text is the mark of success; it selects both the wording and the
        // severity below.
        const bool ended = outcome.failure.empty();
        const std::string text =
            ended ? "The drive was still in " + outcome.what +
                        " it was running when it stopped answering: the test is ended, the bridge disabled and "
                        "the drive's own gains and mode are restored."
                  : "The drive may still be in " + outcome.what +
                        " it was running when it stopped answering, and ending it failed: " + outcome.failure +
                        "\nDisable the drive before you go on.";
        // A failure is told to the user as well as logged.
        if (motion::drive::IDriveReporter* reporter = controller->GetReporter())
            reporter->Report("Session", text,
                             ended ? motion::drive::IDriveReporter::kInfo : motion::drive::IDriveReporter::kWarn);
    }
}

std::string HostDriveSession::DescribeConnection()
{
    // Uses the existing controller only, so that asking for a description never creates one.
    // Without an active connector or a channel the result is empty.
    motion::drive::IDriveConnector* connector =
        controller_ != nullptr ? controller_->GetActiveConnector(kSessionLink) : nullptr;
    const fieldbus::Channel* channel = connector != nullptr ? connector->GetChannel() : nullptr;
    if (channel == nullptr)
        return {};
    std::string text = ChannelTypeName(channel->GetType());
    if (const auto* ethernet = dynamic_cast<const fieldbus::EthernetChannel*>(channel)) {
        const std::uint32_t address = ethernet->GetAddress();
        // The address is one 32-bit number with the first octet in the highest byte: 0xC0A8010A is
        // written as 192.168.1.10.
        text += " " + std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
                std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF) + " port " +
                std::to_string(ethernet->GetPort());
    } else if (const auto* serial = dynamic_cast<const fieldbus::SerialChannel*>(channel)) {
        text += " " + serial->GetPortName() + " at " + std::to_string(serial->GetBaudRate()) + " baud, drive address " +
                std::to_string(connector->GetNodeAddress());
    } else {
        std::string address;
        channel->GetAddressText(address);
        text += " " + address;
    }
    // The controller needs no null check here, since a channel was found through it above.
    if (const auto* version = controller_->GetHostResources().GetConfigVersion())
        text += ", firmware " + version->GetProtocol().name;
    return text;
}

void HostDriveSession::enableSDOErrorPolicy(bool on)
{
    // Before the first connect there is no policy and the request is dropped, not remembered for
    // the policy installed later.
    if (errorPolicy_ != nullptr)
        errorPolicy_->SetEnabled(on);
}

bool HostDriveSession::IsSDOErrorPolicyEnabled() const
{
    return errorPolicy_ != nullptr && errorPolicy_->IsEnabled();
}

void HostDriveSession::AnswerRefusedWrites(bool answer)
{
    if (errorPolicy_ != nullptr)
        errorPolicy_->AnswerRefusals(answer);
}

std::vector<std::string> HostDriveSession::TakeRefusedWrites()
{
    return errorPolicy_ != nullptr ? errorPolicy_->TakeRefusals() : std::vector<std::string>{};
}

std::string HostDriveSession::CommLogFileName(const fieldbus::Channel& channel, const std::string& driveText)
{
    // The parts are joined with no separator but the underscore: on an Ethernet channel with
    // address text X and drive text A1, the text passed on is EthernetX_A1.
    std::string address;
    channel.GetAddressText(address);
    return fieldbus::CommLogger::FileNameFor(ChannelTypeName(channel.GetType()) + address + "_" + driveText);
}

void HostDriveSession::KeepEarlierCommLogs(const std::filesystem::path& path)
{
    // The log of a session that went wrong is what the next one is connected to find out about:
    // the earlier sessions' logs of the link stay, ".1" the one before, up to kKeptCommLogs.
    std::error_code ignored;
    // The number is appended to the whole file name, extension included: a.log becomes a.log.1.
    const auto numbered = [&path](int number) {
        return std::filesystem::path(path.string() + "." + std::to_string(number));
    };
    std::filesystem::remove(numbered(kKeptCommLogs), ignored);
    // Runs from the highest number down so that each target name is free before it is used. With
    // three logs kept, .3 is removed, .2 becomes .3, .1 becomes .2, and then the latest log
    // becomes .1. Counting upwards would overwrite .2 with .1. Errors are ignored, so a failed
    // rename does not stop the new log from being opened.
    for (int number = kKeptCommLogs - 1; number >= 1; --number) {
        if (std::filesystem::exists(numbered(number), ignored))
            std::filesystem::rename(numbered(number), numbered(number + 1), ignored);
    }
    if (std::filesystem::exists(path, ignored))
        std::filesystem::rename(path, numbered(1), ignored);
}

void HostDriveSession::openCommLog()
{
    // A call while a log is already open changes nothing.
    if (commLogger_ != nullptr || controller_ == nullptr || !controller_->IsConnected())
        return;
    motion::host::HostResources& resources = controller_->GetHostResources();
    motion::host::ChannelResources* link = resources.GetLink(resources.SelectLink(kSessionLink));
    if (link == nullptr || link->GetChannelDescription() == nullptr)
        return;

    std::string driveText;
    motion::drive::config::CacheEditor* editor = resources.GetCacheEditor();
    if (editor != nullptr &&
        resources.GetConfigVersion()->FindParameter(kControlBoardConfig, kIdentificationParameter)) {
        motion::host::comm::ObjectRequester requester = link->CreateRequester();
        // The value is taken from the cache only after the transfer has succeeded. A failed read,
        // or a configuration version without this parameter, leaves the text empty and the log is
        // still opened.
        if (requester.TransferParameter(kControlBoardConfig, kIdentificationParameter, true, true))
            editor->getValue<std::string>(kControlBoardConfig, kIdentificationParameter, driveText);
    }

    const std::string name = CommLogFileName(*link->GetChannelDescription(), driveText);
    // The log goes to the program's log folder only, never to whatever the working folder is.
    if (environment_.commLogFolder.empty())
        return;
    std::error_code failed;
    std::filesystem::create_directories(environment_.commLogFolder, failed);
    // The folder itself is tested, not the result of create_directories, which is also false when
    // the folder already existed.
    if (!std::filesystem::is_directory(environment_.commLogFolder, failed))
        return;
    const std::filesystem::path path = std::filesystem::path(environment_.commLogFolder) / name;
    KeepEarlierCommLogs(path);
    // Held locally until every step has succeeded: an early return closes the file and leaves the
    // member null, so that a later call can try again.
    auto logger = std::make_unique<fieldbus::CommLogger>();
    if (!logger->Open(path.string()))
        return;
    fieldbus::ICommInterface* instance = link->GetChannel();
    if (instance == nullptr)
        return;
    // The lines are stamped with the milliseconds since the log opened: the first says when that was.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char opened[64];
    std::strftime(opened, sizeof opened, "%Y-%m-%d %H:%M:%S %z", &local);
    logger->LogMessage(std::string("Log opened ") + opened + ": times are milliseconds since.");
    commLogger_ = std::move(logger);
    commLogPath_ = path.string();
    // The interface gets a raw pointer, so the logger has to live until CloseCommLog detaches it.
    // The flag is false for protocol index 5 and true for 6.
    instance->SetLogger(commLogger_.get(), resources.GetProtocolIndex() > kLastIndexWithoutErrorDetail);
}

void HostDriveSession::CloseCommLog()
{
    if (commLogger_ == nullptr || controller_ == nullptr)
        return;
    bool held = false;
    motion::host::HostResources& resources = controller_->GetHostResources();
    // Both links are searched, because the log was attached to whichever one SelectLink chose.
    for (int index : {0, 1}) {
        motion::host::ChannelResources* link = resources.GetLink(index);
        fieldbus::ICommInterface* instance = link != nullptr ? link->GetChannel() : nullptr;
        // Only this session's logger is detached; another one set on the interface is left alone.
        if (instance != nullptr && instance->GetLogger() == commLogger_.get()) {
            instance->SetLogger(nullptr, false);
            held = true;
        }
    }
    // The logger is destroyed after the detaching above, so that the interface is not left
    // pointing at a dead object.
    if (held) {
        commLogger_.reset();
        commLogPath_.clear();
    }
}

void HostDriveSession::InstallErrorPolicy()
{
    GetDriveController();
    auto policy = std::make_unique<DWSDOErrorPolicy>([this] { return ExistingDriveController(); }, environment_);
    // The raw pointer is taken before the move, since ownership passes to the link in the next
    // line. It is valid only as long as the link keeps this policy. Each connect installs a new
    // object, so settings made on an earlier policy do not carry over.
    errorPolicy_ = policy.get();
    controller_->GetHostResources().GetLink(kSessionLink)->SetErrorPolicy(std::move(policy));
}

}  // namespace jov::setup::qor::drive
