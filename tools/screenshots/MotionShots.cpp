// The motion forms for qorshots, on a simulated drive with a motion-script area.
#include "MotionShots.h"

#include "ShotDrive.h"

#include "app/CMainFrame.h"
#include "app/CQORApp.h"
#include "config/cache/CacheEditor.h"
#include "drivesim/CatalogueDrive.h"
#include "drivesim/SimulatorLog.h"
#include "gui/motion/MotionEngineSettingsView.h"
#include "gui/motion/MotionProgramSource.h"
#include "gui/motion/MoveConfigViews.h"
#include "programs/MotionCache.h"
#include "programs/Moves.h"
#include "model/DriveModel.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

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
    return failures;
}

}  // namespace jov::setup::qor
