/*
 * Builds the one-line strip that shows either a plain invitation or a rich-text summary of how the
 * drive is commanded. Refresh is the entry: it takes a supervisor reading, lets StatusLine turn
 * that reading and the drive model into HTML, and falls back to the invitation when the line comes
 * back empty. StatusLine starts from the stored configuration 0 and overrides it with what the
 * drive reports. Source names come from callbacks held in one process-wide object, so
 * SetSourceNames has to run before the first refresh for them to appear.
 */
#include "app/CaptionBar.h"

#include "app/AppIcons.h"
#include "app/frame/DriveCommands.h"

#include "app/session/DriveSession.h"
#include "app/session/HostDriveSession.h"
#include "control/modes/ModeControllers.h"
#include "control/resources/ChannelResources.h"
#include "framework/ControlId.h"
#include "model/DriveModel.h"
#include "transfer/TransferSet.h"
#include "model/control/DriveLevelSources.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

#include <iterator>

namespace jov::setup::qor {

CaptionBar::CaptionBar(QWidget* parent) : QFrame(parent), text_(new QLabel)
{
    jov::mfcext::mvc::SetControlId(this, IdCaptionBar);
    // The layout is installed on this widget first, so both labels, created without a parent,
    // become its children when added and are deleted with it.
    setObjectName(QStringLiteral("CaptionBar"));
    setFrameShape(QFrame::StyledPanel);
    // The shade is a role of the palette, not a copied colour: a theme that changes the palette
    // changes the background and the text together.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::AlternateBase);
    auto* icon = new QLabel;
    const int size = style()->pixelMetric(QStyle::PM_SmallIconSize);
    icon->setPixmap(StandardIcon(QStyle::SP_MessageBoxInformation).pixmap(size, size));
    text_->setWordWrap(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(icon);
    layout->addWidget(text_, 1);
}

// Plain format has to be set again each time, because Refresh leaves the label in rich text and a
// message containing "<" would then be read as markup.
void CaptionBar::SetMessage(const QString& text)
{
    text_->setTextFormat(Qt::PlainText);
    text_->setText(text);
}

namespace {

// One instance shared by every bar and by the static StatusLine; it is built on first use, with
// both callbacks empty until SetSourceNames fills them.
CaptionBar::SourceNames& Names()
{
    static CaptionBar::SourceNames names;
    return names;
}

constexpr int kEncoderKind = 4;
constexpr int kEncoderFollowingKind = 14;
constexpr int kBaseMotionKind = 11;
using jov::motion::drive::transfer::kControlBoardFirmwareGroup;
using jov::motion::drive::transfer::kDriveConfigurationGroup;

QString LoopName(int mode)
{
    // A mode outside 1 to 4 gives an empty name, so the Loops field stays blank rather than
    // showing a number.
    switch (mode) {
        case 1: return QStringLiteral("Current");
        case 2: return QStringLiteral("Velocity");
        case 3: return QStringLiteral("Position around Current");
        case 4: return QStringLiteral("Position around Velocity");
        default: return QString();
    }
}

// The command source code with which the drive runs the test signal of the waveform generator.
constexpr int kTestSignalCode = 1;

// The command source the drive reports (bits 8 to 12 of its mode-state word) as a source kind;
// 0 means the drive runs the configured source.
int SourceKindOfSupervisorCode(int code)
{
    // Indexed by the code: 5 gives kind 10 and 7 gives kind 11, while 0, 4 and any code outside
    // the table, such as 12, give 0. The order of the entries is therefore the mapping itself.
    constexpr int kKinds[] = {0, 16, 14, 15, 0, 10, 8, 11, 13, 12};
    return code >= 0 && code < static_cast<int>(std::size(kKinds)) ? kKinds[code] : 0;
}

// Falls back to "Source" and the kind number when no callback is installed or it returns an empty
// text, so the field is never blank.
QString SourceName(const jov::motion::drive::model::control::ControlSource& source, int slot)
{
    std::string text;
    if (Names().source) {
        text = Names().source(source, slot);
    }
    return text.empty() ? QObject::tr("Source %1").arg(source.GetKind()) : QString::fromStdString(text);
}

// Only an encoder source is offered to the feedback-device callback; another kind, or an empty
// answer, goes through SourceName.
QString FeedbackName(const jov::motion::drive::model::DriveModel& model, int slot)
{
    const auto& source = model.GetControl().driveConfiguration.GetControlSource(slot);
    if (source.GetKind() == kEncoderKind && Names().feedbackDevice) {
        const std::string text = Names().feedbackDevice(model, source, slot);
        if (!text.empty()) {
            return QString::fromStdString(text);
        }
    }
    return SourceName(source, slot);
}

}  // namespace

// Replaces both callbacks together. Bars already on screen keep their text until their next
// Refresh.
void CaptionBar::SetSourceNames(SourceNames names)
{
    Names() = std::move(names);
}

QString CaptionBar::StatusLine(jov::mfcext::mvc::DriveSession& session)
{
    return StatusLine(session, drive_commands::ReadSupervisor(session));
}

// Returns an empty string only when the session has no drive model, and Refresh relies on that to
// choose the invitation.
QString CaptionBar::StatusLine(jov::mfcext::mvc::DriveSession& session,
                               const drive_commands::SupervisorReading& supervisor)
{
    namespace model = jov::motion::drive::model;
    auto model0 = session.GetDriveModel0();
    if (model0 == nullptr) {
        return QString();
    }
    const bool hasEditor = session.GetCacheEditor() != nullptr;
    if (hasEditor) {
        // Done before anything is read from the configuration below, since the names and the
        // stored modes come from it. A session without a cache editor shows the model as it
        // stands.
        if (auto* transfers = session.GetTransferSet()) {
            transfers->EnsureTransfer(kDriveConfigurationGroup);
            transfers->EnsureTransfer(kControlBoardFirmwareGroup);
        }
    }
    const auto& configuration = model0->GetControl().driveConfiguration;
    const QString positionFeedback = FeedbackName(*model0, model::kPositionFeedbackSource);
    const QString velocityFeedback = FeedbackName(*model0, model::kVelocityFeedbackSource);

    // The active configuration as the drive reports it; configuration 0 as stored otherwise.
    const model::CommandConfiguration& stored0 = configuration.GetConfiguration(0);
    // These defaults stand when there is no link or the reading is incomplete.
    int mode = stored0.GetMode();
    model::control::ControlSource command = stored0.GetSource(model::kCommandSource);
    bool encoderFollowing = stored0.HasFeatureBit(1);
    int gainSet = -1;
    bool testSignal = false;
    auto* link = session.IsConnected() ? session.GetLink(drive::HostDriveSession::kSessionLink) : nullptr;
    if (link != nullptr) {
        const jov::motion::host::ModeConfiguration& reported = supervisor.configuration;
        const std::uint16_t gains = supervisor.gains;
        // All parts of the reading must be there, and the configuration index must be 0 or 1
        // before it is used for the lookup; otherwise nothing reported is mixed in and the stored
        // values stay.
        if (supervisor.read && (reported.f0 == 0 || reported.f0 == 1) && supervisor.gainsRead) {
            const model::CommandConfiguration& stored = configuration.GetConfiguration(reported.f0);
            // Field 1 of the mode state is the operating mode; 0 leaves the configured one.
            mode = reported.f1 != 0 ? reported.f1 : stored.GetMode();
            // Any nonzero gains word counts as set 1.
            gainSet = gains != 0 ? 1 : 0;
            encoderFollowing = stored.HasFeatureBit(1);
            // The kind that code maps to names no source of the configuration: it is the generator's.
            testSignal = reported.f3 == kTestSignalCode;
            const int reportedKind = SourceKindOfSupervisorCode(reported.f3);
            // With code 7 the command becomes kind 11, shown as "Base Motion"; with code 0 it is
            // the command source stored in the reported configuration.
            command = reportedKind != 0 ? model::control::ControlSource(reportedKind, 0)
                                        : stored.GetSource(model::kCommandSource);
        } else {
            gainSet = 0;
        }
    }
    QString commandText;
    // Tested first because the test signal overrides whatever kind was derived above. Kind 14 is
    // named "Encoder Following" only if the configuration has feature bit 1, and otherwise gets
    // its ordinary source name.
    if (testSignal) {
        commandText = QStringLiteral("Waveform Generator");
    } else if (command.GetKind() == kEncoderFollowingKind && encoderFollowing) {
        commandText = QStringLiteral("Encoder Following");
    } else if (command.GetKind() == kBaseMotionKind) {
        commandText = QStringLiteral("Base Motion");
    } else {
        commandText = SourceName(command, model::kCommandSource);
    }
    // A connected session without a link still has -1 here, which the clamp shows as "Gain 0"; N/A
    // is kept for a session that is not connected.
    const QString gainsText =
        session.IsConnected() ? QStringLiteral("Gain %1").arg(std::max(gainSet, 0)) : QStringLiteral("N/A");
    // Names come from callbacks and may hold "<" or "&", so they are escaped before being placed
    // in markup.
    const auto bold = [](const QString& text) { return QStringLiteral("<b>%1</b>").arg(text.toHtmlEscaped()); };
    // The five values go in with a single arg call, so a "%1" inside a name is not taken for a
    // placeholder.
    return QStringLiteral("Command : %1 &nbsp;&nbsp;|&nbsp;&nbsp; Gains : %2 &nbsp;&nbsp;|&nbsp;&nbsp; Loops : %3 "
                          "&nbsp;&nbsp;|&nbsp;&nbsp; Velocity FB : %4 &nbsp;&nbsp;|&nbsp;&nbsp; Position FB : %5")
        .arg(bold(commandText), bold(gainsText), bold(LoopName(mode)), bold(velocityFeedback), bold(positionFeedback));
}

// Without a session the default reading is never looked at, because the line stays empty.
void CaptionBar::Refresh(jov::mfcext::mvc::DriveSession* session)
{
    Refresh(session,
            session != nullptr ? drive_commands::ReadSupervisor(*session) : drive_commands::SupervisorReading());
}

void CaptionBar::Refresh(jov::mfcext::mvc::DriveSession* session, const drive_commands::SupervisorReading& supervisor)
{
    const QString line = session != nullptr ? StatusLine(*session, supervisor) : QString();
    if (line.isEmpty()) {
        SetMessage(tr("Open an existing project file or connect to a drive."));
        return;
    }
    text_->setTextFormat(Qt::RichText);
    text_->setText(line);
}

// After a status line this returns the HTML source with its tags, not the visible text.
QString CaptionBar::Message() const
{
    return text_->text();
}

}  // namespace jov::setup::qor
