/*
 * Applies a data editor's group through a form transaction and marks the editor's groups only once
 * that has succeeded. False means either no session or a failed transaction.
 */
#include "app/EditorApply.h"

#include "app/session/FormTransaction.h"
#include "framework/IFormSession.h"
#include "framework/editors/JOVDataEditor.h"

namespace jov::setup::qor {

bool ApplyEditorGroup(mfcext::mvc::JOVDataEditor& editor, int group, bool eachParameter)
{
    mfcext::mvc::IFormSession* session = editor.GetSession();
    if (session == nullptr)
        return false;
    mfcext::mvc::FormTransaction::Plan plan = mfcext::mvc::FormTransaction::WriteGroup(group, eachParameter);
    // The editor says itself which groups it changed.
    plan.editKinds.clear();
    // Left filled, the plan would name changed groups as well as the editor.
    plan.changedGroups.clear();
    if (!mfcext::mvc::FormTransaction(*session).Apply(plan).Succeeded())
        return false;
    mfcext::mvc::MarkEditorGroupsChanged(editor);
    return true;
}

}  // namespace jov::setup::qor
