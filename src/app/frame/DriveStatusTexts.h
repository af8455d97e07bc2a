#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

namespace jov::motion::drive::model {
class EventActions;
class Events;
}  // namespace jov::motion::drive::model

namespace jov::motion::fieldbus {
class Channel;
}

namespace jov::setup::qor {

// What the main window's status bar shows for a drive, worked out from the drive's values alone,
// so that the frame only has to read the drive and put the texts up.
namespace status_texts {

struct PaneText {
    QString text;
    QString tip;
    bool operator==(const PaneText&) const = default;
};

// The framed panes centre their texts in a width kept for the widest (PaneTexts): the texts carry
// no padding of their own, which would take the room of the message pane on a narrow screen.
inline const QString kBridgeEnabled = QStringLiteral("ENABLED");
inline const QString kBridgeDisabled = QStringLiteral("DISABLED");
inline const QString kBridgeBlank;
inline const QString kActionBlank;
inline const QString kConnected = QStringLiteral("CONNECTED");
inline const QString kNotConnected = QStringLiteral("NOT CONNECTED");
inline const QColor kEnabledColour{0, 192, 0};
inline const QColor kDisabledColour{255, 0, 0};

// The name of an event action code (0..16); empty for another code.
QString EventActionName(int action);

// The most important action among the active events 0..79 that the catalogue knows and whose
// configured action is not "No Action"; no text and no tip when there is none.
PaneText ActionPane(const jov::motion::drive::model::Events& events,
                    const jov::motion::drive::model::EventActions& actions);

// The active events 0..79 the catalogue knows whose configured action is not "No Action", each with
// its action ("Position Following Error (Disable Power Bridge)"), joined by ", "; empty for none.
QString ActingEvents(const jov::motion::drive::model::Events& events,
                     const jov::motion::drive::model::EventActions& actions);

// The active events of the basic events view (following errors, limits, faults), joined by ", ":
// what disabled a drive whose events are set to no action; empty for none.
QString ActiveBasicEvents(const jov::motion::drive::model::Events& events);

// The bridge pane for "Bridge Active".
PaneText BridgePane(bool enabled);

// The access pane for the session's access state (0, 1, 2; empty for any other).
PaneText AccessPane(int accessState);

// The connection pane's tip for the link the drive is reached through.
QString ConnectionTip(const jov::motion::fieldbus::Channel& channel, int node, const QString& usbDevice);

// What the motion engine executes, as its state reports it: the program's kind (0 an index of the
// index table, any other a sequence) and number; `paused`: a sequence stopped at a breakpoint or
// between single steps (the engine does not execute then, but the sequence is not over).
// `stored`: what the program last started from the immediate-move area (a Motion Panel move, a
// reverse leg, a homing), which the drive reports as index 0.
enum class StoredStart { None, Home, Move };
struct EngineActivity {
    bool executing = false;
    int programKind = 0;
    int program = 0;
    bool paused = false;
    StoredStart stored = StoredStart::None;
    bool operator==(const EngineActivity&) const = default;
};

// The motion pane for the active configuration (0, 1; other values name none), the active
// supervisor (12 none), whether phase detection runs and, in the engine's supervisor (9), what the
// engine executes: "READY" while it executes nothing and no sequence is paused.
PaneText MotionPane(int activeConfiguration, int supervisor, bool phaseDetecting, const EngineActivity& engine = {});

// The next text of the message pane: the disable key, then (with the hidden features) the build
// date, then nothing; any other text (a menu prompt) stays.
QString NextMessage(const QString& current, const QString& hotKeyName, bool hiddenFeatures, const QString& buildDate);

// Which framed pane of the status bar a text list is for.
enum class Pane { Motion, Bridge, Action, Connection, Access };
// Every text the pane can show (a program number at its widest): what its width is kept for.
QStringList PaneTexts(Pane pane);

// What a drive command means for the motor when it did not reach the drive.
enum class Unreached {
    Harmless,     // neither a stop nor a start
    StillMoving,  // a stop or a disable: the motor may go on moving
    MayStart,     // a start: its request may reach the drive yet, or have reached it unanswered
};
// What the window says of a command (named as its button names it) that did not reach the drive
// because the connection to the drive was lost.
QString CommandNotReached(const QString& command, Unreached motor);

}  // namespace status_texts

}  // namespace jov::setup::qor
