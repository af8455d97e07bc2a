#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QTimer;

namespace jov::mfcext::mvc {

// The base of the dialog that asks what to do with unsaved changes before a session is closed,
// disconnected or replaced: keep them, store them in the drive's non-volatile memory, save the
// project to a file. The concrete dialog supplies the controls and reads them through the three
// hooks; the application prepares the flags, runs it and reads the result and the choices.
class CJOVSaveDlg : public QDialog {
    Q_OBJECT
public:
    // The dialog's result codes (exec returns them as well).
    enum Result { ResultOk = 1, ResultCancel = 2, ResultNo = 7 };

    CJOVSaveDlg(QWidget* parent, bool connected);

    bool IsConnected() const { return connected_; }
    bool KeepChanges() const { return keep_; }
    bool StoreToDrive() const { return store_; }
    bool SaveToFile() const { return save_; }
    int ResultCode() const { return result_; }

    void AddChangedView(const QString& title) { changedViews_.append(title); }
    const QStringList& ChangedViews() const { return changedViews_; }

    void SetChangesMade(bool on) { changesMade_ = on; }
    void SetProject(bool on) { project_ = on; }
    void SetHideList(bool on) { hideList_ = on; }
    void SetKeepBlocked(bool on) { keepBlocked_ = on; }
    void SetSaveForced(bool on) { saveForced_ = on; }
    // The drive holds changes it has not stored: the store is offered ticked.
    void SetStoreSuggested(bool on) { storeSuggested_ = on; }
    // The store choice follows the keep choice only on a connected drive; returns the flag.
    bool SetStoreFollowsKeep(bool request);
    bool ChangesMade() const { return changesMade_; }
    bool Project() const { return project_; }
    bool HideList() const { return hideList_; }
    bool KeepBlocked() const { return keepBlocked_; }
    bool StoreFollowsKeep() const { return storeFollowsKeep_; }
    bool SaveForced() const { return saveForced_; }
    bool StoreSuggested() const { return storeSuggested_; }

    // Whether the drive still takes a store: asked while the question is open, so that a drive lost
    // under it is offered no store (the application sets it).
    void SetConnectionProbe(std::function<bool()> probe);
    // A session notice that came while the question was open: the question says it.
    void TakeSessionNotice(const QString& text);
    const QStringList& SessionNotices() const { return notices_; }

    // Stores the result code; anything but OK clears the three choices.
    void SetResult(int code);

    // OK: reads the three choices; no choice at all, or changes made without keeping them, counts
    // as No (7). Cancel: 2, no choices.
    void accept() override;
    void reject() override;

protected:
    // The drive went while the question was open, or a notice came: the concrete dialog shows the
    // notices and, once the drive is gone, offers no store.
    virtual void ShowDriveState() = 0;
    virtual void ReadStoreChoice() = 0;
    virtual void ReadKeepChoice() = 0;
    virtual void ReadSaveChoice() = 0;

    void SetKeepChoice(bool on) { keep_ = on; }
    void SetStoreChoice(bool on) { store_ = on; }
    void SetSaveChoice(bool on) { save_ = on; }

private:
    void ClearChoices();
    // Asks the probe; true when the drive was lost since the last look.
    bool NoteDriveLost();

    bool keep_ = false;
    bool store_ = false;
    bool save_ = false;
    QStringList changedViews_;
    bool connected_;
    bool changesMade_ = false;
    bool project_ = false;
    bool hideList_ = false;
    bool keepBlocked_ = false;
    bool storeFollowsKeep_ = false;
    bool saveForced_ = false;
    bool storeSuggested_ = false;
    int result_ = 0;
    std::function<bool()> connectionProbe_;
    QTimer* probeTimer_ = nullptr;
    QStringList notices_;
};

}  // namespace jov::mfcext::mvc
