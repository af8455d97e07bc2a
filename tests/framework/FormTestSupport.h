/*
 * Stands in for the drive, the data editor and the application, so that real panes and views can
 * run in a test with no hardware and no message boxes on screen. A test builds a view on a
 * session, adds panes that each bring their own editor, drives the widgets, and then reads what
 * was recorded. A committed text goes from the edit through the pane's handler to the editor's
 * range check and ends in its value map. Public fields are the switches and counters: a test sets
 * the result of an apply, a store or a box before it acts, and compares the counts afterwards.
 */
#pragma once

// Doubles for the form framework's tests: a drive session, a data editor over a map of values
// with ranges, an application that records the session operations forms start, and panes and a
// view built from them.

#include "framework/CJOVApp.h"
#include "framework/QtTestEnvironment.h"
#include "framework/IFormSession.h"
#include "framework/editors/JOVDataEditor.h"
#include "framework/views/CJOVEditPane.h"
#include "framework/views/CJOVSetupView.h"
#include "model/DriveModelRegistry.h"
#include "transfer/TransferSet.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qortest {

namespace mvc = jov::mfcext::mvc;

// A session whose drive is only a key: a transfer set and model copies, no controller.
class FakeSession : public mvc::IFormSession {
public:
    int GetAccessState() const override { return accessState; }
    bool IsConnected() const override { return connected; }
    bool IsDriveReady() const override { return connected; }
    jov::motion::host::DriveController* GetDriveController() const override { return nullptr; }
    jov::motion::drive::transfer::TransferSet* GetTransferSet() override
    {
        // The set is looked up by this session's key on each call, not kept here, so the session
        // holds no pointer to it.
        return jov::motion::drive::transfer::TransferSet::Get(Key());
    }
    std::shared_ptr<jov::motion::drive::model::DriveModel> GetDriveModel0() override
    {
        return jov::motion::drive::model::GetDriveModel(Key(), 0);
    }
    std::shared_ptr<jov::motion::drive::model::DriveModel> GetDriveModel1() override
    {
        return jov::motion::drive::model::GetDriveModel(Key(), 1);
    }
    void MarkGroupChanged(int group) override { changedGroups.push_back(group); }
    void RefreshGroupState(int group) override { refreshedGroups.push_back(group); }
    void ClearAutoTuneResults() override { ++autoTuneClears; }
    bool ReloadStorage() override
    {
        ++storageReloads;
        return true;
    }
    // The first call for a template creates an empty state. A std::map does not move its entries,
    // so the reference stays usable when states for other templates are added.
    std::any& KeptFormState(int templateId) override { return keptStates[templateId]; }

    // Turns the session's own address into a lookup key. There is no controller behind the
    // pointer, so it may be compared but never dereferenced. Two sessions alive at the same time
    // have different addresses and therefore different keys.
    jov::motion::host::DriveController* Key() { return reinterpret_cast<jov::motion::host::DriveController*>(this); }

    int accessState = 0;
    bool connected = false;
    std::vector<int> changedGroups;
    std::vector<int> refreshedGroups;
    int autoTuneClears = 0;
    int storageReloads = 0;
    std::map<int, std::any> keptStates;
};

// Real parameters in a map; each accepted only within its range. Records every commit.
class MapEditor : public mvc::JOVDataEditor {
public:
    // Both ends belong to the range: with 0 to 10, the values 0 and 10 are accepted.
    struct Range {
        double min;
        double max;
    };

    // Null until a test sets the field; ChoiceView sets it, RealPane and ChoicePane leave it null.
    mvc::IFormSession* GetSession() override { return session; }
    bool initialize() override { return true; }
    bool apply() override
    {
        // Counted before the result is decided, so a refused apply counts as well. Tests use this
        // to tell a pane that failed from one that was never reached.
        ++applied;
        if (!applyResult) {
            setMessage(QStringLiteral("The drive refused the group."));
        }
        return applyResult;
    }
    // Appends to the caller's list without clearing it. The 2 is what the edit view test later
    // finds in the session's changed groups.
    void collectGroups(std::vector<int>& groups) override { groups.push_back(2); }
    void markSessionPending() override {}
    void commitChange() override { ++commits; }
    bool isDeferred(int id) override { return id == deferredId; }
    bool getDoubleParam(int id, double& value) override
    {
        const auto found = values.find(id);
        if (found == values.end()) {
            // An id with no entry in the map is left to the base class, so this editor gives no
            // value of its own for it.
            return JOVDataEditor::getDoubleParam(id, value);
        }
        value = found->second;
        return true;
    }
    bool getIntParam(int id, int& value) override
    {
        double real = 0.0;
        if (!getDoubleParam(id, real)) {
            return false;
        }
        // The cast cuts off the fraction: 2.9 becomes 2.
        value = static_cast<int>(real);
        return true;
    }
    bool getEnumParam(int id, int& value) override { return getIntParam(id, value); }
    bool acceptDoubleParam(int id, double value) override
    {
        const auto range = ranges.find(id);
        // An id without a range accepts what it is given. A refusal leaves through the return
        // below, before the map is written, so the old value survives it.
        if (range != ranges.end() && (value < range->second.min || value > range->second.max)) {
            // The default number format of arg() writes 0.0 and 10.0 as 0 and 10; the tests
            // compare the finished sentence word for word.
            setMessage(
                QStringLiteral("Allowed range is %1 <= value <= %2 .").arg(range->second.min).arg(range->second.max));
            return false;
        }
        values[id] = value;
        return true;
    }
    bool acceptIntParam(int id, int value) override { return acceptDoubleParam(id, value); }
    // Checked against the range alone; the entries in choices are not consulted, so a test refuses
    // a choice by setting a range.
    bool acceptEnumParam(int id, int value) override { return acceptDoubleParam(id, value); }
    bool getEnumEntries(int id, EnumEntries& entries) override
    {
        const auto found = choices.find(id);
        if (found == choices.end()) {
            return JOVDataEditor::getEnumEntries(id, entries);
        }
        entries = found->second;
        return true;
    }
    bool isValid() override { return valid; }

    mvc::IFormSession* session = nullptr;
    std::map<int, double> values;
    std::map<int, Range> ranges;
    std::map<int, EnumEntries> choices;
    // Matches none of the parameters 0 to 3 used by the panes and views here, so nothing is
    // deferred unless a test sets an id.
    int deferredId = -1;
    int commits = 0;
    int applied = 0;
    bool applyResult = true;
    bool valid = true;
};

// An edit pane of one real-valued edit (control 1001, parameter 0) that owns a MapEditor.
class RealPane : public mvc::CJOVEditPane {
public:
    static constexpr int kEdit = 1001;

    explicit RealPane(bool requiresStore = false) : requiresStore_(requiresStore)
    {
        // The value and range are in place before the pane receives the editor. The raw pointer is
        // kept for the tests and is good only as long as the pane lives.
        editor = new MapEditor;
        editor->values[0] = 1.5;
        editor->ranges[0] = {0.0, 10.0};
        SetEditor(editor, true);
        auto* layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        layout->addWidget(edit);
        AddControl(kEdit, edit);
        RegisterEditControls({kEdit});
        // Ties the commit of this control to parameter 0. The handler gets both the parameter and
        // the control, as the two are numbered separately.
        Controls().BindCommit(kEdit, [this] { OnDoubleEditKillFocus(0, kEdit); });
    }

    bool RequiresStore() override { return requiresStore_; }
    // One flag answers both questions, so a pane built with true asks for a store and for a reset.
    bool RequiresReboot() override { return requiresStore_; }
    int GetTemplateId() const override { return 1; }
    void UpdateControls() override
    {
        // The editor is muted while the value is written into the edit. The two calls must stay
        // paired: a return between them would leave it muted.
        editor->setMuted(true);
        ShowDoubleValue(0, 4, "%.4f", kEdit);
        editor->setMuted(false);
    }

    MapEditor* editor;
    QLineEdit* edit;

private:
    bool requiresStore_;
};

// A setup view of panes in a column; counts its own Apply.
class PanesView : public mvc::CJOVSetupView {
public:
    // The new layout installs itself on the view; AddRealPane relies on that when it calls
    // layout().
    explicit PanesView(mvc::IFormSession* session) : CJOVSetupView(9999, 0, session) { new QVBoxLayout(this); }

    RealPane* AddRealPane(bool requiresStore = false)
    {
        auto* pane = new RealPane(requiresStore);
        // Adding the pane to the layout makes it a child of the view, and AddOwnedPane makes it
        // one of the panes the view applies and validates. The returned pointer is for the test to
        // look through, not to delete.
        layout()->addWidget(pane);
        AddOwnedPane(pane);
        return pane;
    }
    void InitView() override {}
    // Separate from the counters in the panes' editors, so a test can see whether the view's own
    // step was reached after its panes.
    void Apply() override { ++ownApplied; }

    int ownApplied = 0;
};

// The application forms talk to: message boxes and session operations are recorded.
class RecordingApp : public mvc::CJOVApp {
public:
    RecordingApp()
    {
        SetMessageBoxHook([this](const mvc::MessageBoxRequest& request) {
            // The request is recorded first, so whileShown already finds it last in the list. The
            // answer is read after the callback, which may therefore still change it.
            boxes.push_back(request);
            if (whileShown)
                whileShown(request);
            return boxAnswer;
        });
    }

    bool IsStandaloneName(const QString&) const override { return false; }
    bool CanStore(bool) override { return true; }
    bool DoStore() override
    {
        // Recorded even when storeResult is false: the list tells what was attempted, not what
        // succeeded.
        operations.push_back("store");
        return storeResult;
    }
    bool ResetDrive() override
    {
        operations.push_back("reset");
        return true;
    }
    bool SaveAndStore(bool save, bool store) override
    {
        // The two digits are the arguments in order: save false and store true give
        // "save-and-store 01".
        operations.push_back(std::string("save-and-store ") + (save ? "1" : "0") + (store ? "1" : "0"));
        return true;
    }

    std::vector<mvc::MessageBoxRequest> boxes;
    // Runs while each box is up, before it is answered: a test looks at the window behind it.
    std::function<void(const mvc::MessageBoxRequest&)> whileShown;
    // Kept in the order of the calls, so one comparison checks both what ran and in which
    // sequence.
    std::vector<std::string> operations;
    QMessageBox::StandardButton boxAnswer = QMessageBox::Ok;
    bool storeResult = true;

protected:
    void RegisterDocTemplates() override {}
    void RegisterShellAndCommandLine(const QStringList&) override {}
    mvc::CJOVMainFrame* CreateMainFrame() override { return nullptr; }
    void OnMainFrameShown() override {}
    void AfterStartup() override {}
    void ReleaseApplicationGlobals() override {}
    QString TemplateDocName(int) const override { return QString(); }
    void LoadProject() override {}
    QString ProgramVersion() const override { return QStringLiteral("1.0.0.0"); }
    QString ProjectFileArgument(const QStringList&) const override { return QString(); }
};

// Shows a top-level widget and gives it the keyboard focus, as a user's window has it.
inline void ShowActive(QWidget& window)
{
    window.show();
    QApplication::setActiveWindow(&window);
    // Delivers the pending show and activation events. hasFocus() is true only in the active
    // window, so the focus checks of the tests depend on this.
    QApplication::processEvents();
}

}  // namespace qortest
