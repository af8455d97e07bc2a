#include "framework/CJOVSaveDlg.h"

namespace jov::mfcext::mvc {

CJOVSaveDlg::CJOVSaveDlg(QWidget* parent, bool connected) : QDialog(parent), connected_(connected)
{}

bool CJOVSaveDlg::SetStoreFollowsKeep(bool request)
{
    storeFollowsKeep_ = connected_ && request;
    return storeFollowsKeep_;
}

void CJOVSaveDlg::ClearChoices()
{
    keep_ = store_ = save_ = false;
}

void CJOVSaveDlg::SetResult(int code)
{
    result_ = code;
    if (code != ResultOk) {
        ClearChoices();
    }
}

void CJOVSaveDlg::accept()
{
    ReadStoreChoice();
    ReadKeepChoice();
    ReadSaveChoice();
    const bool none = !keep_ && !store_ && !save_;
    if (none || (changesMade_ && !keep_)) {
        SetResult(ResultNo);
        done(ResultNo);
        return;
    }
    SetResult(ResultOk);
    done(ResultOk);
}

void CJOVSaveDlg::reject()
{
    SetResult(ResultCancel);
    done(ResultCancel);
}

}  // namespace jov::mfcext::mvc
