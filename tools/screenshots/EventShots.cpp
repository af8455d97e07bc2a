/*
 * Takes screenshots of the event forms and of a multimeter on a connected drive session. Control
 * runs straight through one function: a local helper closes whatever is open and opens the next
 * form, the saver takes the picture, and a form that yields no view is reported on stderr, counted
 * and passed over. The multimeter is not a document of the application but a panel on the session,
 * so it is opened, polled, saved and closed by hand.
 */
#include "EventShots.h"

#include "app/CMainFrame.h"
#include "app/CQORApp.h"
#include "gui/driveconfig/events/EventGrid.h"
#include "gui/driveconfig/events/EventViews.h"
#include "gui/driveconfig/multimeter/CMMeterPane.h"
#include "gui/driveconfig/multimeter/CMultiMeterPanel.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace jov::setup::qor {

int RenderEventForms(CQORApp& app, CMainFrame& frame, mfcext::mvc::DriveSession& session, const ShotSaver& save)
{
    int failed = 0;
    const auto open = [&](int templateId, const char* what) {
        app.CloseAllDocuments();
        QWidget* view = app.OpenView(templateId);
        if (view == nullptr) {
            std::fprintf(stderr, "qorshots: the %s form did not open\n", what);
            ++failed;
        }
        return view;
    };
    if (open(CBasicEventView::kTemplateId, "Basic Event Configuration") != nullptr)
        save(frame, QStringLiteral("basic-event-configuration"));
    if (auto* view = qobject_cast<CEventConfigView*>(open(CEventConfigView::kTemplateId, "Event Configuration"))) {
        save(frame, QStringLiteral("event-configuration"));
        EventGrid* grid = view->Grid();
        for (int row = 0; row < grid->rowCount(); ++row) {
            // Stops at the first "Fault" row: one row is enough to name its category, and toggling
            // the same category again from its next row would undo the first toggle.
            if (grid->item(row, CEventConfigView::GroupColumn)->text() == QStringLiteral("Fault")) {
                view->ToggleCategory(view->CategoryOfRow(row));
                break;
            }
        }
        save(frame, QStringLiteral("event-configuration-fault"));
        CEventConfigView::CollapseAll();
    }
    app.CloseAllDocuments();
    if (auto* panel = CMultiMeterPanel::Open(&session, &frame)) {
        constexpr int kBusVoltage = 44;
        CMMeterPane* pane = panel->Pane();
        pane->selectSignal(kBusVoltage);
        // Two polls settle the choice; the third shows the value and starts both extremes.
        for (int poll = 0; poll < 4; ++poll) {
            const unsigned landed = pane->LandedReads();
            pane->Poll();
            QElapsedTimer waited;
            waited.start();
            // Polls 0 and 1 go straight on. Polls 2 and 3 run the event loop until another read
            // lands or 5 seconds pass, so a silent drive costs about 10 seconds and the shot is
            // still saved.
            while (poll >= 2 && pane->LandedReads() == landed && waited.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        save(*panel, QStringLiteral("multimeter"));
        panel->close();
    } else {
        std::fprintf(stderr, "qorshots: the multimeter did not open\n");
        ++failed;
    }
    return failed;
}

}  // namespace jov::setup::qor
