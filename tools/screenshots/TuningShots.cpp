// The loop-tuning forms and dialogs for qorshots, on a simulated drive whose loops are tuned for
// its motor.
#include "TuningShots.h"

#include "ShotDrive.h"

#include "app/CMainFrame.h"
#include "app/CQORApp.h"
#include "drivesim/CatalogueDrive.h"
#include "drivesim/SimulatorLog.h"
#include "drivesim/motion/MovingDrive.h"
#include "drivesim/motion/SimulationClock.h"
#include "gui/tuning/AutoTuneChartsDlg.h"
#include "gui/tuning/AutoTuneTransferFuncDlg.h"
#include "gui/tuning/CurrentLoopView.h"
#include "gui/tuning/GainSetView.h"
#include "gui/tuning/ResultChartPanes.h"
#include "gui/tuning/filters/AdvancedLoopSettingsView.h"
#include "gui/tuning/filters/BiquadEditor.h"
#include "gui/tuning/filters/BiquadFiltersView.h"
#include "gui/tuning/filters/LoopFilterSettingsView.h"
#include "model/DriveModel.h"

#include <cmath>
#include <complex>
#include <cstdio>

namespace jov::setup::qor {

namespace {

namespace drivesim = motion::drivesim;
namespace autotune = motion::host::AutoTune;

constexpr int kInductionMotor = 5;

// A second-order loop of 300 Hz, as an identification finds it: the model at 60 frequencies and
// the measurement at every third of them, a little off.
void BodeOfASecondOrderLoop(std::vector<autotune::FrequencyPoint>& model,
                            std::vector<autotune::FrequencyPoint>& measured)
{
    constexpr double kNatural = 300.0;
    constexpr double kDamping = 0.5;
    for (int i = 0; i < 60; ++i) {
        // Evenly spaced on a logarithmic axis: i = 0 gives 10^0.5, about 3.2 Hz, and i = 59 gives
        // 10^3.5, about 3162 Hz. Dividing by 59 puts the last of the 60 points on the upper end.
        const double frequency = std::pow(10.0, 0.5 + i * 3.0 / 59.0);
        // The frequency is taken relative to the natural one. At 300 Hz s is j, s * s + 1 vanishes
        // and the response is 1 / j, which is 0 dB at -90 degrees.
        const std::complex<double> s(0.0, frequency / kNatural);
        const std::complex<double> response = 1.0 / (s * s + 2.0 * kDamping * s + 1.0);
        const autotune::FrequencyPoint point{frequency, 20.0 * std::log10(std::abs(response)),
                                             std::arg(response) * 180.0 / M_PI};
        model.push_back(point);
        // Takes i = 0, 3, ... 57, so 20 points, at most 0.8 dB and 3 degrees off. The error comes
        // from the index and not from a random source, so it is the same on every run.
        if (i % 3 == 0)
            measured.push_back({frequency, point.magnitude + 0.8 * std::sin(i), point.phase - 3.0 * std::cos(i)});
    }
}

}  // namespace

// One drive serves all the forms, so a change made for one shot is still there for the next and
// the order of the shots matters. Only forms that did not open are counted here; pictures that
// cannot be written are the saver's business.
int RenderTuningShots(CQORApp& app, CMainFrame& frame, const ShotSaver& save)
{
    drivesim::SimulatorLog log;
    drivesim::SimulationSettings motion;
    drivesim::CatalogueDriveSettings settings;
    drivesim::MovingDrive::Prepare(settings, motion);
    drivesim::CatalogueDrive drive(settings, log);
    drivesim::ManualClock clock;
    drivesim::MovingDrive moving(drive, motion, clock, log);
    // Declared after the drive and its store, so it is destroyed first and disconnects while they
    // still exist, on the early return too.
    ShotDrive served(app, moving.Store(), "simulated tuning drive");
    if (!served.Connected())
        return 1;
    FormSession& forms = served.Forms();
    int failures = 0;
    // Closes the form after its picture, so that the next shot starts without it. A form that does
    // not open is counted and the remaining shots still run.
    const auto shoot = [&](int templateId, const char* name) {
        if (app.OpenView(templateId) == nullptr) {
            std::fprintf(stderr, "qorshots: form %d did not open\n", templateId);
            ++failures;
            return;
        }
        save(frame, QString::fromLatin1(name));
        app.CloseAllDocuments();
    };
    shoot(CurrentLoopView::kTemplateId, "current-loop");
    // The same drive as an induction motor's: the flux loop joins.
    forms.GetDriveModel1()->GetElectrical().GetMotor().SetMotorType(kInductionMotor);
    // The motor type is not set back afterwards, so the forms from here on also see an induction
    // motor.
    shoot(CurrentLoopView::kTemplateId, "current-loop-induction");
    shoot(GainSet0View::kTemplateId, "gain-set-0");
    shoot(GainSet1View::kTemplateId, "gain-set-1");
    {
        std::vector<autotune::FrequencyPoint> model;
        std::vector<autotune::FrequencyPoint> measured;
        BodeOfASecondOrderLoop(model, measured);
        AutoTuneChartsDlg dialog(model, measured, &frame);
        save(dialog, QStringLiteral("auto-tune-bode"));
    }
    {
        // The result charts of "All Plots" with a run's data: the loop's step and its Bode plot.
        AutoTuneChartData data;
        data.inputName = QStringLiteral("Current Command");
        data.inputUnits = QStringLiteral("A");
        data.outputName = QStringLiteral("Current Measured");
        data.outputUnits = QStringLiteral("A");
        BodeOfASecondOrderLoop(data.modelResponse, data.measuredResponse);
        // 61 points 50 us apart, from 0 to 3 ms.
        for (int i = 0; i <= 60; ++i) {
            const double t = i * 50e-6;
            // A damped rise from exactly 0 at t = 0 towards 1: at 0.4 ms it is 1 - 0.368 * 0.878,
            // about 0.68, and by 3 ms the remainder is below 0.001.
            const double rise = 1.0 - std::exp(-t / 0.4e-3) * std::cos(t / 0.8e-3);
            data.stepModel.push_back({t, 1.0, rise});
            data.stepMeasured.push_back({t, 1.0, rise + 0.01 * std::sin(i)});
        }
        const auto pane = CreateResultsChartsPane(AutoTuneResultsChartsPaneBase::AllPlots, nullptr);
        pane->InitializePane();
        // The pane has no parent whose layout would size it.
        pane->resize(1100, 650);
        pane->SetChartData(data);
        pane->Redraw();
        save(*pane, QStringLiteral("auto-tune-result-charts"));
    }
    {
        // A second-order discrete loop at 50 us, as an identification finds it.
        AutoTuneTransferFuncDlg dialog({0, 0.0048, 0.0046}, {1, -1.9, 0.9094}, 49.9, &frame);
        // Numerator and denominator both sum to 0.0094, so the loop in the picture has a
        // steady-state gain of 1.
        save(dialog, QStringLiteral("auto-tune-transfer-function"));
    }
    // The picture names count from 0 and the classes from 1, hence Biquad2FiltersView in
    // "biquad-filters-1".
    shoot(Biquad2FiltersView::kTemplateId, "biquad-filters-1");
    // Not done through shoot, because the panes are edited between opening the form and saving it.
    if (auto* view = qobject_cast<Biquad1FiltersView*>(app.OpenView(Biquad1FiltersView::kTemplateId))) {
        // A notch on the current command, and a custom stage with its coefficients shown.
        BiquadEditor* notch = view->Pane(0)->Editor();
        notch->setEnumParam(BiquadEditor::Location, BiquadEditor::CurrentCommand);
        notch->setEnumParam(BiquadEditor::Type, BiquadEditor::Notch);
        notch->setDesign(BiquadEditor::Frequency, 400.0);
        notch->setDesign(BiquadEditor::Q, 2.0);
        notch->pushCoefficients();
        view->Pane(1)->Editor()->setEnumParam(BiquadEditor::Location, BiquadEditor::VelocityFeedback);
        view->UpdateTitleAndControls();
        save(frame, QStringLiteral("biquad-filters-0"));
        // The edits were made for the picture only and are dropped before the form closes.
        view->DiscardChanges();
        app.CloseAllDocuments();
    } else {
        std::fprintf(stderr, "qorshots: the biquad filters did not open\n");
        ++failures;
    }
    shoot(CLoopFilterSettingsView::kTemplateId, "loop-filter");
    shoot(CAdvancedLoopSettingsView::kTemplateId, "advanced-loop");
    return failures;
}

}  // namespace jov::setup::qor
