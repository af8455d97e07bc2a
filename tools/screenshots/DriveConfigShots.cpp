/*
 * Opens the drive configuration forms one after another on the given session, sets some of them to
 * a more telling state and saves the main window with each. The forms edit the session's working
 * model, and whatever is open is closed before the next form opens. Once the forms are really
 * deleted, the function adds conflicting digital inputs to the model for the conflict dialog,
 * shows the preset dialog, and ends with the command-source panes. The result counts forms that
 * did not open.
 */
#include "DriveConfigShots.h"

#include "CommandSourceShots.h"

#include "app/CMainFrame.h"
#include "app/CQORApp.h"
#include "framework/IFormSession.h"
#include "gui/driveconfig/analog/CIOConfAnalogInputsView.h"
#include "gui/driveconfig/commandsource/CCommandSourceView.h"
#include "gui/driveconfig/commandsource/CommandSourcePanes.h"
#include "gui/driveconfig/homing/CHomingParametersPage.h"
#include "gui/driveconfig/homing/HomeHardStopPane.h"
#include "gui/driveconfig/io/AnalogOutputs.h"
#include "gui/driveconfig/io/CPDIOConflictDlg.h"
#include "gui/driveconfig/io/DigitalIOViews.h"
#include "gui/driveconfig/io/PLSConfigView.h"
#include "gui/driveconfig/units/CUserUnitsView.h"
#include "gui/driveconfig/thermal/TemperatureEditors.h"
#include "gui/driveconfig/thermal/TemperatureViews.h"
#include "gui/driveconfig/thermal/ThermalRegulationView.h"
#include "model/DriveModel.h"
#include "model/devices/DeviceFactory.h"
#include "model/devices/SimpleDevices.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>

#include <cstdio>

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;

// Digital inputs 1 and 2 with functions, and a PWM input about to take both pins.
std::unique_ptr<model::Device> ConflictingPwmInput(model::DriveModel& working)
{
    auto& signals = working.GetDigital().GetSignalSet();
    for (int number : {0, 1}) {
        // A signal that the drive already has is reused, so the set does not get a second one with
        // the same number. Numbers count from zero: 0 is input 1.
        if (signals.FindSignal(model::digital::SignalKind::DigitalInput, number) == nullptr)
            signals.AddSignal(std::make_unique<model::digital::DigitalInput>(number));
        auto device = model::CreateDevice(model::DeviceType::DigitalInput, 0, number, &signals, nullptr);
        // The cast is unchecked and relies on CreateDevice making a Device_PDIO for the
        // DigitalInput type. The functions are set while the pointer is still held here, as the
        // next line gives the device away.
        static_cast<model::Device_PDIO*>(device.get())->GetFunctions(1) = {number == 0 ? 24u : 19u};
        working.GetElectrical().GetDeviceSet().AddDevice(std::move(device), model::DeviceSet::kDriveLevel);
    }
    auto pwm = std::make_unique<model::digital::PWMInput>();
    // The pulse signal takes 1u, and the direction signal takes 1u and then 2u, so that the sensor
    // claims both pins given functions above.
    pwm->SetElement(0, 1u, 0, 0, 0, 0);
    auto direction = std::make_unique<model::digital::PWMDirInput>();
    direction->SetElement(0, 1u, 0, 0, 0, 0);
    direction->SetElement(1, 2u, 0, 0, 0, 0);
    signals.AddSignal(std::move(pwm));
    signals.AddSignal(std::move(direction));
    // The signals are already in the set when AssignSignal refers to them by kind and number 0.
    // The device itself is not added to the model's device set: it is still a candidate, and the
    // caller owns it. It was created with a pointer to the model's signals, so it must not outlive
    // the model.
    auto device = model::CreateDevice(model::DeviceType::PWMSensor, 0, 0, &signals, nullptr);
    device->AssignSignal(model::digital::SignalKind::PWMInput, 0, true);
    device->AssignSignal(model::digital::SignalKind::PWMDirInput, 0, true);
    return device;
}

}  // namespace

int RenderDriveConfigForms(CQORApp& app, CMainFrame& frame, mfcext::mvc::IFormSession& forms, const ShotSaver& save)
{
    int failed = 0;
    // Gives null when the form does not open. The casts below pass null on, so that form's
    // pictures are skipped and the run continues with the next one.
    const auto open = [&](int templateId, const char* what) {
        // The shots change the forms: each goes without the save question.
        app.CloseAllDocuments();
        QWidget* view = app.OpenView(templateId);
        if (view == nullptr) {
            std::fprintf(stderr, "qorshots: the %s form did not open\n", what);
            ++failed;
        }
        return view;
    };
    if (auto* view = qobject_cast<CUserUnitsView*>(open(CUserUnitsView::kTemplateId, "User Units"))) {
        save(frame, QStringLiteral("user-units"));
        // The plain picture is saved first, since the click changes the form. findChild without a
        // name takes the first check box it finds.
        view->findChild<QCheckBox*>()->click();
        save(frame, QStringLiteral("user-units-custom"));
    }
    if (auto* view = qobject_cast<PLSConfigView*>(open(PLSConfigView::kTemplateId, "Programmable Limit Switch"))) {
        auto* source = view->findChild<QComboBox*>();
        source->setCurrentIndex(1);
        // Qt emits activated for a choice by the user and not for setCurrentIndex, so the signal
        // is sent by hand to make the form react. The other combo boxes below are driven the same
        // way.
        Q_EMIT source->activated(1);
        if (auto* enable = view->Pattern(0)->findChild<QCheckBox*>())
            enable->click();
        save(frame, QStringLiteral("programmable-limit-switch"));
    }
    if (auto* view =
            qobject_cast<CIOConfAnalogOuputsView*>(open(CIOConfAnalogOuputsView::kTemplateId, "Analog Outputs"))) {
        if (view->Pane(0) != nullptr)
            view->Pane(0)->ChooseSignal(20);
        save(frame, QStringLiteral("analog-outputs"));
    }
    if (auto* view = qobject_cast<CHomingParametersPage*>(open(CHomingParametersPage::kTemplateId, "Home"))) {
        save(frame, QStringLiteral("home"));
        // The pane is asked for after the click, which may be what brings it up; without it the
        // picture is taken with no criterion chosen.
        if (auto* hardStop = qobject_cast<QCheckBox*>(view->Controls().Control(CHomingParametersPage::IdHardStop)))
            hardStop->click();
        if (view->HardStopPane() != nullptr)
            view->HardStopPane()->Criterion(HomeHardStopPane::IdFollowingError)->click();
        save(frame, QStringLiteral("home-to-hard-stop"));
    }
    if (auto* view =
            qobject_cast<CCommandSource0View*>(open(CCommandSource0View::kTemplateId, "Configure Command Source 0"))) {
        save(frame, QStringLiteral("configure-command-source-0"));
        auto* sources = qobject_cast<QComboBox*>(view->Controls().Control(CCommandSourceView::IdCommandSource));
        // The entry is looked up by its data, not its position; 6 is also the first argument of
        // the interface input sources in RenderCommandSourcePanes. A missing combo box or entry
        // gives -1, and the form is then saved as it stands.
        const int interfaceInput = sources != nullptr ? sources->findData(6) : -1;
        if (interfaceInput >= 0) {
            sources->setCurrentIndex(interfaceInput);
            Q_EMIT sources->activated(interfaceInput);
        }
        save(frame, QStringLiteral("configure-command-source-0-interface-input"));
    }
    if (auto* view = qobject_cast<CConfTemperatureView*>(open(CConfTemperatureView::kTemplateId, "Temperature"))) {
        save(frame, QStringLiteral("temperature"));
        auto* type = qobject_cast<QComboBox*>(view->Controls().Control(CConfTemperatureView::IdSourceType));
        // The enumerator serves as the index, so the entries of the combo box must keep the order
        // of the enumeration.
        type->setCurrentIndex(CConfTemperatureView::InterfaceInput);
        Q_EMIT type->activated(CConfTemperatureView::InterfaceInput);
        save(frame, QStringLiteral("temperature-interface-input"));
    }
    if (open(CConfThermistorView::kTemplateId, "Thermistor") != nullptr)
        save(frame, QStringLiteral("thermistor"));
    if (auto* view = qobject_cast<ConfThermalView*>(open(ConfThermalView::kTemplateId, "Thermal Regulation"))) {
        save(frame, QStringLiteral("thermal-regulation"));
        // The external regulation on interface input 1 draws its curve.
        auto* option = qobject_cast<QComboBox*>(view->Controls().Control(ConfThermalView::IdOption));
        // The option is found by its label, so this text must match the one in the form exactly.
        option->setCurrentIndex(option->findText(QStringLiteral("External Thermal Reg. User Params")));
        Q_EMIT option->activated(option->currentIndex());
        auto* type = qobject_cast<QComboBox*>(view->Controls().Control(ConfThermalView::IdSourceType));
        type->setCurrentIndex(ConfThermalView::InterfaceInput);
        Q_EMIT type->activated(ConfThermalView::InterfaceInput);
        // The source pane depends on the type just chosen, so it is fetched only now. Checking the
        // first entry selects interface input 1, and pending events are handled before the limits
        // are set.
        if (auto* inputs = qobject_cast<CCSInterfaceInputDialog*>(view->SourcePane());
            inputs != nullptr && inputs->List()->count() > 0) {
            inputs->List()->item(0)->setCheckState(Qt::Checked);
            QApplication::processEvents();
        }
        // Levels an engineer would set: limiting from 60, cut off at 100, back on at 70.
        auto* editor = view->Editor();
        // The values go straight to the editor and not through the form's controls, giving 60 < 70
        // < 100 for start, back on and cut off.
        editor->setDoubleParam(TemperatureLimitsEditor::Active, 100.0);
        editor->setDoubleParam(TemperatureLimitsEditor::StartLimit, 60.0);
        editor->setDoubleParam(TemperatureLimitsEditor::Inactive, 70.0);
        // Brings the controls in line with the editor, which was changed behind them; without it
        // the picture could show the earlier levels.
        view->UpdateTitleAndControls();
        save(frame, QStringLiteral("thermal-regulation-external"));
    }
    if (open(CIOConfAnalogInputsView::kTemplateId, "Analog Inputs") != nullptr)
        save(frame, QStringLiteral("analog-inputs"));
    if (open(CIO_DigitalInputsView::kTemplateId, "Digital Inputs") != nullptr)
        save(frame, QStringLiteral("digital-inputs"));
    if (open(CIO_DigitalOutputsView::kTemplateId, "Digital Outputs") != nullptr)
        save(frame, QStringLiteral("digital-outputs"));
    app.CloseAllDocuments();
    // The closed forms go now, with the live polls of their panes, before their session does.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    {
        // This changes the working model, so it waits until the digital input forms have been
        // saved. The dialog gets a plain pointer while ownership stays here, and as pwm is
        // declared first, the dialog is destroyed before the device.
        auto pwm = ConflictingPwmInput(*forms.GetDriveModel1());
        CPDIOConflictDlg dialog(&frame);
        dialog.Update(&forms, pwm.get());
        save(dialog, QStringLiteral("digital-io-conflicts"));
    }
    {
        // The callback answers true for whatever number it gets, so the dialog can be shown
        // without a tuning form behind it.
        CCustomPresetOptions dialog([](int) { return true; }, &frame);
        dialog.SetPreset(QStringLiteral("Velocity Tuning"), 1);
        save(dialog, QStringLiteral("custom-preset-options"));
    }
    // Comes last because it edits the same working model and ends by discarding the groups it
    // touched. It returns nothing, so it adds nothing to the count.
    RenderCommandSourcePanes(frame, forms, save);
    return failed;
}

}  // namespace jov::setup::qor
