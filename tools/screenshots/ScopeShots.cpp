// The high-resolution scope for qorshots, live on a simulated drive with a motor.
#include "ScopeShots.h"

#include "ShotDrive.h"

#include "app/CMainFrame.h"
#include "app/CQORApp.h"
#include "control/commanders/DriveCommander.h"
#include "control/modes/BridgeControllers.h"
#include "daq/categories/SignalCategories.h"
#include "drivesim/CatalogueDrive.h"
#include "drivesim/SimulatorLog.h"
#include "drivesim/motion/MovingDrive.h"
#include "drivesim/motion/SimulationClock.h"
#include "framework/ControlId.h"
#include "gui/scope/CScopeView.h"
#include "gui/scope/CWaveFormGeneratorPane.h"
#include "gui/scope/HiResScopeSetupPane.h"
#include "gui/scope/HiResScopeView.h"
#include "gui/scope/ScopeChart.h"
#include "gui/scope/SignalMenus.h"
#include "gui/scope/WaveFormGeneratorEditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>

namespace jov::setup::qor {

namespace {

// Lets the view record for a while: the shots show what a user sees after a moment.
void Record(int milliseconds)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Chooses the item as a click on it does.
void ChooseText(QComboBox* combo, const char* text)
{
    const int row = combo->findText(QString::fromLatin1(text));
    if (row < 0)
        return;
    combo->setCurrentIndex(row);
    Q_EMIT combo->activated(row);
}

// A current square wave of 20 Hz and half an ampere, ready to be switched on.
void SetUpCurrentSquareWave(CWaveFormGeneratorPane& pane)
{
    using mfcext::mvc::FindControl;
    ChooseText(FindControl<QComboBox>(&pane, CWaveFormGeneratorPane::IdTarget), "Current Loop");
    ChooseText(FindControl<QComboBox>(&pane, CWaveFormGeneratorPane::IdType), "Square");
    pane.editor()->setDoubleParam(WaveFormGeneratorEditor::Frequency, 20.0);
    pane.editor()->setDoubleParam(WaveFormGeneratorEditor::Amplitude, 0.5);
    pane.RefreshControls();
}

}  // namespace

int RenderScopeShots(CQORApp& app, CMainFrame& frame, const ShotSaver& save)
{
    // Forms the shots before closed are deleted later; one of them may still hold the one
    // acquisition engine a process may have.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    namespace drivesim = motion::drivesim;
    drivesim::SimulatorLog log;
    drivesim::SimulationSettings motion;
    drivesim::CatalogueDriveSettings settings;
    settings.identity.digitalInputs = 8;
    drivesim::MovingDrive::Prepare(settings, motion);
    drivesim::CatalogueDrive drive(settings, log);
    drivesim::WallClock clock;
    drivesim::MovingDrive moving(drive, motion, clock, log);
    ShotDrive served(app, moving.Store(), "simulated scope drive");
    if (!served.Connected())
        return 1;
    SignalCategories::Instance().refresh(served.Forms().GetDriveController());
    auto* view = qobject_cast<HiResScopeView*>(app.OpenView(HiResScopeView::kTemplateId));
    if (view == nullptr) {
        std::fprintf(stderr, "qorshots: the high-resolution scope did not open\n");
        return 1;
    }
    using mfcext::mvc::FindControl;
    auto* mode = FindControl<QComboBox>(view->setupPane(), HiResScopeSetupPane::IdMode);
    FindControl<QCheckBox>(view, HiResScopeView::IdTimeCheck)->click();
    auto* cursor = FindControl<QComboBox>(view, HiResScopeView::IdCursor1Signal);
    if (cursor->count() > 1) {
        cursor->setCurrentIndex(1);
        Q_EMIT cursor->activated(1);
    }
    for (const char* name : {"Auto", "Normal", "Single", "Roll"}) {
        ChooseText(mode, name);
        Record(1500);
        save(frame, QStringLiteral("hires-scope-%1").arg(QString::fromLatin1(name).toLower()));
    }
    // The generator's current square wave in Auto mode at 20 msec a division, the motor's current
    // following it.
    ChooseText(mode, "Auto");
    ChooseText(FindControl<QComboBox>(view->setupPane(), HiResScopeSetupPane::IdTimeDivision), "20 msec");
    motion::host::control::WaveformCommander commander(served.Forms().GetDriveController());
    CWaveFormGeneratorPane* pane = view->waveformPane();
    SetUpCurrentSquareWave(*pane);
    if (commander.GetBridgeController()->SetEnable(true)) {
        FindControl<QCheckBox>(pane, CWaveFormGeneratorPane::IdOnOff)->click();
        Record(1500);
        save(frame, QStringLiteral("hires-scope-waveform"));
        // The bridge off first: the generator then stops without a message.
        commander.StopTestMode(true);
        Record(1200);
    }
    // A recorded capture imported again, then the view as a lost drive leaves it.
    QTemporaryDir folder;
    const QString capture = folder.filePath(QStringLiteral("capture.csv"));
    view->setFileChooser([&capture](bool) { return capture; });
    auto* record = FindControl<QPushButton>(view, HiResScopeView::IdDataCapture);
    record->click();
    Record(1500);
    record->click();
    FindControl<QPushButton>(view, HiResScopeView::IdImport)->click();
    QApplication::processEvents();
    save(frame, QStringLiteral("hires-scope-imported"));
    FindControl<QPushButton>(view, HiResScopeView::IdLiveData)->click();
    view->goOffline();
    QApplication::processEvents();
    save(frame, QStringLiteral("hires-scope-offline"));
    SignalMenus& menus = view->setupPane()->signalMenus();
    for (bool advanced : {false, true}) {
        QMenu* menu = menus.menu(advanced);
        menu->popup(frame.geometry().center());
        QApplication::processEvents();
        save(*menu, advanced ? QStringLiteral("hires-scope-advanced-menu") : QStringLiteral("hires-scope-basic-menu"));
        menu->hide();
    }
    app.CloseAllDocuments();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return RenderClassicScopeShots(app, frame, save);
}

int RenderClassicScopeShots(CQORApp& app, CMainFrame& frame, const ShotSaver& save)
{
    // The classic scope and its waveform generator on a drive of protocol index 17.
    namespace drivesim = motion::drivesim;
    drivesim::SimulatorLog log;
    drivesim::SimulationSettings motion;
    drivesim::CatalogueDriveSettings settings;
    settings.protocolIndex = 17;
    drivesim::MovingDrive::Prepare(settings, motion);
    drivesim::CatalogueDrive drive(settings, log);
    drivesim::WallClock clock;
    drivesim::MovingDrive moving(drive, motion, clock, log);
    ShotDrive served(app, moving.Store(), "simulated classic scope drive");
    if (!served.Connected())
        return 1;
    SignalCategories::Instance().refresh(served.Forms().GetDriveController());
    auto* view = qobject_cast<CScopeView*>(app.OpenView(CScopeView::kTemplateId));
    if (view == nullptr) {
        std::fprintf(stderr, "qorshots: the classic scope did not open\n");
        return 1;
    }
    using mfcext::mvc::FindControl;
    FindControl<QCheckBox>(view, CScopeView::IdTimeCheck)->click();
    Record(2000);
    save(frame, QStringLiteral("classic-scope-live"));
    CWaveFormGeneratorPane* pane = view->waveformPane();
    SetUpCurrentSquareWave(*pane);
    QApplication::processEvents();
    save(*pane, QStringLiteral("waveform-generator"));
    // A recorded trace imported again, then the view as a lost drive leaves it.
    QTemporaryDir folder;
    const QString capture = folder.filePath(QStringLiteral("classic.csv"));
    view->setFileChooser([&capture](bool) { return capture; });
    view->toggleDataCapture();
    Record(1500);
    view->toggleDataCapture();
    view->importData();
    QApplication::processEvents();
    save(frame, QStringLiteral("classic-scope-imported"));
    view->returnToLiveData();
    view->goOffline();
    QApplication::processEvents();
    save(frame, QStringLiteral("classic-scope-offline"));
    app.CloseAllDocuments();
    return 0;
}

}  // namespace jov::setup::qor
