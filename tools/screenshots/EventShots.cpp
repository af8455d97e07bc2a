#include "EventShots.h"

#include "app/CMainFrame.h"
#include "app/CQORApp.h"
#include "gui/driveconfig/events/EventGrid.h"
#include "gui/driveconfig/events/EventViews.h"

#include <cstdio>

namespace jov::setup::qor {

int RenderEventForms(CQORApp& app, CMainFrame& frame, const ShotSaver& save)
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
            if (grid->item(row, CEventConfigView::GroupColumn)->text() == QStringLiteral("Fault")) {
                view->ToggleCategory(view->CategoryOfRow(row));
                break;
            }
        }
        save(frame, QStringLiteral("event-configuration-fault"));
        CEventConfigView::CollapseAll();
    }
    app.CloseAllDocuments();
    return failed;
}

}  // namespace jov::setup::qor
