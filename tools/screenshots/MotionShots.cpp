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
#include "gui/motion/MotionEngineSettingsView.h"
#include "gui/motion/MotionExecPanes.h"
#include "gui/motion/MotionTabPanel.h"
#include "gui/motion/MotionProgramSource.h"
#include "gui/motion/MoveConfigViews.h"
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

template <class Index>
void Store(programs::MotionCache& cache, std::unique_ptr<Index> index)
{
    index->SetVelocity(100.0);
    index->SetAcceleration(1000.0);
    index->SetDeceleration(500.0);
    index->SetDwell(0.5);
    auto move = std::make_unique<programs::MoveStep>();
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
    while (status->Landed() == landed && waited.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::processEvents();
}

// Every page of the motion panel, as the motion-panel command shows it.
int RenderMotionPanel(CMainFrame& frame, FormSession& session, const ShotSaver& save)
{
    indexing::CMotionTabPanel panel(&frame);
    panel.SetSession(&session);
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

int RenderMotionShots(CQORApp& app, CMainFrame& frame, const ShotSaver& save)
{
    namespace drivesim = motion::drivesim;
    drivesim::SimulatorLog log;
    drivesim::CatalogueDriveSettings settings;
    drivesim::CatalogueDrive drive(settings, log);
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
        view->IndexDialog()->SelectPosition(5);
        save(frame, QStringLiteral("indexing-new"));
    } else {
        std::fprintf(stderr, "qorshots: the Indexing form did not open\n");
        ++failures;
    }
    app.CloseAllDocuments();
    // Two jog speeds of the drive's.
    served.Forms().GetTransferSet()->EnsureTransfer(motion::drive::transfer::kJoggingGroup);
    auto& jogging = served.Forms().GetDriveModel1()->GetMotion().jogging;
    jogging.speeds = {5000.0, 10000.0, 0.0, 0.0};
    jogging.maxAcceleration = 200000.0;
    jogging.maxDeceleration = 100000.0;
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
    if (!drive::GetMotionProgramSource(controller)->Store(error) ||
        !controller->GetStoreExchange(2)->ExchangeModified())
        std::fprintf(stderr, "qorshots: the indexes were not stored: %s\n", error.c_str());
    served.Forms().GetDriveModel0()->GetMotion().jogging = jogSpeeds;
    served.Forms().GetDriveModel1()->GetMotion().jogging = jogSpeeds;
    failures += RenderMotionPanel(frame, served.Forms(), save);
    return failures;
}

}  // namespace jov::setup::qor
