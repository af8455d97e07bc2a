#pragma once

#include "framework/views/FormControls.h"

#include <QPointer>
#include <QWidget>

#include <vector>

namespace jov::mfcext::mvc {

class IEditTracker;

// A pane: one group of settings that a setup view embeds. It keeps its controls by their control
// ids, enables and disables the registered ones together, tracks the edit control that has the
// focus, commits an edit on leaving it or on Return or Escape, checks typed numbers and shows
// balloon tips for input errors and notices.
//
// Derived panes build their controls in a layout and register them in their constructors
// (AddControl, RegisterControls, RegisterEditControls, BindCommit); InitControls fills their
// combo boxes once the pane is set up, UpdateControls shows every value.
class CJOVSetupPane : public QWidget {
    Q_OBJECT
public:
    explicit CJOVSetupPane(QWidget* parent = nullptr);
    ~CJOVSetupPane() override;

    virtual void SetEnabled(bool enabled);
    bool IsPaneEnabled() const { return enabled_; }
    virtual bool RequiresStore() = 0;
    virtual bool RequiresReboot() = 0;
    virtual int GetTemplateId() const = 0;
    virtual void InitControls() {}
    virtual void UpdateControls() = 0;
    virtual bool Validate() = 0;
    virtual void CollectGroups(std::vector<int>& groups) = 0;
    virtual bool Apply() = 0;
    // Why the last Apply failed, once; empty when the pane cannot say.
    virtual QString TakeApplyFailure() { return {}; }
    // The pane leaves its view, or the view goes.
    virtual void OnDetached() {}
    virtual void RevertChanges() {}
    virtual bool IsControlEnabled(int /*id*/) { return true; }
    // The focused tracked edit's text changed from its focus text: NotifyModified.
    virtual void OnEditChanged(int id);
    // Tells the edit tracker, or, without one, sends a data-modified event to the parent.
    virtual void NotifyModified();
    // The setup view that holds the pane, where the pane's messages to its holder go: a pane may
    // sit in a frame inside the view. The parent when no view holds it.
    QWidget* HostView() const;

    // Runs InitControls once (the pane's "dialog initialisation").
    void InitializePane();
    void SetEditTracker(IEditTracker* tracker) { tracker_ = tracker; }
    IEditTracker* GetEditTracker() const { return tracker_; }

    FormControls& Controls() { return controls_; }
    QWidget* Control(int id) const { return controls_.Control(id); }
    void AddControl(int id, QWidget* control) { controls_.Add(id, control); }
    void RegisterControls(std::initializer_list<int> ids) { controls_.RegisterControls(ids); }
    void RegisterEditControls(std::initializer_list<int> ids) { controls_.RegisterEditControls(ids); }
    void EnableControls(bool on);
    void EnableControl(int id, bool on);
    void OnEditSetFocus(int id) { controls_.OnEditSetFocus(id); }
    bool CommitFocusedEdit() { return controls_.CommitFocusedEdit(); }
    // The gate of the numeric commit handlers: false (with "Please enter a valid number." for bad
    // text) unless the focused edit holds a number that differs from its focus text; a field that
    // was empty and is left empty is quietly unchanged. `format` is null for a real number, "%x"
    // for a hexadecimal integer and any other for a decimal one.
    bool IsNumericEditChanged(int id, const char* format);
    bool CheckNumericEdit(int id, const char* format);
    bool IsControlTextNumeric(int id) const;
    bool IsIntegerEditText(int id, bool hexadecimal) const;
    QString GetControlText(int id) const { return controls_.GetControlText(id); }
    void ShowBalloon(int id, const QString& title, const QString& text) { controls_.ShowBalloon(id, title, text); }
    void ReshowBalloon() { controls_.ReshowBalloon(); }
    void ShowInputError(int id, const QString& message) { controls_.ShowInputError(id, message); }
    void AddChildPane(CJOVSetupPane* pane);
    void UpdateChildPanes();

private:
    // Steps 1 to 3 of the numeric gate; `valid` tells whether the text passed.
    bool NumericGate(int id, const char* format, bool& valid);

    std::vector<QPointer<CJOVSetupPane>> childPanes_;
    FormControls controls_;
    IEditTracker* tracker_ = nullptr;
    bool enabled_ = true;
    bool initialized_ = false;
};

}  // namespace jov::mfcext::mvc
