#include "app/frame/CSystemBrowser.h"

#include "app/AppIcons.h"

#include "app/session/DriveSession.h"
#include "app/session/HostDriveSession.h"
#include "transfer/ITransferSubscriber.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"
#include "control/commanders/MotionEngineCommander.h"
#include "control/commanders/PhaseDetectCommander.h"
#include "control/modes/ModeControllers.h"
#include "control/resources/ChannelResources.h"
#include "control/resources/HostResources.h"
#include "framework/CallQueue.h"
#include "framework/ControlId.h"
#include "model/DriveModel.h"
#include "programs/MotionCache.h"
#include "programs/Moves.h"

#include <QApplication>
#include <QPointer>
#include <QStyle>

#include <map>
#include <vector>

namespace jov::setup::qor {

using jov::mfcext::mvc::CWorkspaceObject;
namespace model = jov::motion::drive::model;
namespace programs = jov::motion::drive::programs;

namespace {

constexpr int kVelocityFeedbackSource = 4;
constexpr int kCommutationSource = 6;
constexpr int kEncoderOutputKind = 9;
constexpr int kLimitSwitchFeature = 13;
constexpr int kFirstIndex = 3440;
constexpr int kLastIndex = 3455;
constexpr int kFirstSequence = 1520;
constexpr int kLastSequence = 1535;

bool ContainsDefault(const std::string& text)
{
    return text.find("Default") != std::string::npos;
}

QString Trimmed(const std::string& text)
{
    return QString::fromStdString(text).trimmed();
}

}  // namespace

ProgramNames ProgramNames::From(programs::MotionCache& cache)
{
    // The index table holds index n as the move of its step n; the program's steps are the sequences.
    ProgramNames names;
    const programs::MotionSequence* table = cache.GetSequence(0);
    const programs::MotionSequence* program = cache.GetSequence(1);
    for (unsigned n = 0; n < names.indexes.size(); ++n) {
        if (const programs::SequenceStep* entry = table->FindStep(n); entry != nullptr) {
            if (const programs::index::Index* index = entry->LeadingIndex())
                names.indexes[n] = index->Name();
        }
        if (const programs::SequenceStep* sequence = program->FindStep(n); sequence != nullptr)
            names.sequences[n] = programs::SequenceDisplayName(*sequence);
    }
    return names;
}

BrowserFacts BrowserFacts::From(const model::DriveModel& model0, const model::DriveModel& model1, int protocolIndex,
                                int activeLoopMode)
{
    BrowserFacts facts;
    facts.driveName = model0.GetApplication().userParameters.driveName;
    const auto& motor = model0.GetElectrical().GetMotor();
    facts.motorManufacturer = motor.manufacturer;
    facts.motorModel = motor.model;
    const auto& configuration = model1.GetControl().driveConfiguration;
    facts.dualConfiguration = configuration.GetFlag(0) != 0;
    facts.secondGainSet = configuration.GetFlag(1) != 0;
    facts.velocityFeedbackKind = configuration.GetControlSource(kVelocityFeedbackSource).GetKind();
    const auto& signals = model0.GetDigital().GetSignalSet();
    for (int kind = 0; kind < 4; ++kind) {
        facts.signalCounts[std::size_t(kind)] = signals.GetSignalCount(kind);
    }
    facts.encoderOutput = signals.FindSignal(kEncoderOutputKind, 0) != nullptr;
    facts.disabledFeatures = model0.GetDigital().GetFunctionality().GetDisabledMask();
    facts.networkType = model0.GetProtocol().network.GetType();
    const auto& motor1 = model1.GetElectrical().GetMotor();
    // Auto-tune runs on every motor with permanent-magnet dynamics (brushed, voice coil, brushless,
    // linear brushless) of a drive whose scope records at the rates the tuning needs. The motor type
    // does not take part: the motor form stores a voice coil as a brushed motor with the linear flag,
    // so a test of the voice-coil type would never hold.
    facts.autoTuneAvailable =
        motor1.GetDynamics().GetKind() == model::electrical::MotorDynamics::kMagnet && protocolIndex > 17;
    const int dynamics = motor.GetDynamics().GetKind();
    const int commutation = configuration.GetControlSource(kCommutationSource).GetKind();
    facts.commutationRule =
        (dynamics == 0 || dynamics == 2) && motor.GetMotorType() != 0 && commutation != 0 && commutation != 1;
    facts.activeLoopMode = activeLoopMode;
    return facts;
}

bool CSystemBrowserNavTree::ShouldShow(CWorkspaceObject& record, const BrowserFacts& facts)
{
    const int command = record.command;
    const bool underMotor = record.parent != nullptr && record.parent->command == 32985;
    const int mode = facts.activeLoopMode;
    const bool a = facts.autoTuneAvailable;
    switch (command) {
        case 32982: {
            const QString name = Trimmed(facts.driveName);
            record.name = name.isEmpty() || ContainsDefault(facts.driveName) ? QStringLiteral("Drive") : name;
            return true;
        }
        case 32985: {
            const QString maker = Trimmed(facts.motorManufacturer);
            QString name =
                maker.isEmpty() || ContainsDefault(facts.motorManufacturer) ? QStringLiteral("Motor") : maker;
            const QString modelText = Trimmed(facts.motorModel);
            if (!modelText.isEmpty() && !ContainsDefault(facts.motorModel)) {
                name += QStringLiteral(" - ") + modelText;
            }
            record.name = name;
            return true;
        }
        case 32907:
        case 32918: return facts.dualConfiguration;
        case 32909: return facts.secondGainSet;
        case 32914: return facts.velocityFeedbackKind == 2 || facts.velocityFeedbackKind == 4;
        case 3373: return facts.encoderOutput;
        case 1516:
        case 1517:
        case 1518:
        case 1519: return facts.signalCounts[std::size_t(command - 1516)] > 0;
        case 1536: return (facts.disabledFeatures & (1u << kLimitSwitchFeature)) == 0;
        case 32877: return facts.networkType != 15;
        case 32883:
        case 32884: {
            const int type = facts.networkType;
            return type == 2 || type == 3 || type == 5 || type == 16;
        }
        case 32885: return facts.networkType == 2;
        case 1775: return facts.phaseDetectionNeeded;
        case 4286:
        case 1388: return a;
        case 1391: return a && facts.currentLoopChoice;
        case 1394: return a && facts.velocityLoopChoice && (mode == 2 || mode == 4);
        case 377: return a && facts.velocityLoopChoice && mode == 4;
        case 375: return a && mode == 3;
        case 1752: return (underMotor ? !a : a && facts.autoCommutateChoice) && facts.commutationRule;
        case 1438:
        case 1436:
        case 32973: return facts.motionEngineCanRun;
        case 3380: return facts.motionEngineCanRun && facts.sequenceFlag;
        default: break;
    }
    if (command >= kFirstIndex && command <= kLastIndex) {
        const int n = command - kFirstIndex;
        const std::string& stored = facts.programNames.indexes[std::size_t(n)];
        record.name = stored.empty() ? QStringLiteral("Index %1").arg(n) : QString::fromStdString(stored);
        return facts.motionEngineCanRun;
    }
    if (command >= kFirstSequence && command <= kLastSequence) {
        const int n = command - kFirstSequence;
        const std::string& shown = facts.programNames.sequences[std::size_t(n)];
        record.name = shown.empty() ? QStringLiteral("Sequence %1").arg(n) : QString::fromStdString(shown);
        return facts.motionEngineCanRun && facts.sequenceFlag;
    }
    return true;
}

CSystemBrowserNavTree::CSystemBrowserNavTree(QWidget* parent) : CConfigurationTree(parent)
{
    AddRecords();
}

const std::array<int, 9> CSystemBrowserNavTree::kWatchedGroups = {18, 15, 10, 23, 30, 31, 51, 11, 12};

void CSystemBrowserNavTree::OnGroupChanged(int group)
{
    static const std::map<int, std::vector<int>> kCommandsOfGroup = {
        {15, {1775}},
        {23, {1775}},
        {34, {1775}},
        {18, {32914, 32907, 32909, 32918, 1394, 375, 377}},
        {30, {1752, 32985, 4286}},
        {31, {32883, 32884, 32885}},
        {51, {32982}},
        // The signal set and the functionality decide whether the motion engine may start; its
        // heading stands for its pages, a change of it rebuilds them.
        {11, {1438, 3380}},
        {12, {1438, 3380}},
    };
    const auto found = kCommandsOfGroup.find(group);
    if (found == kCommandsOfGroup.end()) {
        return;
    }
    facts_ = ReadFacts();
    for (int command : found->second) {
        UpdateObject(command);
    }
}

BrowserFacts CSystemBrowserNavTree::ReadFacts() const
{
    BrowserFacts facts = source_ ? source_() : BrowserFacts{};
    facts.programNames = facts_.programNames;  // read apart: RefreshProgramNames
    facts.currentLoopChoice = currentLoopChoice_;
    facts.autoCommutateChoice = autoCommutateChoice_;
    facts.velocityLoopChoice = velocityLoopChoice_;
    return facts;
}

void CSystemBrowserNavTree::OnAutoTuneItem(int command, bool show)
{
    constexpr int kMotorParameters = 4134;
    switch (command) {
        case kMotorParameters: FindAndSelect(QStringLiteral("Parameters")); return;
        case 1391: currentLoopChoice_ = show; break;
        case 1752: autoCommutateChoice_ = show; break;
        case 1394: velocityLoopChoice_ = show; break;
        default: return;
    }
    // The page appears or goes at once, so that it can be chosen before anything else changes.
    Rebuild();
}

bool CSystemBrowserNavTree::FetchProgramNames()
{
    // The engine's pages are hidden while it cannot run: the drive is not asked for their names,
    // and another drive's names are not kept for them.
    if (!facts_.motionEngineCanRun || !namesSource_) {
        facts_.programNames = {};
        return false;
    }
    facts_.programNames = namesSource_();
    return true;
}

void CSystemBrowserNavTree::RefreshProgramNames()
{
    if (!FetchProgramNames())
        return;
    for (int command = kFirstIndex; command <= kLastIndex; ++command)
        UpdateObject(command);
    for (int command = kFirstSequence; command <= kLastSequence; ++command)
        UpdateObject(command);
}

void CSystemBrowserNavTree::OnMoveChanged(const programs::index::Move* move)
{
    constexpr int kIndexMove = 1;
    if (move != nullptr &&
        (move->MoveType() != kIndexMove || move->Number() < 0 || move->Number() > kLastIndex - kFirstIndex))
        return;
    if (!FetchProgramNames())
        return;
    if (move != nullptr) {
        UpdateObject(kFirstIndex + move->Number());
        return;
    }
    for (int command = kFirstSequence; command <= kLastSequence; ++command)
        UpdateObject(command);
}

void CSystemBrowserNavTree::Rebuild()
{
    facts_ = ReadFacts();
    CConfigurationTree::Rebuild();
}

QIcon CSystemBrowserNavTree::ImageIcon(int image) const
{
    // Groups get a folder, pages a document; the drive and motor their own.
    switch (image) {
        case 0: return StandardIcon(QStyle::SP_ComputerIcon);
        case 7: return StandardIcon(QStyle::SP_DriveHDIcon);
        case 14:
        case 21:
        case 28:
        case 31:
        case 36:
        case 40:
        case 44:
        case 47:
        case 49:
        case 50: return StandardIcon(QStyle::SP_DirIcon);
        default: return StandardIcon(QStyle::SP_FileIcon);
    }
}

void CSystemBrowserNavTree::AddRecords()
{
    const auto add = [this](const char* text, CWorkspaceObject* parent, int image, int command) {
        return AddWorkspaceObject(QString::fromLatin1(text), parent, nullptr, image, command);
    };
    CWorkspaceObject* drive = add("Drive", nullptr, 0, 32982);
    add("Settings", drive, 1, 32807);
    add("Configuration 0", drive, 2, 32906);
    add("Configuration 1", drive, 3, 32907);
    add("Loop Feedback", drive, 4, 1828);
    add("Encoder Output", drive, 5, 3373);
    add("Power-up", drive, 6, 1515);
    CWorkspaceObject* motor = add("Motor", nullptr, 7, 32985);
    add("Parameters", motor, 8, 1073);
    add("AutoComm", motor, 10, 1752);
    add("Phase Detect", motor, 13, 1775);
    CWorkspaceObject* io = add("Inputs / Outputs", nullptr, 14, -1);
    add("Analog Inputs", io, 15, 1516);
    add("Analog Outputs", io, 16, 1517);
    add("Digital Inputs", io, 17, 1518);
    add("Digital Outputs", io, 18, 1519);
    add("Programmable Limit Switch", io, 19, 1536);
    CWorkspaceObject* limits = add("Limits", nullptr, 21, -1);
    add("Current", limits, 22, 1510);
    add("Velocity", limits, 23, 1511);
    add("Position", limits, 24, 1512);
    add("Stop", limits, 25, 1514);
    add("Voltage", limits, 26, 1509);
    add("Temperature", limits, 27, 1513);
    CWorkspaceObject* events = add("Events", nullptr, 28, -1);
    add("Basic", events, 29, 1220);
    add("Advanced", events, 30, 1016);
    CWorkspaceObject* network = add("Network", nullptr, 31, -1);
    add("Settings", network, 32, 32877);
    add("RPDO", network, 33, 32883);
    add("TPDO", network, 34, 32884);
    add("Events", network, 35, 32885);
    CWorkspaceObject* tuning = add("Tuning", nullptr, 36, -1);
    CWorkspaceObject* autoTuning = add("Auto-Tuning", tuning, 36, 4286);
    add("Limits and Setup", autoTuning, 36, 1388);
    add("Current Loop", autoTuning, 36, 1391);
    add("AutoComm", autoTuning, 10, 1752);
    add("Velocity Loop", autoTuning, 36, 1394);
    add("Position Loop", autoTuning, 36, 377);
    add("Position Loop", autoTuning, 36, 375);
    add("Current Loop Gains", tuning, 37, 1054);
    add("Gain Set 0 (P,V)", tuning, 38, 32908);
    add("Gain Set 1 (P,V)", tuning, 39, 32909);
    CWorkspaceObject* filters = add("Filters", tuning, 40, -1);
    add("Velocity Feedback", filters, 41, 32914);
    add("Biquad 0", filters, 41, 32917);
    add("Biquad 1", filters, 41, 32918);
    add("Advanced Settings", tuning, 42, 32910);
    CWorkspaceObject* base = add("Base Motion", nullptr, 44, -1);
    add("Home", base, 45, 3372);
    add("Jog", base, 46, 3386);
    CWorkspaceObject* engine = add("Motion Engine", nullptr, 47, 1438);
    add("Settings", engine, 48, 32973);
    CWorkspaceObject* indexes = add("Indexes", engine, 49, 1436);
    for (int i = 0; i < 16; ++i) {
        AddWorkspaceObject(QStringLiteral("Index %1").arg(i), indexes, nullptr, 49, kFirstIndex + i);
    }
    CWorkspaceObject* sequences = add("Sequences", engine, 50, 3380);
    for (int i = 0; i < 16; ++i) {
        AddWorkspaceObject(QStringLiteral("Sequence %1").arg(i), sequences, nullptr, 50, kFirstSequence + i);
    }
}

CSystemBrowser::CSystemBrowser(QWidget* parent)
    : QDockWidget(tr("System Browser"), parent), tree_(new CSystemBrowserNavTree)
{
    jov::mfcext::mvc::SetControlId(tree_, kTreeId);
    tree_->setWindowTitle(tr("System Browser"));
    tree_->setObjectName(QStringLiteral("SystemBrowserTree"));
    setWidget(tree_);
    // An item is chosen by a click or by activating it with the keyboard. A heading opens nothing:
    // a click on it opens or closes its group instead, so that the click is seen to do something.
    const auto choose = [this](QTreeWidgetItem* item, bool clicked) {
        if (item->childCount() > 0) {
            if (clicked) {
                item->setExpanded(!item->isExpanded());
            }
            return;
        }
        if (const CWorkspaceObject* record = jov::mfcext::mvc::CNavTree::RecordOf(item); record != nullptr) {
            if (record->command > 0) {
                // A double-click clicks the item and then activates it: its command is sent once.
                if (record->command == lastChosen_ && sinceChosen_.isValid() &&
                    sinceChosen_.elapsed() <= QApplication::doubleClickInterval())
                    return;
                lastChosen_ = record->command;
                sinceChosen_.restart();
                Q_EMIT CommandChosen(record->command);
            } else {
                Q_EMIT EmptyHeadingChosen(record->name);
            }
        }
    };
    connect(tree_, &QTreeWidget::itemClicked, this, [choose](QTreeWidgetItem* item, int) { choose(item, true); });
    connect(tree_, &QTreeWidget::itemActivated, this, [choose](QTreeWidgetItem* item, int) { choose(item, false); });
}

// Hears of the drive's parameter groups from its transfer set. The set calls on the thread that
// moved the group, with its lock held: the tree is updated later, on the user-interface thread.
class CSystemBrowser::ProjectSubscriber : public jov::motion::drive::transfer::ITransferSubscriber {
public:
    explicit ProjectSubscriber(CSystemBrowserNavTree& tree) : tree_(&tree) {}

    bool OnTransferChanged(int) override { return true; }
    bool OnTransferredToCache(int group) override { return Post(group); }
    bool OnTransferredFromCache(int group) override { return Post(group); }

private:
    bool Post(int group)
    {
        calls_.Post([this, group] {
            if (tree_) {
                tree_->OnGroupChanged(group);
            }
        });
        return true;
    }

    // Read on the user-interface thread only.
    QPointer<CSystemBrowserNavTree> tree_;
    jov::mfcext::mvc::CallQueue calls_;
};

// The program releases every transfer set before its main window goes, so no set keeps the
// subscriber after this.
CSystemBrowser::~CSystemBrowser() = default;

void CSystemBrowser::WatchSession(jov::mfcext::mvc::DriveSession* session)
{
    // A session that is gone may have taken its transfer set along: it is not asked again.
    watched_ = session;
    if (session == nullptr) {
        return;
    }
    if (subscriber_ == nullptr) {
        subscriber_ = std::make_unique<ProjectSubscriber>(*tree_);
    }
    if (auto* transfers = session->GetTransferSet()) {
        transfers->Subscribe(subscriber_.get(), CSystemBrowserNavTree::kWatchedGroups);
    }
    watchedSetCount_ = session->GetTransferSetCount();
}

void CSystemBrowser::FollowTransferSet(jov::mfcext::mvc::DriveSession* session)
{
    if (session != watched_) {
        WatchSession(session);
        return;
    }
    // Asking for the set builds the one that replaces a released set.
    if (session != nullptr && session->GetTransferSet() != nullptr &&
        session->GetTransferSetCount() != watchedSetCount_) {
        WatchSession(session);
    }
}

BrowserFacts ReadBrowserFacts(jov::mfcext::mvc::DriveSession* session)
{
    if (session == nullptr) {
        return {};
    }
    // The motion engine's group holds the engine's version, which tells whether it runs sequences.
    auto* transfers = session->GetTransferSet();
    if (transfers != nullptr) {
        transfers->EnsureTransfer(jov::motion::drive::transfer::kMotionEngineGroup);
        transfers->TransferFromCache(jov::motion::drive::transfer::kMotionEngineGroup, 0);
    }
    auto model0 = session->GetDriveModel0();
    auto model1 = session->GetDriveModel1();
    auto* resources = session->GetHostResources();
    if (model0 == nullptr || model1 == nullptr || resources == nullptr) {
        return {};
    }
    const int protocol = resources->GetProtocolIndex();
    // The mode of the active configuration as the cache last read it; configuration 0's when not
    // known.
    // The operating mode of the active configuration: read from the drive while it is connected
    // (none when it cannot be read), configuration 0's otherwise.
    const auto& configuration = model0->GetControl().driveConfiguration;
    int active = 0;
    if (session->IsConnected()) {
        active = 2;
        auto* link = session->GetLink(drive::HostDriveSession::kSessionLink);
        jov::motion::host::ModeConfiguration reported;
        int supervisor = 0;
        std::uint16_t status = 0;
        if (link != nullptr && link->GetModeController().ReadSupervisorStatus(reported, supervisor, status)) {
            active = reported.f0;
        }
    }
    const int mode = active == 0 || active == 1 ? configuration.GetConfiguration(active).GetMode() : 0;
    BrowserFacts facts = BrowserFacts::From(*model0, *model1, protocol, mode);
    // The engine's version: field 0 (low byte) the index table's, field 1 the sequence program's; an
    // engine without a sequence version runs indexes only.
    facts.sequenceFlag = transfers != nullptr && transfers->CopyEngineState(0).versionMinor != 0;
    if (auto* engine = session->GetMotionEngineCommander()) {
        facts.motionEngineCanRun = engine->CanRun();
    }
    // "Phase Detect" is offered where the drive cannot tell the motor's electrical angle itself.
    if (auto* drive = session->GetDriveController()) {
        jov::motion::host::control::PhaseDetectCommander phaseDetect(drive);
        facts.phaseDetectionNeeded = phaseDetect.UpdateNeed();
    }
    return facts;
}

ProgramNames ReadProgramNames(jov::mfcext::mvc::DriveSession* session)
{
    programs::MotionCache* cache = session != nullptr ? session->GetMotionCache() : nullptr;
    return cache != nullptr ? ProgramNames::From(*cache) : ProgramNames{};
}

}  // namespace jov::setup::qor
