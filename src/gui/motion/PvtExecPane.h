#pragma once

#include "gui/motion/MotionCommandQueue.h"
#include "gui/motion/PageHoming.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

class QLabel;
class QPushButton;
class QTimer;

namespace jov::mfcext::mvc {
class IFormSession;
}
namespace jov::motion::host::control {
class PVTPointList;
}
namespace jov::setup::qor {
class CPaneToolBar;
}

namespace jov::setup::qor::indexing {

class DrivePoll;
class MotionCommanders;

// The PVT page's pane: reads a PVT file into the drive's point list and streams it through the
// PVT commander once ("Run") or in a loop ("Repeat"), and homes. While a profile runs a feed
// timer keeps the spooler holding its window of points; a 300 ms poll reads the drive on a worker
// thread and ends the operation when the drive no longer streams. The start, the feed and the
// stop run on the commanders' queue (the spooler waits for the drive while it streams): the point
// list is touched there while a command is out, and on the user-interface thread only when none is.
class CPVTExecPane : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 869;
    static constexpr int kWatchMs = 300;
    enum ControlIds : int { IdOpen = 2843, IdFileName = 3789 };

    explicit CPVTExecPane(QWidget* parent = nullptr);
    ~CPVTExecPane() override;

    void SetCommanders(MotionCommanders* commanders);
    // The page is shown (the poll runs) or left (a running profile halts).
    void Activate(bool on);
    // Asks for a file and reads it.
    void OpenFile();
    // Reads the file into the point list; false (with the message shown) when it cannot.
    bool ReadFile(const QString& path);
    void Trigger(int command);
    void Halt();
    int Operation() const { return operation_; }
    QString FileName() const { return fileName_; }
    std::size_t PointCount() const;
    // The feed timer's period, in milliseconds.
    int FeedPeriodMs() const;
    CPaneToolBar* ToolBar() const { return toolbar_; }
    // Why Run is offered greyed, as the pane says it; empty while Run is offered or a profile runs.
    QString RunBlockedText() const;
    void Poll();
    unsigned Landed() const;
    const DrivePoll& Poller() const { return *poll_; }
    void UpdateToolbar();

private:
    struct Facts {
        bool mayCommand = false;
        bool canHome = false;
        motion::host::control::HomeCheck homeCheck;  // what keeps homing from starting
        bool canStart = false;
        int block = 0;       // why a stream would not start (PVTCommander::StartBlock)
        int activeMode = 0;  // the supervisor that holds the drive, for that reason
        bool running = false;
        std::uint16_t queued = 0;    // points the spooler has not sent yet
        std::uint16_t buffered = 0;  // points the drive holds
        bool homeDone = false;
        bool homed = false;
        bool allFed = false;  // every point had gone to the spooler before the read began
    };
    // Ends the operation: `halt` when asked for (a halt the drive does not take is warned of),
    // else because the profile ran to its end.
    void End(bool halt);
    void StartLanded(MotionCommandQueue::Outcome outcome);
    void StopLanded(bool stopped);
    void HomingLanded(bool ended);
    void Read();
    void Land();
    void Feed();
    void Run(bool repeat);
    void Home();
    bool Connected() const;
    // A command of the pane is on its way.
    bool Busy() const;

    MotionCommanders* commanders_ = nullptr;
    CPaneToolBar* toolbar_;
    QPushButton* open_;
    QLabel* name_;
    QLabel* why_;  // why Run is greyed
    DrivePoll* poll_;
    QTimer* feed_;
    // Shared with the commands that feed and rewind it.
    std::shared_ptr<motion::host::control::PVTPointList> points_;
    QString fileName_;
    Facts facts_;
    Facts read_;
    int operation_ = 0;
    PageHoming homing_;
    bool startOut_ = false;
    bool feedOut_ = false;
    bool stopOut_ = false;
    bool stopIsHalt_ = false;   // the stop out was asked for by a halt
    bool allFed_ = false;       // as the last feed left the point list
    bool armedAllFed_ = false;  // allFed_ as the read out began
    int feedPeriodMs_ = 0;
    bool stopping_ = false;  // a stop the drive did not take yet
    int idlePolls_ = 0;      // polls in a row that found the profile not running
    bool stopWarned_ = false;
};

}  // namespace jov::setup::qor::indexing
