#include "framework/CJOVSaveDlg.h"

#include <QTimer>

namespace jov::mfcext::mvc {

CJOVSaveDlg::CJOVSaveDlg(QWidget* parent, bool connected) : QDialog(parent), connected_(connected)
{}

bool CJOVSaveDlg::SetStoreFollowsKeep(bool request)
{
    storeFollowsKeep_ = connected_ && request;
    return storeFollowsKeep_;
}

void CJOVSaveDlg::SetConnectionProbe(std::function<bool()> probe)
{
    connectionProbe_ = std::move(probe);
    if (probeTimer_ == nullptr && connectionProbe_) {
        // A drive can go without a notice reaching the question (another window closed its link).
        constexpr int kProbeMs = 250;
        probeTimer_ = new QTimer(this);
        connect(probeTimer_, &QTimer::timeout, this, [this] {
            if (NoteDriveLost())
                ShowDriveState();
        });
        probeTimer_->start(kProbeMs);
    }
}

bool CJOVSaveDlg::NoteDriveLost()
{
    if (!connected_ || !connectionProbe_ || connectionProbe_())
        return false;
    connected_ = false;
    storeFollowsKeep_ = false;
    storeSuggested_ = false;
    return true;
}

void CJOVSaveDlg::TakeSessionNotice(const QString& text)
{
    if (!notices_.contains(text))
        notices_.append(text);
    NoteDriveLost();
    ShowDriveState();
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
    // A store asked of a drive that went meanwhile is not taken for an answer: the question now
    // says the drive is gone and offers no store.
    ReadStoreChoice();
    if (NoteDriveLost()) {
        ShowDriveState();
        if (store_)
            return;
    }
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
