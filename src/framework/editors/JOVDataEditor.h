#pragma once

#include <QString>

#include <vector>

namespace jov::mfcext::mvc {

class IEditTracker;
class IFormSession;

// The model side of a form or pane. A concrete editor addresses a fixed set of parameters by
// small ids and answers typed requests for them: read, accept, validate, label, units, range and
// choices. Panes and views bind each control to one id and route every control event through the
// editor; they never touch the drive model themselves.
//
// Operations report failure by returning false and leaving a message; a successful change may
// leave a notice (a dependent value was adjusted, say). The user interface moves both texts out
// and shows them. The base answers every value operation with a "Not implemented" message, so that
// a control bound to an operation its editor lacks tells the user so.
//
// Plain C++ without widgets: editors are tested without a window.
class JOVDataEditor {
public:
    // One choice of an enumerated parameter.
    struct EnumEntry {
        int value = 0;
        QString text;
        bool selected = false;  // the combo box selects this entry when it is added
    };
    using EnumEntries = std::vector<EnumEntry>;

    JOVDataEditor() = default;
    virtual ~JOVDataEditor() = default;
    JOVDataEditor(const JOVDataEditor&) = delete;
    JOVDataEditor& operator=(const JOVDataEditor&) = delete;

    virtual IFormSession* GetSession() = 0;
    // Prepares the editor's transfers and model parts; called once after construction.
    virtual bool initialize() = 0;
    // Writes the edited values into the parameter cache.
    virtual bool apply() = 0;
    // Tells the listener that pending changes were dropped; true.
    virtual bool discardChanges();
    // Whether the parameter applies to the present configuration (optional controls are shown
    // only when it does).
    virtual bool requiresParameter(int id);
    virtual bool getLabel(int id, QString& text);
    virtual bool getUnits(int id, QString& text);
    virtual bool getParamRange(int id, double& min, double& max);
    virtual bool getDoubleParam(int id, double& value);
    virtual bool getEnumParam(int id, int& value);
    virtual bool getIntParam(int id, int& value);
    virtual bool getStringParam(int id, QString& text);
    // The editor's data as a whole may be applied.
    virtual bool isValid() { return true; }
    // A deferred parameter is accepted but neither marked, notified nor committed.
    virtual bool isDeferred(int /*id*/) { return false; }
    virtual bool validateDoubleParam(int id);
    virtual bool validateIntParam(int id);
    // Appends the data groups the editor's parameters belong to.
    virtual void collectGroups(std::vector<int>& groups) = 0;
    // Forms that show live drive values call it before they refresh their controls.
    virtual bool updateValues();
    virtual bool cacheValues();
    // Store a value into the model, without any bookkeeping.
    virtual bool acceptDoubleParam(int id, double value);
    virtual bool acceptEnumParam(int id, int value);
    virtual bool acceptIntParam(int id, int value);
    virtual bool acceptStringParam(int id, const QString& text);
    // Refreshes the session's pending-store flags.
    virtual void markSessionPending() = 0;
    // Hook after each committed change.
    virtual void commitChange() {}
    // The choices of an enumerated parameter; the base has none (false, no message).
    virtual bool getEnumEntries(int id, EnumEntries& entries);
    virtual double toDisplayUnits(int /*id*/, double value) { return value; }
    virtual double fromDisplayUnits(int /*id*/, double value) { return value; }

    // The change protocol: accept, then (unless deferred) mark, notify and commit.
    bool setDoubleParam(int id, double value);
    bool setEnumParam(int id, int value);
    bool setIntParam(int id, int value);
    bool setStringParam(int id, const QString& text);
    // Runs the bookkeeping of an accepted change of `id`: false when the parameter is deferred.
    bool markAccepted(int id);

    void setListener(IEditTracker* listener) { listener_ = listener; }
    IEditTracker* listener() const { return listener_; }
    // Does nothing while muted; a true flag notifies and (unless batched) commits.
    void setModified(bool modified);
    bool isModified() const { return modified_; }
    void setMuted(bool muted) { muted_ = muted; }
    bool isMuted() const { return muted_; }
    // Switches batch mode on for the editor's life: changes are marked, never committed one by one.
    void setBatchMode() { batch_ = true; }
    bool isBatchMode() const { return batch_; }

    void setMessage(const QString& text) { message_ = text; }
    void getMessage(QString& text) const { text = message_; }
    void takeMessage(QString& text);
    void setNotice(const QString& text) { notice_ = text; }
    void getNotice(QString& text) const { text = notice_; }
    bool hasNotice() const { return !notice_.isEmpty(); }
    // Moves the notice out.
    QString takeNotice();

    // The text of the parameter's present choice; false (text untouched) when none matches.
    bool getEnumText(int id, QString& text);
    // The value of the first entry whose text equals `text` exactly.
    static bool findEnumValue(const EnumEntries& entries, const QString& text, int& value);
    // The entries' values in ascending order.
    static std::vector<int> sortedEnumValues(const EnumEntries& entries);

private:
    bool notImplemented(const char* operation);

    IEditTracker* listener_ = nullptr;
    QString message_;
    bool batch_ = false;
    bool muted_ = false;
    bool modified_ = false;
    QString notice_;
};

// Refreshes the session's pending flags and marks every data group of the editor changed.
// Concrete editors call it at the end of a successful apply.
void MarkEditorGroupsChanged(JOVDataEditor& editor);

}  // namespace jov::mfcext::mvc
