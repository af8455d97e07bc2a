/*
 * Decides whether a form may close and keeps the frame title in step with the modified flag.
 * SaveModified asks the user where needed, then applies, saves and stores through the view and the
 * application. A refused or failed step returns false, which makes CJOVChildFrame ignore the
 * close.
 */
#include "framework/CJOVDoc.h"

#include "framework/CJOVChildFrame.h"
#include "framework/CJOVDocTemplate.h"
#include "framework/CJOVApp.h"
#include "framework/CJOVSaveDlg.h"
#include "framework/ICloseCheck.h"
#include "framework/views/CJOVFormView.h"

namespace jov::mfcext::mvc {

CJOVDoc::CJOVDoc(CJOVDocTemplate& docTemplate, QWidget* view, CJOVChildFrame& frame)
    : QObject(&frame), docTemplate_(docTemplate), view_(view), frame_(frame)
{}

void CJOVDoc::SetModifiedFlag(bool modified)
{
    modified_ = modified;
    frame_.setWindowTitle(Title());
}

QString CJOVDoc::Title() const
{
    return modified_ ? docTemplate_.DocName() + QLatin1Char('*') : docTemplate_.DocName();
}

bool CJOVDoc::DoSave()
{
    auto* view = qobject_cast<CJOVFormView*>(view_.data());
    if (view == nullptr) {
        return false;
    }
    view->ApplyPanes();
    return view->LastApplySucceeded();
}

bool CJOVDoc::SaveModified()
{
    auto* view = qobject_cast<CJOVFormView*>(view_.data());
    if (view == nullptr) {
        // A view already destroyed gives null in both casts, and the form may then close.
        if (auto* check = dynamic_cast<ICloseCheck*>(view_.data()); check != nullptr && modified_) {
            return check->SaveModified();
        }
        return true;
    }
    if (!modified_) {
        return true;
    }
    // Good for one question only: cleared before asking, so that a cancelled question does not
    // leave the flag set for a later close.
    const bool closing = closing_;
    closing_ = false;
    const bool needsStore = view->RequiresStore();
    const bool needsReboot = view->RequiresReboot();
    CJOVApp* app = CJOVApp::Instance();

    bool keep = true;
    bool store = false;
    bool save = false;
    // With auto apply on and no store required, no question appears: keep stays true, so the
    // changes are still validated and applied.
    if (app != nullptr && (!app->IsAutoApply() || needsStore)) {
        SaveQuestion question;
        question.project = closing;
        question.storeFollowsKeep = needsStore;
        question.saveForced = app->IsSaveAs();
        const SaveAnswer answer = app->AskSessionSave(question);
        if (answer.result == CJOVSaveDlg::ResultNo) {
            view->DiscardChanges();
            return true;
        }
        if (answer.result != CJOVSaveDlg::ResultOk) {
            return false;
        }
        keep = answer.keepChanges;
        store = answer.storeToDrive;
        save = answer.saveToFile;
    }
    if (!keep && !save) {
        return true;
    }
    // Reached for a save without keep as well: the changes are applied before SaveAndStore runs.
    if (!view->ValidateAll() || !DoSave()) {
        return false;
    }
    // A save or store asked for that did not happen keeps the form open.
    if ((save || store) && app != nullptr && !app->SaveAndStore(save, store)) {
        return false;
    }
    // Comes last, so that a failed apply, save or store returns before the reset.
    if (needsReboot && app != nullptr) {
        app->ResetDrive();
    }
    return true;
}

}  // namespace jov::mfcext::mvc
