#pragma once

#include "framework/views/CJOVFormView.h"
#include "framework/views/FormControls.h"

#include <QPointer>

#include <vector>

namespace jov::mfcext::mvc {

class CJOVSetupPane;

// A form of panes and controls: its registered controls are enabled by the session's access
// state, it tracks panes (owned or not) for validation, apply, enabling and refresh, tracks the
// focus of its own edit controls and of its panes', and applies all panes pane by pane.
class CJOVSetupView : public CJOVFormView {
    Q_OBJECT
public:
    explicit CJOVSetupView(int templateId, int kind = 0, IFormSession* session = nullptr, QWidget* parent = nullptr);
    ~CJOVSetupView() override;

    void CollectGroups(std::vector<int>& groups) override;
    // Applies every tracked pane in order and stops at the first that fails ("Apply Changes
    // Failed."); the view's own Apply runs only when all succeeded.
    void ApplyPanes() override;
    // Called when a pane's apply failed, before the failure is said: what the view did about it
    // (put back what the panes before it wrote, say), said after the reason; empty for nothing.
    virtual QString AfterFailedApply() { return {}; }
    // Commits the focused edit, then validates every pane (all of them) and the view.
    bool ValidateAll() override;
    bool RequiresStore() override;
    bool RequiresReboot() override;
    void UpdateTitleAndControls() override;
    void DiscardChanges() override;

    // The application closes views that answer false when a scope view opens.
    virtual bool CanStayWithScope() { return true; }
    virtual void OnPanesDetached() {}
    void DetachPanes();
    virtual bool IsControlEditable(int /*id*/) { return true; }
    // Whether a tracked pane may be edited (besides what the drive's state allows): as control 0.
    virtual bool IsPaneEditable(CJOVSetupPane* /*pane*/) { return IsControlEditable(0); }
    // Whether typing into a registered edit marks the form modified (run settings do not).
    virtual bool ChangeMarksModified(int /*id*/) { return true; }
    virtual void RevertPanes();
    virtual void OnPanesReverted() {}

    FormControls& Controls() { return controls_; }
    QWidget* Control(int id) const { return controls_.Control(id); }
    void AddControl(int id, QWidget* control) { controls_.Add(id, control); }
    void RegisterControls(std::initializer_list<int> ids) { controls_.RegisterControls(ids); }
    void RegisterEditControls(std::initializer_list<int> ids) { controls_.RegisterEditControls(ids); }
    void EnableControls(bool on);
    void EnableControl(int id, bool on);
    void EnableAllControls();
    // Disables what editing no longer allows (never enables), and refreshes the panes; true when
    // nothing had to be disabled.
    bool UpdateControlsEnabled();
    // The view deletes an owned pane with itself.
    void AddOwnedPane(CJOVSetupPane* pane);
    void AddPane(CJOVSetupPane* pane);
    void RemovePane(CJOVSetupPane* pane);
    void SetDetachNotification(bool on) { detachNotification_ = on; }
    const std::vector<QPointer<CJOVSetupPane>>& TrackedPanes() const { return trackedPanes_; }
    // A tracked edit of the view or of a tracked pane.
    bool IsRegisteredEdit(int id) const;
    void OnEditSetFocus(int id) { controls_.OnEditSetFocus(id); }
    void OnEditChange(int id);
    // Commits the focused tracked edit of the view, or of the pane that holds the focus.
    bool CommitFocusedEdit();
    bool IsEditTextChanged(int id) const { return controls_.IsEditTextChanged(id); }
    // The gate of the view's numeric commit handlers: false, silently, when the focused edit's
    // text is unchanged; "Please enter a valid number." for text that is not a plain number.
    bool CheckChangedNumber(int id);
    void ShowBalloon(int id, const QString& title, const QString& text) { controls_.ShowBalloon(id, title, text); }
    void ReshowBalloon() { controls_.ReshowBalloon(); }
    void ShowInputError(int id, const QString& message) { controls_.ShowInputError(id, message); }

protected:
    // The access-state test of enabling.
    bool StateAllowsEditing();
    void Track(CJOVSetupPane* pane, bool owned);

private:
    FormControls controls_;
    bool detachNotification_ = true;
    std::vector<QPointer<CJOVSetupPane>> ownedPanes_;
    std::vector<QPointer<CJOVSetupPane>> trackedPanes_;
    bool detached_ = false;
};

}  // namespace jov::mfcext::mvc
