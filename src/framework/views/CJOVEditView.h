#pragma once

#include "framework/views/CJOVSetupView.h"
#include "framework/views/EditHandlers.h"

#include <memory>

namespace jov::mfcext::mvc {

class JOVDataEditor;

// A setup view bound to one data editor (normally a transfer editor): it validates and applies
// the editor with its panes, throws its edits away on request, and binds controls that lie on the
// view itself to the editor's parameters (EditHandlers).
//
// A view creates its editor in OnInitialUpdate, initialises it, makes itself the editor's
// listener, hands it to SetEditor and then runs the base OnInitialUpdate.
class CJOVEditView : public CJOVSetupView, public EditHandlers {
    Q_OBJECT
public:
    explicit CJOVEditView(int templateId, int kind = 0, IFormSession* session = nullptr, QWidget* parent = nullptr);
    ~CJOVEditView() override;

    // The view owns the editor.
    void SetEditor(std::unique_ptr<JOVDataEditor> editor);

    void CollectGroups(std::vector<int>& groups) override;
    void Apply() override;
    bool Validate() override;
    void DropEdits() override;
    // The save question's No: the panes revert, and so does the view's own editor (its working
    // copy of the drive model goes back to what the configuration holds).
    void DiscardChanges() override;

    FormControls& Controls() override { return CJOVSetupView::Controls(); }

protected:
    bool event(QEvent* event) override;
    void EnableControl(int control, bool on) override { CJOVSetupView::EnableControl(control, on); }
    bool MayEnable(int /*control*/) override { return true; }
    bool NumericEditChanged(int control, const char* /*format*/) override { return CheckChangedNumber(control); }

private:
    std::unique_ptr<JOVDataEditor> editor_;
};

}  // namespace jov::mfcext::mvc
