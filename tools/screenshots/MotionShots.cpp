// The motion forms for qorshots, on a simulated drive with a motion-script area.
#include "MotionShots.h"

#include "ShotDrive.h"

#include "app/CMainFrame.h"
#include "app/CQORApp.h"
#include "config/cache/CacheEditor.h"
#include "control/blockstore/BlockStoreExchange.h"
#include "control/controller/DriveController.h"
#include "drivesim/CatalogueDrive.h"
#include "drivesim/SimulatorLog.h"
#include "gui/motion/ExecutionStatusPane.h"
#include "gui/motion/JogExecPane.h"
#include "framework/RequestedItem.h"
#include "gui/motion/MotionEngineSettingsView.h"
#include "gui/motion/MotionExecPanes.h"
#include "gui/motion/MotionTabPanel.h"
#include "gui/motion/MotionProgramSource.h"
#include "gui/motion/MoveConfigViews.h"
#include "gui/motion/SeqConfigView.h"
#include "programs/Actions.h"
#include "programs/MotionCache.h"
#include "programs/Moves.h"
#include "model/DriveModel.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTabWidget>

#include <cstdio>

namespace jov::setup::qor {

namespace {

namespace programs = motion::drive::programs;

// Gives the index the same motion values as its fellows, wraps it in a move step and appends that
// to the step list of kind 0 at the index's own number: an index made with number 2 goes to
// GetStep(0, 2). The cache takes ownership, so the caller's pointer is empty afterwards.
template <class Index>
void Store(programs::MotionCache& cache, std::unique_ptr<Index> index)
{
    index->SetVelocity(100.0);
    index->SetAcceleration(1000.0);
    index->SetDeceleration(500.0);
    index->SetDwell(0.5);
    auto move = std::make_unique<programs::MoveStep>();
    // Read before the move below, which leaves the index pointer null.
    const unsigned position = static_cast<unsigned>(index->Number());
    move->AdoptIndex(std::move(index));
    cache.GetStep(0, position)->Append(std::move(move));
}

// Lets the page's status pane show what it read from the drive.
void Settle(indexing::CMotionTabPanel& panel, int page)
{
    indexing::CExecutionStatusPane* status = panel.StatusPane(page);
    status->Poll();
    QElapsedTimer waited;
    waited.start();
    const unsigned landed = status->Landed();
    // Polling only starts the read; its result arrives through the event loop. The wait ends with
    // the next landed read or after 3 seconds, and the page is then shown with whatever it has.
    while (status->Landed() == landed && waited.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    // One more round handles events the landed read has queued, such as repaints, before the
    // caller saves the panel.
    QApplication::processEvents();
}

// Every page of the motion panel, as the motion-panel command shows it.
int RenderMotionPanel(CMainFrame& frame, FormSession& session, const ShotSaver& save)
{
    // The panel lives on the stack although the frame is its parent. It is destroyed on return and
    // takes itself off the frame's children then, so the frame does not delete it a second time.
    indexing::CMotionTabPanel panel(&frame);
    panel.SetSession(&session);
    // The hint is raised to at least 360 by 560 in each direction on its own: a hint of 300 by 700
    // gives 360 by 700.
    panel.resize(panel.sizeHint().expandedTo(QSize(360, 560)));
    panel.show();
    const struct {
        int page;
        const char* name;
    } pages[] = {{indexing::CMotionTabPanel::IndexPage, "motion-panel-index"},
                 {indexing::CMotionTabPanel::DynamicPage, "motion-panel-dynamic"},
                 {indexing::CMotionTabPanel::JogPage, "motion-panel-jog"},
                 {indexing::CMotionTabPanel::PvtPage, "motion-panel-pvt"}};
    for (const auto& shown : pages) {
        panel.Tabs()->setCurrentIndex(shown.page);
        // The index and jog lists are filled from the drive and may be empty, so an entry is
        // chosen only if there is one. The choice comes before Settle, so that the status read
        // belongs to the page as it will be saved.
        if (shown.page == indexing::CMotionTabPanel::IndexPage && panel.IndexPane()->MotionList()->count() > 0)
            panel.IndexPane()->MotionList()->setCurrentIndex(0);
        if (shown.page == indexing::CMotionTabPanel::DynamicPage)
            panel.DynamicPane()->TypeList()->setCurrentIndex(1);  // "Relative"
        if (shown.page == indexing::CMotionTabPanel::JogPage && panel.JogPane()->JogList()->count() > 0)
            panel.JogPane()->JogList()->setCurrentIndex(0);
        Settle(panel, shown.page);
        save(panel, QString::fromLatin1(shown.name));
    }
    panel.hide();
    return 0;
}

}  // namespace

// "Sequencing" with a sequence of every step kind, and the editor of each step.
int RenderSequencingShots(CQORApp& app, CMainFrame& frame, const ShotSaver& save, programs::MotionCache& cache);

// Runs all motion shots on one simulated drive, so the order matters: the cache and the models
// carry their content from one form to the next. Without a connection or without motion programs
// nothing can be shown and it returns 1 at once; after that it goes on past a form that fails and
// adds up the failures, including those of the panel and the sequencing shots.
int RenderMotionShots(CQORApp& app, CMainFrame& frame, const ShotSaver& save)
{
    namespace drivesim = motion::drivesim;
    // The log and the drive are declared before the ShotDrive that serves them, so they are
    // destroyed after it.
    drivesim::SimulatorLog log;
    drivesim::CatalogueDriveSettings settings;
    settings.identity.digitalInputs = 8;
    settings.identity.digitalOutputs = 4;
    drivesim::CatalogueDrive drive(settings, log);
    // The size is written before the ShotDrive below is made, so the connection already finds a
    // drive with a motion-script area.
    drive.Dictionary().WithEditor([](motion::drive::config::CacheEditor& editor) {
        return editor.setValue<std::uint32_t>(35, 19, 4096);  // the motion-script area's size
    });
    ShotDrive served(app, drive.Store(), "simulated motion drive");
    if (!served.Connected())
        return 1;
    auto* controller = served.Forms().GetDriveController();
    if (drive::GetMotionProgramSource(controller) == nullptr) {
        std::fprintf(stderr, "qorshots: the simulated drive's motion programs were not read\n");
        return 1;
    }
    programs::MotionCache& cache = programs::MotionCache::ForDrive(controller);
    auto absolute = std::make_unique<programs::index::AbsoluteIndex>(0);
    absolute->SetTarget(250.0);
    absolute->SetName("Feed");
    Store(cache, std::move(absolute));
    // The values fit together: the window from 100 to 300 lies inside the search distance of 400.
    // The number 1 makes it the entry after "Feed", which is how SelectPosition(1) finds it below.
    auto registration = std::make_unique<programs::index::RegistrationIndex>(1);
    registration->SetSearchDistance(400.0);
    registration->SetCaptureSource(1);
    registration->SetWindowOff(0);
    registration->SetWindowEnd(300.0);
    registration->SetWindowStart(100.0);
    registration->SetPostCaptureDistance(60.0);
    registration->SetCalculationDistance(200.0);
    Store(cache, std::move(registration));

    int failures = 0;
    if (auto* view =
            qobject_cast<indexing::CIndexOnlyConfigView*>(app.OpenView(indexing::CIndexOnlyConfigView::kTemplateId))) {
        save(frame, QStringLiteral("indexing-absolute"));
        view->IndexDialog()->SelectPosition(1);
        save(frame, QStringLiteral("indexing-registration"));
        // Only positions 0 and 1 were filled above, so position 5 shows the form for an index yet
        // to be made.
        view->IndexDialog()->SelectPosition(5);
        save(frame, QStringLiteral("indexing-new"));
    } else {
        std::fprintf(stderr, "qorshots: the Indexing form did not open\n");
        ++failures;
    }
    app.CloseAllDocuments();
    // Two jog speeds of the drive's.
    served.Forms().GetTransferSet()->EnsureTransfer(motion::drive::transfer::kJoggingGroup);
    // A reference into the model: the assignments below change what the Jog form reads. They
    // follow the transfer of the group, so the values brought from the drive are the ones
    // overwritten, not the other way round.
    auto& jogging = served.Forms().GetDriveModel1()->GetMotion().jogging;
    jogging.speeds = {5000.0, 10000.0, 0.0, 0.0};
    jogging.maxAcceleration = 200000.0;
    jogging.maxDeceleration = 100000.0;
    // A copy, since auto drops the reference. It keeps the speeds for the panel further down,
    // whatever happens to the model in between.
    const auto jogSpeeds = jogging;
    if (app.OpenView(indexing::CJogOnlyConfigView::kTemplateId) != nullptr) {
        save(frame, QStringLiteral("jog"));
    } else {
        std::fprintf(stderr, "qorshots: the Jog form did not open\n");
        ++failures;
    }
    app.CloseAllDocuments();
    // The sequencer started with a sequence of the program's on the first enable.
    cache.GetStep(1, 2)->SetComment("Load Station");
    served.Forms().GetTransferSet()->EnsureTransfer(motion::drive::transfer::kMotionEngineStartupGroup);
    auto& startup = served.Forms().GetDriveModel1()->GetMotion().motionEngineStartup;
    startup.field0 = 1;
    startup.enabled = 1;
    startup.field2 = 2;
    if (app.OpenView(indexing::CMotionEngineStartUpView::kTemplateId) != nullptr) {
        save(frame, QStringLiteral("motion-engine-settings"));
    } else {
        std::fprintf(stderr, "qorshots: the Motion Engine Settings form did not open\n");
        ++failures;
    }
    app.CloseAllDocuments();
    // Indexes stored in the drive (the forms closed read the drive's programs again) and jog speeds
    // the drive holds, for the panel's pages.
    auto feed = std::make_unique<programs::index::AbsoluteIndex>(0);
    feed->SetTarget(250.0);
    feed->SetName("Feed");
    Store(cache, std::move(feed));
    auto step = std::make_unique<programs::index::RelativeIndex>(2);
    step->SetDistance(20.0);
    Store(cache, std::move(step));
    std::string error;
    // The exchange with the drive is tried only if Store has succeeded, as || stops at the first
    // failure. A failure is printed but not counted, and the panel is still rendered.
    if (!drive::GetMotionProgramSource(controller)->Store(error) ||
        !controller->GetStoreExchange(2)->ExchangeModified())
        std::fprintf(stderr, "qorshots: the indexes were not stored: %s\n", error.c_str());
    // Both models get the saved speeds here, while the Jog form above was given them in model 1
    // alone.
    served.Forms().GetDriveModel0()->GetMotion().jogging = jogSpeeds;
    served.Forms().GetDriveModel1()->GetMotion().jogging = jogSpeeds;
    failures += RenderMotionPanel(frame, served.Forms(), save);
    failures += RenderSequencingShots(app, frame, save, cache);
    return failures;
}

// Fills sequence 0 through the view with one step per function word, gives the steps their
// parameters through the cache, then selects and saves row after row. The rows, the numbers passed
// to actionOf and the names array all follow the order of insertion, so sequence 0 has to be empty
// at the start, and a change in the order of the function words needs a change in all three.
int RenderSequencingShots(CQORApp& app, CMainFrame& frame, const ShotSaver& save, programs::MotionCache& cache)
{
    cache.GetStep(1, 1)->Append(programs::MakeStepItem(0, 1, 0, 0));  // a sequence to start
    cache.GetStep(1, 0)->SetComment("Load Station");
    // Has to come before OpenView: the request tells the form which sequence to open with.
    mfcext::mvc::SetRequestedSequence(0);
    auto* view = qobject_cast<indexing::CSeqConfigView*>(app.OpenView(indexing::CSeqConfigView::kTemplateId));
    if (view == nullptr) {
        std::fprintf(stderr, "qorshots: the Sequencing form did not open\n");
        return 1;
    }
    // One tick of the view's timer: the engine's state is read on a worker and followed once
    // the read has landed.
    const unsigned polls = view->EnginePolls();
    view->Tick();
    QElapsedTimer waited;
    waited.start();
    while (view->EnginePolls() == polls && waited.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    // One step of every kind the functions tree offers, each with its editor's shot.
    const char* names[] = {"home",      "index",      "start",        "end",          "label",      "jump",
                           "if-event",  "if-input",   "if-logic-bit", "wait-event",   "wait-input", "wait-user-bit",
                           "wait-time", "wait-value", "set-output",   "set-logic-bit"};
    int row = 0;
    for (std::uint32_t word : indexing::CSeqConfigView::FunctionWords()) {
        // Words whose bits 5 to 10 are all zero give no step and do not advance the row: 0x001F is
        // passed over, while 0x0020 yields 1 and is inserted.
        if (((word >> 5) & 0x3F) == 0)
            continue;
        if (!view->InsertFunction(word, -1)) {
            std::fprintf(stderr, "qorshots: a step of word 0x%04X was not inserted\n", word);
            return 1;
        }
        ++row;
    }
    // Looks the step up afresh by its row in sequence 0. The result is null for a step that is not
    // an ActionStep, so it is called only for rows 4 to 15, from the label on.
    auto actionOf = [&](int i) {
        auto* holder = dynamic_cast<programs::ActionStep*>(cache.GetStep(1, 0)->Items()[std::size_t(i)].get());
        return holder != nullptr ? holder->GetAction() : nullptr;
    };
    namespace action = programs::action;
    static_cast<action::StepLabel*>(actionOf(4))->SetLabel("Loop");
    // The jump refers to the label's step by plain pointer while the sequence keeps ownership, so
    // the label in row 4 must already be there.
    static_cast<action::StepJump*>(actionOf(5))->SetTarget(cache.GetStep(1, 0)->Items()[4].get());
    // SetBits takes a mask, not a bit number: 1u << 6 is 64 and picks bit 6 alone.
    static_cast<action::BitSetTest*>(actionOf(6))->SetBits(1u << 6);
    static_cast<action::BitSetTest*>(actionOf(7))->SetBits(1u << 2);
    static_cast<action::BitSetTest*>(actionOf(8))->SetBits(1u << 3);
    static_cast<action::BitSetWait*>(actionOf(9))->SetBits(1u << 0);
    static_cast<action::BitSetWait*>(actionOf(10))->SetBits(1u << 1);
    static_cast<action::BitSetWait*>(actionOf(11))->SetBits(1u << 4);
    static_cast<action::WaitTime*>(actionOf(12))->SetTime(0.5);
    auto* value = static_cast<action::RegisterWait*>(actionOf(13));
    value->SetSelector(1);
    value->SetValue(2500.0);
    value->SetComparison(std::make_unique<action::DataCompare>(2));  // at or above
    static_cast<action::BitSetUnary*>(actionOf(14))->SetBits(1u << 1);
    static_cast<action::BitSetUnary*>(actionOf(15))->SetBits(1u << 3);
    actionOf(14)->SetComment("coolant on");
    // Entry 0 of the index table gets its name and motion values here. The pointer is tested
    // because the first item need not be a move step, nor need a move step hold an index.
    if (auto* table = dynamic_cast<programs::MoveStep*>(cache.GetStep(0, 0)->Items().front().get());
        table != nullptr && table->GetIndex() != nullptr) {
        auto* feed = table->GetIndex();
        feed->SetName("Feed");
        feed->SetVelocity(100.0);
        feed->SetAcceleration(1000.0);
        feed->SetDeceleration(500.0);
    }
    view->SelectSequence(0);  // the list shows the steps as they now are
    int failures = 0;
    for (int i = 0; i < row; ++i) {
        // Dropping the selection first makes the next call a real change of row, even for a row
        // that was already selected.
        view->SelectRow(-1);
        view->SelectRow(i);
        save(frame, QStringLiteral("sequencing-%1").arg(QLatin1String(names[i])));
    }
    app.CloseAllDocuments();
    return failures;
}

}  // namespace jov::setup::qor
