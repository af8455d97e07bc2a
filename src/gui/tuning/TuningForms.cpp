/*
 * Builds the group boxes that forms put their panes in. Both helpers make the box a child of the
 * view, which as its Qt parent deletes it, and register it under its control id so that it can be
 * found again.
 */
#include "gui/tuning/TuningForms.h"

#include "framework/ControlId.h"
#include "framework/views/CJOVSetupView.h"

#include <QGroupBox>
#include <QVBoxLayout>

namespace jov::setup::qor {

QGroupBox* MakeInfoPlaceholder(mfcext::mvc::CJOVSetupView& view, int id)
{
    auto* info = new QGroupBox(QStringLiteral("QOR Information"), &view);
    mfcext::mvc::SetControlId(info, id);
    view.AddControl(id, info);
    info->hide();
    return info;
}

QGroupBox* MakePaneGroup(mfcext::mvc::CJOVSetupView& view, const QString& title, int groupId, int placeholderId)
{
    auto* group = new QGroupBox(title, &view);
    // Room for a slider's scale to be read.
    group->setMinimumWidth(group->fontMetrics().averageCharWidth() * 70);
    mfcext::mvc::SetControlId(group, groupId);
    view.AddControl(groupId, group);
    auto* layout = new QVBoxLayout(group);
    // An empty widget that holds the pane's place inside the box.
    auto* placeholder = new QWidget(group);
    mfcext::mvc::SetControlId(placeholder, placeholderId);
    view.AddControl(placeholderId, placeholder);
    layout->addWidget(placeholder);
    return group;
}

}  // namespace jov::setup::qor
