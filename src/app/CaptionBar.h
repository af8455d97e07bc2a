#pragma once

#include <QFrame>

#include <functional>
#include <string>

class QLabel;

namespace jov::mfcext::mvc {
class DriveSession;
}
namespace jov::motion::drive::model {
class DriveModel;
namespace control {
class ControlSource;
}
}  // namespace jov::motion::drive::model

namespace jov::setup::qor {

namespace drive_commands {
struct SupervisorReading;
}

// The message strip above the form area: tells the user what the program expects next.
class CaptionBar : public QFrame {
    Q_OBJECT
public:
    enum ControlId { IdCaptionBar = 32880 };

    // The display names of the drive's command and feedback sources, as the connection forms
    // name them (the program installs them at start).
    struct SourceNames {
        std::function<std::string(const jov::motion::drive::model::control::ControlSource&, int slot)> source;
        std::function<std::string(const jov::motion::drive::model::DriveModel&,
                                  const jov::motion::drive::model::control::ControlSource&, int slot)>
            feedbackDevice;
    };
    static void SetSourceNames(SourceNames names);

    explicit CaptionBar(QWidget* parent = nullptr);
    void SetMessage(const QString& text);
    QString Message() const;
    // Without a session the invitation to open or connect; with one the line that says how the
    // drive is commanded: command source, gain set, loops, velocity and position feedback.
    void Refresh(jov::mfcext::mvc::DriveSession* session);
    // The same with the supervisor's state as a poll read it, without asking the drive.
    void Refresh(jov::mfcext::mvc::DriveSession* session, const drive_commands::SupervisorReading& supervisor);
    // That line for the session (empty without one), with the supervisor's state read now.
    static QString StatusLine(jov::mfcext::mvc::DriveSession& session);
    static QString StatusLine(jov::mfcext::mvc::DriveSession& session,
                              const drive_commands::SupervisorReading& supervisor);

private:
    QLabel* text_;
};

}  // namespace jov::setup::qor
