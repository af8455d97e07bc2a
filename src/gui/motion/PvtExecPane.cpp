/*
 * Streams a PVT profile to the drive, or homes it, one operation at a time: operation_ is 0 when
 * idle, else the toolbar command that began it. ReadFile fills the point list and queues its first
 * points; Run posts the start, and once that lands the feed timer has Feed top up the spooler.
 * Meanwhile the poll runs Read on its worker thread, and Land takes the facts over and decides
 * when the profile is over. End then posts the stop, and StopLanded makes the pane idle again.
 * Homing is left to homing_, which answers through HomingLanded.
 */
#include "gui/motion/PvtExecPane.h"

#include "app/AppIcons.h"
#include "app/controls/CPaneToolBar.h"
#include "app/frame/DriveStatusTexts.h"
#include "app/session/CUserUnitsTranslation.h"
#include "app/session/DriveSession.h"
#include "control/commanders/HomeCommander.h"
#include "control/commanders/MotionEngineCommander.h"
#include "control/commanders/PvtCommander.h"
#include "control/commanders/PvtPointList.h"
#include "files/PvtFile.h"
#include "framework/views/FormMessageBox.h"
#include "gui/motion/DrivePoll.h"
#include "gui/motion/LaterWarning.h"
#include "gui/motion/MotionCommanders.h"
#include "gui/motion/MotionExecPanes.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <fstream>

namespace jov::setup::qor::indexing {

namespace {

namespace control = motion::host::control;

constexpr int kToolbarId = 166;
// The lower bound of the feed period, and the period used when the look-ahead cannot be read.
constexpr int kShortestFeedMs = 10;
// At one poll every 300 ms, the third idle read in a row comes about 600 ms after the first, so a
// short gap between two points does not end the profile.
constexpr int kIdlePollsBeforeEnd = 3;
const char* const kReadError = "Error reading PVT data from file.";

// Puts the failed action first and the exception's text after it; the full stop is added here, so
// the exception's text should not bring its own.
QString ErrorText(const std::exception& error, const char* what)
{
    return QStringLiteral("%1\n\nError: %2.").arg(QString::fromLatin1(what), QString::fromStdString(error.what()));
}

}  // namespace

// Nothing is polled or fed yet: the poll waits for Activate or a run, and the feed timer for a
// start that lands.
CPVTExecPane::CPVTExecPane(QWidget* parent)
    : QWidget(parent), toolbar_(nullptr), open_(new QPushButton(tr("Open PVT File"))), name_(new QLabel),
      why_(new QLabel), poll_(new DrivePoll(
                            kWatchMs, [this] { Read(); }, [this] { Land(); }, this)),
      feed_(new QTimer(this)), homing_(this, [this](bool ended) { HomingLanded(ended); })
{
    // Runs as a read begins, before Read goes to the worker. Keeping allFed_ here spares the
    // worker from reading a flag that a landing feed may be writing, and makes the answer
    // cautious: points fed after the read began do not count as fed for it.
    poll_->SetArm([this] {
        if (commanders_ != nullptr)
            commanders_->TakeModel();
        armedAllFed_ = allFed_;
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    toolbar_ = new CPaneToolBar(this);
    const QStyle* s = style();
    toolbar_->CreatePaneToolBar(
        kToolbarId, {{kHomeCommand, QStringLiteral("Home"), BundledIcon("home")},
                     {kHaltCommand, QStringLiteral("Halt"), s->standardIcon(QStyle::SP_MediaStop)},
                     {kRunCommand, QStringLiteral("Run"), s->standardIcon(QStyle::SP_MediaPlay)},
                     {kRepeatCommand, QStringLiteral("Repeat"), s->standardIcon(QStyle::SP_BrowserReload)}});
    toolbar_->insertSeparator(toolbar_->ActionOf(kRunCommand));
    toolbar_->ActionOf(kHomeCommand)->setToolTip(QStringLiteral("Home\nExecute the Home Method"));
    toolbar_->ActionOf(kHaltCommand)->setToolTip(QStringLiteral("Halt\nHalt Motion"));
    toolbar_->ActionOf(kRunCommand)->setToolTip(QStringLiteral("Run\nExecute Profile"));
    toolbar_->ActionOf(kRepeatCommand)->setToolTip(QStringLiteral("Repeat\nLoop over Profile"));
    for (const int command : {kHomeCommand, kHaltCommand, kRunCommand, kRepeatCommand})
        connect(toolbar_->ActionOf(command), &QAction::triggered, this, [this, command] { Trigger(command); });
    layout->addWidget(open_);
    auto* form = new QFormLayout;
    form->addRow(tr("File:"), name_);
    layout->addLayout(form);
    why_->setWordWrap(true);
    why_->hide();
    layout->addWidget(why_);
    layout->addStretch(1);
    connect(open_, &QPushButton::clicked, this, &CPVTExecPane::OpenFile);
    connect(feed_, &QTimer::timeout, this, &CPVTExecPane::Feed);
    // With no commanders and empty facts this greys Open and the four commands until a drive has
    // been read.
    UpdateToolbar();
}

// Read uses commanders_ and read_ from the worker thread, so the poll is stopped before the
// members go. The point list may outlive the pane, as a queued command holds its own share of it.
CPVTExecPane::~CPVTExecPane()
{
    feed_->stop();
    poll_->Stop();
}

// Drops everything that belongs to the old drive: the points, the facts, the file name and the
// operation. The file has to be opened again for the new commanders, because the point list was
// made with the old controller and point source.
void CPVTExecPane::SetCommanders(MotionCommanders* commanders)
{
    // The halt goes out while commanders_ still names the old ones, so that the stop is posted on
    // their queue.
    if (commanders != commanders_)
        Halt();
    poll_->Stop();
    feed_->stop();
    points_.reset();
    commanders_ = commanders;
    homing_.SetCommanders(commanders_);
    operation_ = 0;
    // Landings of the old commanders are passed over, so none of them would clear these flags;
    // left set, Busy would block the pane for good.
    startOut_ = feedOut_ = stopOut_ = stopping_ = false;
    allFed_ = false;
    facts_ = {};
    fileName_.clear();
    name_->clear();
    UpdateToolbar();
}

// Leaving the page halts what runs, but the poll goes on while an operation is left: a stop the
// drive refuses is tried again from Land. StopLanded and HomingLanded then stop the poll once the
// operation is over and the page is hidden.
void CPVTExecPane::Activate(bool on)
{
    if (on) {
        if (commanders_ != nullptr) {
            poll_->Start();
            // Reads at once, so that the buttons need not wait for the first 300 ms to pass.
            poll_->Poll();
        }
    } else {
        Halt();
        if (operation_ == 0)
            poll_->Stop();
    }
    UpdateToolbar();
}

bool CPVTExecPane::Connected() const
{
    return commanders_ != nullptr && commanders_->Session().IsConnected();
}

// Not the same as an operation running: between two feeds a profile has operation_ set while
// nothing is on its way. Both are tested before a file is read or a command begins.
bool CPVTExecPane::Busy() const
{
    return startOut_ || feedOut_ || stopOut_ || homing_.Starting() || homing_.StopOut();
}

std::size_t CPVTExecPane::PointCount() const
{
    return points_ != nullptr ? points_->Size() : 0;
}

// The look-ahead is in seconds and spans three segments: 0.6 s gives 200 ms, while 0.015 s would
// give 5 ms and is raised to 10.
int CPVTExecPane::FeedPeriodMs() const
{
    // The spooler holds three times the longest segment: feeding once a segment keeps it full.
    if (commanders_ == nullptr || points_ == nullptr)
        return kShortestFeedMs;
    // The commander may fail to be made. The shortest period then errs towards feeding too often
    // rather than letting the spooler run dry.
    try {
        const double window = commanders_->Pvt().GetPointSource()->GetLookAhead();
        return std::max(kShortestFeedMs, static_cast<int>(window * 1000.0 / 3.0));
    } catch (const std::exception&) {
        return kShortestFeedMs;
    }
}

// The connection is tested before the dialog opens, since ReadFile would turn the chosen file down
// without a word. A cancelled dialog gives an empty path and changes nothing.
void CPVTExecPane::OpenFile()
{
    if (!Connected()) {
        mfcext::mvc::FormMessageBox(QStringLiteral("PVT Execution requires to be connected to a drive."),
                                    QMessageBox::Ok, QMessageBox::Critical, QStringLiteral("Motion Panel"));
        return;
    }
    const QString path =
        QFileDialog::getOpenFileName(this, tr("Open PVT File"), QString(), tr("PVT Files (*.pvt);;All Files (*.*)"));
    if (!path.isEmpty())
        ReadFile(path);
}

// Takes the whole file or none of it: each point is converted from user units and checked as it is
// added, and the first problem empties the list again. A call while disconnected, running or busy
// is refused without a message; the later failures show one.
bool CPVTExecPane::ReadFile(const QString& path)
{
    // The point list is the commands' while one is out.
    if (!Connected() || operation_ != 0 || Busy())
        return false;
    control::PVTCommander* pvt = nullptr;
    // The commander is made on first use, which can throw; this happens before the old points are
    // touched, so a failure leaves the earlier profile loaded.
    try {
        pvt = &commanders_->Pvt();
    } catch (const std::exception& error) {
        mfcext::mvc::FormMessageBox(ErrorText(error, "Cannot open PVT file."), QMessageBox::Ok, QMessageBox::Critical,
                                    QStringLiteral("Open PVT file."));
        return false;
    }
    // One list serves all files read for these commanders; SetCommanders drops it.
    if (points_ == nullptr)
        points_ =
            std::make_shared<control::PVTPointList>(commanders_->Session().GetDriveController(), pvt->GetPointSource());
    // Both places are emptied: the list, and the points of the earlier file already queued at the
    // commander, which would otherwise be streamed ahead of the new ones.
    points_->Clear();
    pvt->ClearPoints();
    fileName_ = QFileInfo(path).fileName();
    QString problem;
    std::ifstream in(path.toStdString());
    if (!in) {
        problem = tr("The file cannot be opened.");
    } else {
        // The contents may hold good points together with an error. The points are checked first,
        // and the reader's own error is told if they all pass.
        const motion::persist::pvt_file::Contents contents = motion::persist::pvt_file::Read(in);
        std::shared_ptr<CUserUnitsTranslation> units = GetUserUnitsTranslation(&commanders_->Session());
        for (std::size_t i = 0; i < contents.points.size() && problem.isEmpty(); ++i) {
            const auto& point = contents.points[i];
            // Without a translation the file's numbers are taken as the drive's own units.
            const double position = units ? units->positionFromUser(point.position) : point.position;
            const double velocity = units ? units->velocityFromUser(point.velocity) : point.velocity;
            switch (points_->AddPoint(position, velocity, point.time)) {
                case control::PVTPointList::kAdded: break;
                case control::PVTPointList::kPositionOutOfRange:
                    problem = tr("Line %1: the position is out of range.").arg(contents.lines[i]);
                    break;
                case control::PVTPointList::kVelocityOutOfRange:
                    problem = tr("Line %1: the velocity is out of range.").arg(contents.lines[i]);
                    break;
                // Any result other than the three above is told as a fault of the time.
                default: problem = tr("Line %1: the time is out of range.").arg(contents.lines[i]); break;
            }
        }
        if (problem.isEmpty() && !contents.error.empty())
            problem = tr("Line %1: %2.").arg(contents.errorLine).arg(QString::fromStdString(contents.error));
    }
    if (!problem.isEmpty()) {
        points_->Clear();
        fileName_.clear();
        name_->clear();
        mfcext::mvc::FormMessageBox(QStringLiteral("%1\n\n%2").arg(QString::fromLatin1(kReadError), problem),
                                    QMessageBox::Ok, QMessageBox::Critical);
        UpdateToolbar();
        return false;
    }
    // The first points are queued before anything runs (nothing streams: the spooler is free).
    points_->Feed(pvt->GetPointSource()->GetLookAhead());
    // A short profile may fit into the window whole; then nothing is left for the feed timer to
    // add.
    allFed_ = points_->AllFed();
    name_->setText(fileName_);
    // Whether a start is possible depends on the queued points, so the drive is read again now and
    // Run need not wait for the next tick.
    poll_->Poll();
    UpdateToolbar();
    return true;
}

void CPVTExecPane::Trigger(int command)
{
    switch (command) {
        case kHomeCommand: Home(); break;
        case kHaltCommand: Halt(); break;
        case kRunCommand: Run(false); break;
        case kRepeatCommand: Run(true); break;
        default: break;
    }
}

// The greyed buttons are no guard by themselves, as Trigger can be called directly, so the
// conditions are tested again. The state is set before the start is posted: from then on the
// toolbar and the poll see a run under way, and startOut_ keeps Land from judging it too early.
void CPVTExecPane::Run(bool repeat)
{
    if (operation_ != 0 || points_ == nullptr || !Connected() || Busy())
        return;
    control::PVTCommander* pvt = nullptr;
    try {
        pvt = &commanders_->Pvt();
    } catch (const std::exception& error) {
        mfcext::mvc::FormMessageBox(ErrorText(error, "Cannot execute motion."), QMessageBox::Ok, QMessageBox::Critical,
                                    repeat ? QStringLiteral("Forward Motion Repeat Error.")
                                           : QStringLiteral("Forward Motion Error."));
        UpdateToolbar();
        return;
    }
    // AllFed is asked again after the loop is set, so that allFed_ fits this run and not the way
    // the last one was set up.
    points_->SetLoop(repeat);
    allFed_ = points_->AllFed();
    // Worked out now and kept for StartLanded, so the point source is not asked for its window
    // while commands use it.
    feedPeriodMs_ = FeedPeriodMs();
    operation_ = repeat ? kRepeatCommand : kRunCommand;
    idlePolls_ = 0;
    stopping_ = false;
    stopWarned_ = false;
    startOut_ = true;
    commanders_->TakeModel();
    // The landing compares this with commanders_: if the page got other commanders meanwhile, the
    // result belongs to a drive no longer shown and is ignored. In the command itself Engage runs
    // only when Start succeeded.
    MotionCommanders* by = commanders_;
    by->Commands().Post(
        MotionCommandQueue::Kind::Move, [pvt] { return pvt->Start() && pvt->Engage(); },
        [this, by](MotionCommandQueue::Outcome outcome) {
            if (commanders_ == by)
                StartLanded(outcome);
        });
    // The poll runs for as long as the operation does. Supersede goes with each command and each
    // landing, because a read begun before it may tell of a drive that has changed since.
    poll_->Start();
    poll_->Supersede();
    UpdateToolbar();
}

// Done starts the feed, Failed ends the operation, and Dropped leaves it to the halt that replaced
// the start. With a stop already out neither of the first two acts, since StopLanded will end the
// run.
void CPVTExecPane::StartLanded(MotionCommandQueue::Outcome outcome)
{
    startOut_ = false;
    poll_->Supersede();
    const bool streamed = operation_ == kRunCommand || operation_ == kRepeatCommand;
    if (outcome == MotionCommandQueue::Outcome::Done) {
        // A halt pressed while the start was out has already stopped the feed timer; starting it
        // here would leave it ticking after the run.
        if (streamed && !stopOut_)
            feed_->start(feedPeriodMs_);
    } else if (outcome == MotionCommandQueue::Outcome::Failed && streamed && !stopOut_) {
        // A start the drive refused stopped itself, and the pane says why Run is greyed; one that
        // found no link may yet reach the drive.
        if (!Connected()) {
            namespace texts = status_texts;
            WarnLater(this,
                      texts::CommandNotReached(toolbar_->ActionOf(operation_)->text(), texts::Unreached::MayStart));
        }
        operation_ = 0;
    }
    // Dropped: the halt that took its place ends the run.
    UpdateToolbar();
}

// The operation is marked before homing_ starts, so that an end reported through HomingLanded
// finds it set.
void CPVTExecPane::Home()
{
    if (operation_ != 0 || commanders_ == nullptr || Busy())
        return;
    operation_ = kHomeCommand;
    homing_.Start();
    poll_->Start();
    poll_->Supersede();
    UpdateToolbar();
}

// While ended is false the operation stays, and the poll goes on so that Land can ask for the end
// again. A page hidden meanwhile kept its poll for this, and drops it now.
void CPVTExecPane::HomingLanded(bool ended)
{
    poll_->Supersede();
    if (ended && operation_ == kHomeCommand) {
        operation_ = 0;
        if (!isVisible())
            poll_->Stop();
    }
    UpdateToolbar();
}

void CPVTExecPane::Halt()
{
    End(true);
}

// Shared by the user's halt and by Land, which calls it for a profile that is over or for a stop
// to be repeated. With no operation it does nothing, and with a stop already out it adds no second
// one.
void CPVTExecPane::End(bool halt)
{
    if (operation_ == 0 || commanders_ == nullptr)
        return;
    // Homing has its own stop and its own retries; operation_ is cleared in HomingLanded.
    if (operation_ == kHomeCommand) {
        homing_.Stop();
        return;
    }
    feed_->stop();
    // A halt pressed while an automatic stop is out marks that stop as a halt too, so that the
    // user is warned if the drive refuses it.
    stopIsHalt_ = stopIsHalt_ || halt;
    if (stopOut_)
        return;  // the stop on its way ends it
    stopOut_ = true;
    MotionCommanders* by = commanders_;
    by->Commands().Post(
        MotionCommandQueue::Kind::Halt,
        [pvt = commanders_->PvtIfMade(), points = points_] {
            // A missing commander counts as a stop not taken, like a refusal, and StopLanded
            // decides what follows.
            if (pvt == nullptr || !pvt->Stop())
                return false;
            // The profile may be run again: it is queued afresh from its first point.
            if (points != nullptr && pvt->IsConnected()) {
                // The order matters: points left in the queue go first, then the list returns to
                // its start, then the first window is queued. Feeding before the clear would lose
                // the new points or put old ones ahead of them.
                pvt->ClearPoints();
                points->Rewind();
                points->Feed(pvt->GetPointSource()->GetLookAhead());
            }
            return true;
        },
        [this, by](MotionCommandQueue::Outcome outcome) {
            if (commanders_ == by)
                StopLanded(outcome == MotionCommandQueue::Outcome::Done);
        });
    poll_->Supersede();
    UpdateToolbar();
}

// A stop not taken keeps the operation while the link is up, and each later poll tries again
// through stopping_. A stop that worked, or a lost link, makes the pane idle.
void CPVTExecPane::StopLanded(bool stopped)
{
    stopOut_ = false;
    // Kept and cleared before anything else, so that the next automatic stop does not pass for a
    // halt.
    const bool halt = stopIsHalt_;
    stopIsHalt_ = false;
    poll_->Supersede();
    if (!stopped) {
        // Every poll stops it again; a halt asked for and not taken is warned of once, and a
        // link that is gone at once (nothing reaches the drive then: the profile ends here).
        stopping_ = true;
        const bool linked = Connected();
        if ((halt || !linked) && !stopWarned_) {
            stopWarned_ = true;
            namespace texts = status_texts;
            WarnLater(this, linked ? QStringLiteral("The drive did not take the halt command. The motion may "
                                                    "still be running.")
                                   : texts::CommandNotReached(QStringLiteral("Halt"), texts::Unreached::StillMoving));
        }
        // operation_ stays set here: Halt remains on offer and the next Land repeats the stop.
        if (linked) {
            UpdateToolbar();
            return;
        }
    }
    stopping_ = false;
    stopWarned_ = false;
    operation_ = 0;
    allFed_ = false;  // rewound
    // Activate left the poll running for this stop when the page was hidden.
    if (!isVisible())
        poll_->Stop();
    UpdateToolbar();
}

// Runs on each tick of the feed timer but lets one feed out at a time: a tick that comes while the
// last one still waits for the drive is skipped, so feeds do not pile up on the queue.
void CPVTExecPane::Feed()
{
    control::PVTCommander* pvt = commanders_ != nullptr ? commanders_->PvtIfMade() : nullptr;
    if (points_ == nullptr || pvt == nullptr || feedOut_ || startOut_ || stopOut_ ||
        (operation_ != kRunCommand && operation_ != kRepeatCommand))
        return;
    // The spooler waits for the drive while it streams: the feed waits on the worker.
    feedOut_ = true;
    // Carries the answer from the worker to the landing, so that allFed_ itself is written on the
    // user-interface thread.
    auto fed = std::make_shared<bool>(false);
    MotionCommanders* by = commanders_;
    by->Commands().Post(
        MotionCommandQueue::Kind::Move,
        [pvt, points = points_, fed] {
            points->Feed(pvt->GetPointSource()->GetLookAhead());
            *fed = points->AllFed();
            return true;
        },
        [this, by, fed](MotionCommandQueue::Outcome outcome) {
            if (commanders_ != by)
                return;
            // Cleared for every outcome, a dropped feed included; otherwise no later tick would
            // feed again.
            feedOut_ = false;
            if (outcome == MotionCommandQueue::Outcome::Done)
                allFed_ = *fed;
        });
}

void CPVTExecPane::Poll()
{
    poll_->Poll();
}

unsigned CPVTExecPane::Landed() const
{
    return poll_->Landed();
}

// Runs on the poll's worker thread, so it touches no widget and leaves its result in read_ for
// Land. Without the right to command, the facts keep their defaults and the commands that start
// something are greyed.
void CPVTExecPane::Read()
{
    Facts facts;
    MotionCommanders* commanders = commanders_;
    if (commanders != nullptr && commanders->MayCommand()) {
        facts.mayCommand = true;
        // The drive's events, and the engine's state when homing goes through the engine, tell
        // whether homing may start and when it has ended: taken in here, so that no other window
        // of the program need poll them.
        control::PVTCommander* pvt = commanders->PvtIfMade();
        control::HomeCommander* home = commanders->Home();
        // One commander takes the events in, the engine's first. This comes before the questions
        // below, so that they are answered from what has just arrived.
        if (control::MotionEngineCommander* engine = commanders->Engine())
            engine->Release();
        else if (pvt != nullptr)
            pvt->Release();
        else if (home != nullptr)
            home->Release();
        if (home != nullptr) {
            facts.homeCheck = home->CheckHome();
            facts.canHome = facts.homeCheck.block == control::HomeBlock::kNone;
            facts.homeDone = home->IsDone();
            facts.homed = home->GetHomedFlag();
        }
        // The list itself is not asked, since a feed may be using it at this moment.
        facts.allFed = armedAllFed_;
        // The commander is made on the user-interface thread, when a file is read.
        if (pvt != nullptr) {
            facts.running = pvt->IsRunning();
            const control::PVTCommander::StartBlock block = pvt->WhyNotStart(&facts.activeMode);
            // Kept as a plain number, as the pane's header does not include the commander's;
            // RunBlockedText turns it back.
            facts.block = static_cast<int>(block);
            facts.canStart = block == control::PVTCommander::StartBlock::kNone;
            // Queued is read before buffered, in the direction the points travel. A point sent
            // between the two reads is then counted twice rather than missed, and the profile does
            // not seem finished early.
            facts.queued = pvt->GetPointSource()->GetQueuedCount();
            facts.buffered = pvt->GetSpooler().GetLevel();
        }
    }
    read_ = facts;
}

// Takes the worker's facts over on the user-interface thread and decides from them whether the
// operation is over.
void CPVTExecPane::Land()
{
    facts_ = read_;
    // While a start is out, what was read may predate it.
    if (operation_ == kHomeCommand && homing_.Ends(facts_.homeDone, facts_.homed))
        Halt();
    else if ((operation_ == kRunCommand || operation_ == kRepeatCommand) && !startOut_) {
        // The drive reports no point executing between two points as well (its buffer ran dry for
        // a moment): the profile has ended once all of it went to the drive, or when the drive
        // stays stopped (its bridge switched off, say).
        idlePolls_ = facts_.running ? 0 : idlePolls_ + 1;
        // All three must hold: a queue and a buffer that are both empty prove nothing while points
        // are still in the list. If the drive stops with 5 points buffered, sent is false and the
        // third idle poll ends the run instead.
        const bool sent = points_ != nullptr && facts_.allFed && facts_.queued == 0 && facts_.buffered == 0;
        // A refused stop is repeated on each poll, whatever the drive reports; the others end a
        // profile that ran out or stays still.
        if (stopping_ || (!facts_.running && (sent || idlePolls_ >= kIdlePollsBeforeEnd)))
            End(false);
    }
    UpdateToolbar();
}

// Derives every button, the reason line and the tool tips from the operation, the commands out and
// the last facts. It is called after each change of these, so no other place needs to set a
// button.
void CPVTExecPane::UpdateToolbar()
{
    const bool idle = operation_ == 0;
    const bool canRun = idle && !Busy() && facts_.mayCommand && facts_.canStart && PointCount() != 0;
    open_->setEnabled(commanders_ != nullptr && idle && !Busy());
    bool changed = toolbar_->EnableButton(kHomeCommand, idle && facts_.mayCommand && facts_.canHome);
    // The call stands to the left of the or: the other way round, a first change would skip the
    // remaining buttons.
    changed = toolbar_->EnableButton(kHaltCommand, !idle) || changed;
    changed = toolbar_->EnableButton(kRunCommand, canRun) || changed;
    // canRun is tested first because it implies a point count above zero, and so a list that
    // exists. A loop also needs a closed profile.
    changed = toolbar_->EnableButton(kRepeatCommand, canRun && points_->IsClosed()) || changed;
    if (changed)
        toolbar_->update();
    const QString why = RunBlockedText();
    why_->setText(why);
    why_->setVisible(!why.isEmpty());
    const QString run = QStringLiteral("Run\nExecute Profile");
    toolbar_->ActionOf(kRunCommand)->setToolTip(why.isEmpty() ? run : run + QStringLiteral("\n\n") + why);
    // The reason is given when homing itself is blocked, not when the access is missing or
    // something runs.
    const QString homeWhy =
        idle && facts_.mayCommand && !facts_.canHome ? PageHoming::BlockedText(facts_.homeCheck) : QString();
    const QString home = QStringLiteral("Home\nExecute the Home Method");
    toolbar_->ActionOf(kHomeCommand)->setToolTip(homeWhy.isEmpty() ? home : home + QStringLiteral("\n\n") + homeWhy);
}

// Tests from the broadest condition to the narrowest, and the first that holds is the one told. An
// empty text means either that Run is offered or that there is no reason worth telling.
QString CPVTExecPane::RunBlockedText() const
{
    using Block = control::PVTCommander::StartBlock;
    // Nothing is said before the drive was read once.
    if (operation_ != 0 || commanders_ == nullptr || !Connected() || poll_->Landed() == 0)
        return {};
    if (!facts_.mayCommand)
        return QStringLiteral("Running a profile needs read/write access to the drive.");
    if (PointCount() == 0)
        return QStringLiteral("Open a PVT file to run its profile.");
    if (facts_.canStart)
        return {};
    switch (static_cast<Block>(facts_.block)) {
        case Block::kBridgeOff: return QStringLiteral("The drive is disabled: enable it to run the profile.");
        case Block::kStopActive: return QStringLiteral("A stop is active on the drive: release it to run the profile.");
        case Block::kOtherMode:
            switch (facts_.activeMode) {
                case motion::host::supervisor::kMotionEngine:
                    return QStringLiteral(
                        "The Motion Engine is on: switch it off (Motion Engine > Run) to run the profile.");
                case motion::host::supervisor::kHoming:
                    return QStringLiteral("The drive is homing: wait for it or halt it to run the profile.");
                case motion::host::supervisor::kJog:
                    return QStringLiteral("The drive is jogging: stop the jog to run the profile.");
                default:
                    return QStringLiteral("Another motion mode of the drive is running: end it to run the profile.");
            }
        case Block::kNotPositionMode:
            return QStringLiteral("A profile runs in a position loop: the drive's loop configuration is not Position.");
        // The point count was tested above, so a block for missing points can come from a read
        // older than the file; these cases stay unsaid.
        case Block::kNoPoints:
        case Block::kRunning:
        case Block::kNone: break;
    }
    return {};
}

}  // namespace jov::setup::qor::indexing
