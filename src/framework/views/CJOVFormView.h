#pragma once

#include <cstdint>

#include "framework/IEditTracker.h"

#include <QWidget>

#include <vector>

namespace jov::mfcext::mvc {

class CJOVDoc;
class IFormSession;

// The base of every form: a view in its own child frame, with its own document. It keeps the
// drive session that was current when it was made, the modified mark (a trailing "*" in the frame
// title), the access states in which it allows editing, its help topic, and the apply command
// with its question about storing to non-volatile memory.
class CJOVFormView : public QWidget, public IEditTracker {
    Q_OBJECT
public:
    // With a null session the application's current session is taken.
    explicit CJOVFormView(int templateId, int kind = 0, IFormSession* session = nullptr, QWidget* parent = nullptr);
    ~CJOVFormView() override;

    int TemplateId() const { return templateId_; }
    IFormSession* GetFormSession() const { return session_; }

    virtual void CollectGroups(std::vector<int>& groups) = 0;
    virtual void ApplyPanes();
    virtual bool ValidateAll();
    // The view's own data.
    virtual void Apply() {}
    virtual void SetHelpTopic(int topic, int context);
    virtual bool Validate() { return true; }
    virtual bool RequiresStore() = 0;
    virtual bool RequiresReboot() = 0;
    // Builds the view's editor, panes and controls.
    virtual void InitView() = 0;
    virtual void UpdateTitleAndControls();
    virtual void MarkModified(bool modified);
    // Apply Changes (command 84).
    virtual void OnApplyChanges();
    virtual void CloseView();
    virtual void DropEdits() {}
    virtual bool TracksModified() { return true; }
    // Throws the view's edits away (the save question's No).
    virtual void DiscardChanges() {}
    virtual bool IsEditable() { return true; }

    // Runs once, after construction, before the view is shown (the document template does it).
    virtual void OnInitialUpdate();
    // The application opened the form, or showed it again when it was open already.
    virtual void OnOpened() {}
    // The view becomes the active form: shows its help topic.
    void OnActivateView(bool active);

    void OnEdited() override { MarkModified(true); }
    void OnEditsDropped() override { MarkModified(false); }

    // Editing is allowed in access state 0, or in a state added here.
    void AddAllowedState(int state) { allowedStates_.push_back(state); }
    bool IsEditAllowed();
    bool IsMarkedModified() const { return modified_; }
    // How often the view has been marked modified since it was made: a pane that takes its own
    // change back can tell whether anything else was changed in the meantime.
    std::uint64_t ModificationMarks() const { return marks_; }
    // Stores the mark and the document's flag, without touching the title.
    void SetModified(bool modified);
    bool LastApplySucceeded() const { return lastApplySucceeded_; }
    bool IsClosing() const { return closing_; }
    int HelpTopic() const { return helpTopic_; }
    int HelpContext() const { return helpContext_; }
    // Enabled when editing is allowed and the view is marked modified.
    bool CanApplyChanges() { return IsEditAllowed() && modified_; }

    // The document of the view's frame, or null while the view has none.
    CJOVDoc* Document() const;
    // The window whose title carries the "*": the view's frame, or its top-level window.
    QWidget* TitleWindow() const;

protected:
    bool event(QEvent* event) override;
    void SetLastApplySucceeded(bool succeeded) { lastApplySucceeded_ = succeeded; }

private:
    int templateId_;
    IFormSession* session_;
    int helpTopic_ = 0;
    int helpContext_ = 0;
    int kind_;
    bool modified_ = false;
    std::uint64_t marks_ = 0;
    bool lastApplySucceeded_ = true;
    bool closing_ = false;
    std::vector<int> allowedStates_;
};

}  // namespace jov::mfcext::mvc
