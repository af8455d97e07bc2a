/*
 * Takes screenshots of the drive's limit forms and of the command limiter, one after the other, in
 * the application's main window. A local helper closes the form before and opens the next, so each
 * shot shows one form; where no view comes back it prints a message, adds one to the count and the
 * shot is left out. Some forms are then changed by clicking their own controls, so that their
 * handlers run as for a user, and saved in that state too.
 */
#include "LimitShots.h"

#include "app/CMainFrame.h"
#include "app/CQORApp.h"
#include "gui/driveconfig/commandsource/CCommandProfilerPropPage.h"
#include "gui/driveconfig/commandsource/CCommandSourceView.h"
#include "gui/driveconfig/limits/CDriveConfStartUpView.h"
#include "gui/driveconfig/limits/CurrentMonitor.h"
#include "gui/driveconfig/limits/LimitViews.h"

#include <QCheckBox>
#include <QRadioButton>

#include <cstdio>

namespace jov::setup::qor {

int RenderLimitForms(CQORApp& app, CMainFrame& frame, mfcext::mvc::IFormSession&, const ShotSaver& save)
{
    int failed = 0;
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
    if (auto* view = qobject_cast<CDriveConfStartUpView*>(open(CDriveConfStartUpView::kTemplateId, "Power-up"))) {
        save(frame, QStringLiteral("power-up"));
        if (auto* advanced = qobject_cast<QCheckBox*>(view->Controls().Control(CDriveConfStartUpView::IdAdvanced)))
            advanced->click();
        save(frame, QStringLiteral("power-up-advanced"));
    }
    if (open(CDriveConfVoltageLimitsView::kTemplateId, "Voltage") != nullptr)
        save(frame, QStringLiteral("voltage"));
    if (auto* view =
            qobject_cast<CDriveConfCurrentLimitsView*>(open(CDriveConfCurrentLimitsView::kTemplateId, "Current"))) {
        save(frame, QStringLiteral("current"));
        if (auto* monitor = view->MonitorPane()) {
            // The click is a toggle: it shows the levels on the assumption that the high check box
            // starts out clear.
            if (auto* high =
                    qobject_cast<QCheckBox*>(monitor->Controls().Control(CurrentMonitorConfPane::IdHighEnabled)))
                high->click();
        }
        save(frame, QStringLiteral("current-monitor"));
    }
    if (open(CDriveConfVelocityLimitsView::kTemplateId, "Velocity") != nullptr)
        save(frame, QStringLiteral("velocity"));
    if (open(CDriveConfPositionLimitsView::kTemplateId, "Position") != nullptr)
        save(frame, QStringLiteral("position"));
    if (open(CDriveConfStopView::kTemplateId, "Stop") != nullptr)
        save(frame, QStringLiteral("stop"));
    // The command limiter of the loop the drive has, with its first limiter chosen.
    if (auto* view = qobject_cast<CCommandSourceView*>(
            open(CCommandSource0View::kTemplateId, "Configure Command Source 0 (command limiter)"))) {
        if (auto* page = view->LimiterPage()) {
            // The linear ramp is tried first, and acceleration with deceleration only if that
            // button is missing, hidden or disabled. isHidden() is true only for a button hidden
            // itself, so a button on a page not yet shown still counts. With neither on offer the
            // shot is saved with the limiter as it was.
            for (int choice : {CCommandProfilerPropPage::IdLinearRamp, CCommandProfilerPropPage::IdAccelDecel}) {
                auto* radio = qobject_cast<QRadioButton*>(page->Controls().Control(choice));
                if (radio != nullptr && !radio->isHidden() && radio->isEnabled()) {
                    radio->click();
                    break;
                }
            }
        }
        save(frame, QStringLiteral("command-limiter"));
    }
    app.CloseAllDocuments();
    return failed;
}

}  // namespace jov::setup::qor
