#pragma once

#include "framework/views/CJOVSetupPane.h"
#include "framework/views/EditHandlers.h"

#include <map>
#include <memory>

namespace jov::mfcext::mvc {

class JOVDataEditor;

// A setup pane bound to a data editor: each control shows one parameter of the editor and
// commits the user's change through the editor's change protocol (EditHandlers). A value the
// editor refuses is put back, and the editor's message shown in an "Input Error" balloon.
//
// A pane that owns its editor validates and applies it; one that borrows another's editor leaves
// both to the owner.
class CJOVEditPane : public CJOVSetupPane, public EditHandlers {
    Q_OBJECT
public:
    explicit CJOVEditPane(QWidget* parent = nullptr);
    ~CJOVEditPane() override;

    // With `owns`, the pane deletes the editor and validates and applies it.
    void SetEditor(JOVDataEditor* editor, bool owns);
    bool OwnsEditor() const { return ownsEditor_; }

    bool Validate() override;
    void CollectGroups(std::vector<int>& groups) override;
    bool Apply() override;
    // The owned editor's message.
    QString TakeApplyFailure() override;

    // A radio button of a parameter's group and the value it stands for.
    void AddRadioButton(int id, int control, int value) { radioGroups_[id][control] = value; }
    void ShowRadioGroup(int id);
    void OnRadioClicked(int id, int control);

    FormControls& Controls() override { return CJOVSetupPane::Controls(); }

protected:
    bool event(QEvent* event) override;
    void EnableControl(int control, bool on) override { CJOVSetupPane::EnableControl(control, on); }
    bool MayEnable(int control) override { return IsPaneEnabled() && IsControlEnabled(control); }
    bool NumericEditChanged(int control, const char* format) override { return IsNumericEditChanged(control, format); }

private:
    std::map<int, std::map<int, int>> radioGroups_;
    std::unique_ptr<JOVDataEditor> ownedEditor_;
    bool ownsEditor_ = false;
};

}  // namespace jov::mfcext::mvc
