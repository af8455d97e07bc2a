// The process-data forms for qorshots: the CANopen mapping views with their transmission panes and
// the TPDO events on a simulated CANopen drive, the EtherCAT mapping views on a simulated EtherCAT
// drive.
#include "PdoShots.h"

#include "ShotDrive.h"

#include "app/CMainFrame.h"
#include "app/CQORApp.h"
#include "drivesim/CatalogueDrive.h"
#include "drivesim/SimulatorLog.h"
#include "gui/pdo/CPDOConfigView.h"

#include <QTreeWidget>

#include <cstdio>

namespace jov::setup::qor {

namespace {

namespace drivesim = motion::drivesim;

// Interface numbers a drive reports: its network.
constexpr std::uint16_t kCANInterface = 2;
constexpr std::uint16_t kEtherCATInterface = 3;
// The System Browser's "Network" items.
constexpr int kReceiveMapping = 32883;
constexpr int kTransmitMapping = 32884;
constexpr int kTransmitTriggers = 32885;

// Selects the header row of the PDO, as a user clicks it.
void SelectPdo(QWidget* view, std::int32_t number)
{
    auto* pdoView = qobject_cast<CPDOConfigView*>(view);
    if (pdoView == nullptr)
        return;
    if (QTreeWidgetItem* header = pdoView->FindHeader(number))
        pdoView->AssignmentList()->setCurrentItem(header);
}

struct Shot {
    int command;               // the System Browser's command that opens the form
    std::int32_t selectedPdo;  // 0: none
    const char* name;
    bool loadDefaults = false;  // press Load Defaults first
};

int RenderOnDrive(CQORApp& app, CMainFrame& frame, std::uint16_t interfaceId, std::initializer_list<Shot> shots,
                  const ShotSaver& save)
{
    drivesim::SimulatorLog log;
    drivesim::CatalogueDriveSettings settings;
    settings.identity.interfaceId = interfaceId;
    drivesim::CatalogueDrive drive(settings, log);
    ShotDrive served(app, drive.Store(), "simulated fieldbus drive");
    if (!served.Connected())
        return 1;
    int failures = 0;
    for (const Shot& shot : shots) {
        frame.OnCommand(shot.command);
        QWidget* view = frame.ActiveFormView();
        if (view == nullptr) {
            std::fprintf(stderr, "qorshots: command %d opened no form\n", shot.command);
            ++failures;
            continue;
        }
        if (auto* pdoView = qobject_cast<CPDOConfigView*>(view); pdoView != nullptr && shot.loadDefaults)
            pdoView->OnLoadDefaults();
        if (shot.selectedPdo != 0)
            SelectPdo(view, shot.selectedPdo);
        save(frame, QString::fromLatin1(shot.name));
    }
    app.CloseAllDocuments();
    return failures;
}

}  // namespace

int RenderPdoForms(CQORApp& app, CMainFrame& frame, const ShotSaver& save)
{
    int failures = RenderOnDrive(app, frame, kCANInterface,
                                 {{kReceiveMapping, 1, "pdo-can-rpdo"},
                                  {kTransmitMapping, 1, "pdo-can-tpdo"},
                                  {kTransmitTriggers, 0, "tpdo-events"}},
                                 save);
    failures +=
        RenderOnDrive(app, frame, kEtherCATInterface,
                      {{kReceiveMapping, 0, "pdo-ecat-rpdo"}, {kTransmitMapping, 1, "pdo-ecat-tpdo", true}}, save);
    return failures;
}

}  // namespace jov::setup::qor
