/*
 * Turns drive state into the short texts and tooltips of the status bar's panes, plus the event
 * lists and the lost-command message. The functions keep no state: the status bar passes in event
 * flags, action codes, supervisor numbers or engine activity and puts up the pair that comes back.
 * PaneTexts calls the same functions with sample inputs, so the widths the bar reserves follow the
 * wording used here. NextMessage works out its next step from the text already on the pane.
 */
#include "app/frame/DriveStatusTexts.h"

#include "app/frame/EventCategories.h"
#include "channel/CANChannel.h"
#include "channel/Channel.h"
#include "channel/EthernetChannel.h"
#include "channel/SerialChannel.h"
#include "model/status/Events.h"

#include <QStringList>

namespace jov::setup::qor::status_texts {

namespace {

struct ActionRank {
    const char* text;
    int priority;  // lower wins
};

// The pane text and rank of an action code. Codes 12 to 16 rank before every other and show no
// text; unknown codes rank last.
ActionRank RankOf(int action)
{
    // Codes that share a text still have ranks of their own, because the tooltip names the winning
    // code. With codes 1 and 10 both active the pane reads "BRIDGE DISABLED" either way, but rank
    // 1 beats rank 3 and the tooltip names code 10.
    switch (action) {
        case 10: return {"BRIDGE DISABLED", 1};
        case 8: return {"BRIDGE DISABLED", 2};
        case 1: return {"BRIDGE DISABLED", 3};
        case 11: return {"DYNAMIC BRAKING", 4};
        case 9: return {"DYNAMIC BRAKING", 5};
        case 4: return {"DYNAMIC BRAKING", 6};
        case 7: return {"STOPPED", 7};
        case 2: return {"POSITIVE DISABLED", 8};
        case 3: return {"NEGATIVE DISABLED", 9};
        case 5: return {"POSITIVE STOPPED", 10};
        case 6: return {"NEGATIVE STOPPED", 11};
        case 12:
        case 13:
        case 14:
        case 15:
        case 16: return {"", 0};
        // This rank equals the value ActionPane starts its search from, so a code that lands here
        // is counted there but never chosen.
        default: return {"", 12};
    }
}

}  // namespace

// The name is tested by its first character, so a code without a name has to come as an empty
// string, not as a null pointer.
QString EventActionName(int action)
{
    // The model names the codes; a code without a name gives a null text.
    const char* name = jov::motion::drive::model::EventActionName(action);
    return *name != '\0' ? QString::fromLatin1(name) : QString();
}

// Picks the action to show from the active events that have a known category entry and a nonzero
// action. Example: two active events with codes 4 and 1 have ranks 6 and 3, so the pane reads
// "BRIDGE DISABLED" and the tooltip gives the name of code 1 with "Multiple Events".
PaneText ActionPane(const jov::motion::drive::model::Events& events,
                    const jov::motion::drive::model::EventActions& actions)
{
    int best = 0;
    int bestPriority = 12;
    int bestEvent = -1;
    int count = 0;
    for (int e = 0; e < int(jov::motion::drive::model::EventActions::kEventCount); ++e) {
        const int action = actions.GetActions()[std::size_t(e)].GetAction();
        if (EventCategories::getEvent(e) == nullptr || action == 0 || !events.At(std::size_t(e)).active) {
            continue;
        }
        ++count;
        const int priority = RankOf(action).priority;
        // The strict comparison keeps the lowest-numbered event when ranks are equal. The text is
        // the same whichever of them wins, and the event itself matters only when it is the single
        // one counted.
        if (priority < bestPriority) {
            bestPriority = priority;
            best = action;
            bestEvent = e;
        }
    }
    // The count decides this, not an empty text: codes 12 to 16 win with a blank text, yet their
    // tooltip must still name the action.
    if (count == 0) {
        return {kActionBlank, QString()};
    }
    QString eventName = QStringLiteral("Multiple Events");
    if (count == 1) {
        // The index is still -1 here when the single event's code ranked last; a lookup that finds
        // nothing gives "Unknown Event".
        const EventCategories::EventInfo* info = EventCategories::getEvent(bestEvent);
        eventName = info != nullptr ? QString::fromLatin1(info->name) : QStringLiteral("Unknown Event");
    }
    return {QString::fromLatin1(RankOf(best).text),
            QStringLiteral("Action: %1 | Event: %2").arg(EventActionName(best), eventName)};
}

// Uses the same filter as ActionPane but ranks nothing: each event that passes is listed in index
// order with its own action, and none gives an empty text.
QString ActingEvents(const jov::motion::drive::model::Events& events,
                     const jov::motion::drive::model::EventActions& actions)
{
    QStringList acting;
    for (int e = 0; e < int(jov::motion::drive::model::EventActions::kEventCount); ++e) {
        const int action = actions.GetActions()[std::size_t(e)].GetAction();
        const EventCategories::EventInfo* info = EventCategories::getEvent(e);
        if (info != nullptr && action != 0 && events.At(std::size_t(e)).active)
            acting << QStringLiteral("%1 (%2)").arg(QString::fromLatin1(info->name), EventActionName(action));
    }
    return acting.join(QStringLiteral(", "));
}

// Looks at the active flag and the basic-view mark only, so an event with no action assigned is
// listed here though ActingEvents leaves it out.
QString ActiveBasicEvents(const jov::motion::drive::model::Events& events)
{
    QStringList active;
    for (int e = 0; e < int(jov::motion::drive::model::Events::kEventCount); ++e) {
        const EventCategories::EventInfo* info = EventCategories::getEvent(e);
        if (info != nullptr && info->inBasicView && events.At(std::size_t(e)).active)
            active << QString::fromLatin1(info->name);
    }
    return active.join(QStringLiteral(", "));
}

PaneText BridgePane(bool enabled)
{
    // DriveStatusBar::SetBridge skips the tooltip and the colours when the pane already shows this
    // text, compared without regard to case, so the two texts must differ by more than case.
    return enabled ? PaneText{kBridgeEnabled, QStringLiteral("Bridge Enabled")}
                   : PaneText{kBridgeDisabled, QStringLiteral("Bridge Disabled")};
}

PaneText AccessPane(int accessState)
{
    switch (accessState) {
        case 0: return {QStringLiteral("READ/WRITE"), QStringLiteral("Read/Write Access")};
        case 1: return {QStringLiteral("READ-ONLY"), QStringLiteral("Read-Only Access")};
        case 2: return {QStringLiteral("Restricted R/W"), QStringLiteral("Restricted Read/Write Access")};
        default: return {};
    }
}

// The channel's type number selects the wording, and the cast then gives access to the details of
// that class. If the cast fails the tooltip is still built, with a blank port name or zeros in
// those places. An unlisted type gives an empty text.
QString ConnectionTip(const jov::motion::fieldbus::Channel& channel, int node, const QString& usbDevice)
{
    namespace fb = jov::motion::fieldbus;
    switch (channel.GetType()) {
        case 0:
        case 1: {
            const auto* serial = dynamic_cast<const fb::SerialChannel*>(&channel);
            return QStringLiteral("Interface: %1 | Drive Address: %2 | Serial Port: %3 | Baud Rate: %4")
                .arg(channel.GetType() == 0 ? QStringLiteral("RS232") : QStringLiteral("RS485"))
                .arg(node)
                .arg(serial != nullptr ? QString::fromStdString(serial->GetPortName()) : QString())
                .arg(serial != nullptr ? serial->GetBaudRate() : 0);
        }
        case 2: return QStringLiteral("Interface: USB | Drive Address: %1 | Device: %2").arg(node).arg(usbDevice);
        case 3: {
            const auto* can = dynamic_cast<const fb::CANChannel*>(&channel);
            std::string name;
            channel.GetAddressText(name);
            return QStringLiteral("CAN | Node-ID: %1 | Channel: %2 | Bus Speed: %3")
                .arg(node)
                .arg(QString::fromStdString(name))
                .arg(can != nullptr ? can->GetBitRate() / 1000 : 0);
        }
        case 4: return QStringLiteral("Interface: SynqNet | Node: %1").arg(node);
        case 5: {
            const auto* ethernet = dynamic_cast<const fb::EthernetChannel*>(&channel);
            const std::uint32_t address = ethernet != nullptr ? ethernet->GetAddress() : 0;
            return QStringLiteral("Interface: Ethernet | IP: %1.%2.%3.%4")
                .arg(address >> 24)
                .arg((address >> 16) & 0xFF)
                .arg((address >> 8) & 0xFF)
                .arg(address & 0xFF);
        }
        default: return QString();
    }
}

// The order of the tests is the precedence: a running program, a paused sequence, the supervisor,
// phase detection, then the configuration. Supervisor 9 must be tested against the engine's
// activity first, since the switch below would answer "READY" for it.
PaneText MotionPane(int activeConfiguration, int supervisor, bool phaseDetecting, const EngineActivity& engine)
{
    if (supervisor == 9 && engine.executing) {
        // The immediate-move area's record is numbered 0: not index 0 of the table.
        if (engine.programKind == 0 && engine.program == 0 && engine.stored == StoredStart::Home)
            return {QStringLiteral("HOME"), QStringLiteral("Home is Active.")};
        if (engine.programKind == 0 && engine.program == 0 && engine.stored == StoredStart::Move)
            return {QStringLiteral("MOVE"), QStringLiteral("A single move is Active.")};
        // Also takes program 0 when no stored home or move is known to have started it, which then
        // reads "INDEX: 0".
        if (engine.programKind == 0)
            return {QStringLiteral("INDEX: %1").arg(engine.program),
                    QStringLiteral("Index: %1 is Active").arg(engine.program)};
        return {QStringLiteral("SEQUENCE: %1").arg(engine.program),
                QStringLiteral("Sequence: %1 is Active.").arg(engine.program)};
    }
    // Only a sequence is shown as paused; with program kind 0 and nothing executing, the pane
    // falls through to "READY".
    if (supervisor == 9 && engine.paused && engine.programKind != 0) {
        return {QStringLiteral("SEQUENCE: %1").arg(engine.program),
                QStringLiteral("Sequence: %1 is paused (a breakpoint or single step).").arg(engine.program)};
    }
    switch (supervisor) {
        case 1: return {QStringLiteral("WAVEFORM"), QStringLiteral("Waveform Generator is Active.")};
        case 6: return {QStringLiteral("FLUXREF"), QStringLiteral("Flux Reference is Active.")};
        case 7: return {QStringLiteral("PHASE CONTROL"), QStringLiteral("Phase Control is Active.")};
        case 8: return {QStringLiteral("HOME"), QStringLiteral("Home is Active.")};
        case 10: return {QStringLiteral("JOG"), QStringLiteral("Jog is Active.")};
        case 9: return {QStringLiteral("READY"), QStringLiteral("Motion Engine is On and Ready.")};
        default: break;
    }
    if (phaseDetecting) {
        return {QStringLiteral("PHASE DETECT"), QStringLiteral("Phase Detect is Active")};
    }
    if (activeConfiguration == 0 || activeConfiguration == 1) {
        return {QStringLiteral("CONFIG %1").arg(activeConfiguration),
                QStringLiteral("CONFIG %1 is Active.").arg(activeConfiguration)};
    }
    return {};
}

QStringList PaneTexts(Pane pane)
{
    QStringList texts;
    switch (pane) {
        case Pane::Motion:
            // Supervisor 12 has no case in MotionPane, so with configuration 0 it yields the
            // "CONFIG 0" text.
            for (int supervisor : {1, 6, 7, 8, 9, 10, 12})
                texts << MotionPane(0, supervisor, false).text;
            texts << MotionPane(1, 12, true).text;
            // A program number of the engine's word at its widest.
            texts << MotionPane(0, 9, false, {true, 1, 65535, false}).text;
            texts << MotionPane(0, 9, false, {true, 0, 65535, false}).text;
            break;
        case Pane::Bridge: texts << kBridgeEnabled << kBridgeDisabled; break;
        case Pane::Action:
            // Codes 12 to 16 are left out because their blank text adds nothing to the width. A
            // new code with a text has to be inside this range to be measured.
            for (int action = 1; action <= 11; ++action)
                texts << QString::fromLatin1(RankOf(action).text);
            break;
        case Pane::Connection: texts << kConnected << kNotConnected; break;
        case Pane::Access:
            for (int access = 0; access <= 2; ++access)
                texts << AccessPane(access).text;
            break;
    }
    return texts;
}

// Each call moves one step round: empty, "Disable Key:", "Build Date:" when hidden features are on
// and a date is given, then empty again. The step is recognised by the label inside the current
// text, so a label changed in one place only would leave its message standing.
QString NextMessage(const QString& current, const QString& hotKeyName, bool hiddenFeatures, const QString& buildDate)
{
    if (current.isEmpty()) {
        return QStringLiteral("Disable Key: %1").arg(hotKeyName);
    }
    if (current.contains(QStringLiteral("Disable Key:"))) {
        return hiddenFeatures && !buildDate.isEmpty() ? QStringLiteral("Build Date: %1").arg(buildDate) : QString();
    }
    if (current.contains(QStringLiteral("Build Date:"))) {
        return QString();
    }
    // A text with neither label was put there by something else and stays until it is cleared.
    return current;
}

QString CommandNotReached(const QString& command, Unreached motor)
{
    QString text = QStringLiteral("\"%1\" did not reach the drive: the connection to the drive was lost.").arg(command);
    // The warning depends on what the lost command leaves the motor doing; a harmless one gets the
    // first sentence alone.
    switch (motor) {
        case Unreached::Harmless: break;
        case Unreached::StillMoving:
            text += QStringLiteral("\nThe motor may still be moving: stop it at the machine.");
            break;
        case Unreached::MayStart:
            text += QStringLiteral("\nThe motor may start moving: stop it at the machine.");
            break;
    }
    return text;
}

}  // namespace jov::setup::qor::status_texts
