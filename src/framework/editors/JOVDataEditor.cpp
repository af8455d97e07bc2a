/*
 * Supplies an editor's default answers and the bookkeeping that follows a change. A typed setter
 * calls the virtual accept operation first and runs markAccepted only when that returns true;
 * markAccepted then sets the modified flag, tells the listener and commits. Muting suppresses all
 * three steps, batch mode only the commit. Message and notice are single slots, so a later text
 * replaces an earlier one.
 */
#include "framework/editors/JOVDataEditor.h"

#include "framework/IEditTracker.h"
#include "framework/IFormSession.h"

#include <algorithm>

namespace jov::mfcext::mvc {

bool JOVDataEditor::notImplemented(const char* operation)
{
    message_ = QStringLiteral("Not implemented: %1()").arg(QLatin1String(operation));
    return false;
}

bool JOVDataEditor::discardChanges()
{
    if (listener_ != nullptr) {
        listener_->OnEditsDropped();
    }
    return true;
}

bool JOVDataEditor::requiresParameter(int)
{
    return notImplemented("requiresParameter");
}

// The text is cleared so that a caller ignoring the result sees an empty label. The call still
// leaves a message, which is why range checks look up label and units before they set their own.
bool JOVDataEditor::getLabel(int, QString& text)
{
    text.clear();
    return notImplemented("getLabel");
}

bool JOVDataEditor::getUnits(int, QString& text)
{
    text.clear();
    return notImplemented("getUnits");
}

bool JOVDataEditor::getParamRange(int, double&, double&)
{
    return notImplemented("getParamRange");
}

bool JOVDataEditor::getDoubleParam(int, double&)
{
    return notImplemented("getDoubleParam");
}

bool JOVDataEditor::getEnumParam(int, int&)
{
    return notImplemented("getEnumParam");
}

bool JOVDataEditor::getIntParam(int, int&)
{
    return notImplemented("getIntParam");
}

bool JOVDataEditor::getStringParam(int, QString&)
{
    return notImplemented("getStringParam");
}

bool JOVDataEditor::validateDoubleParam(int)
{
    return notImplemented("validateDoubleParam");
}

bool JOVDataEditor::validateIntParam(int)
{
    return notImplemented("validateIntParam");
}

bool JOVDataEditor::updateValues()
{
    return notImplemented("updateValues");
}

bool JOVDataEditor::cacheValues()
{
    return notImplemented("cacheValues");
}

bool JOVDataEditor::acceptDoubleParam(int, double)
{
    return notImplemented("acceptDoubleParam");
}

bool JOVDataEditor::acceptEnumParam(int, int)
{
    return notImplemented("acceptEnumParam");
}

bool JOVDataEditor::acceptIntParam(int, int)
{
    return notImplemented("acceptIntParam");
}

bool JOVDataEditor::acceptStringParam(int, const QString&)
{
    return notImplemented("acceptStringParam");
}

bool JOVDataEditor::getEnumEntries(int, EnumEntries& entries)
{
    entries.clear();
    return false;
}

bool JOVDataEditor::markAccepted(int id)
{
    // The accept step has already run by now, so a setter returns false for a deferred id although
    // the value was stored.
    if (isDeferred(id)) {
        return false;
    }
    // While muted the result is still true: the value was accepted, only its bookkeeping is
    // skipped.
    if (!muted_) {
        modified_ = true;
        if (listener_ != nullptr) {
            listener_->OnEdited();
        }
        // The listener has been told by this point, so commitChange runs with the flag set and the
        // edit announced.
        if (!batch_) {
            commitChange();
        }
    }
    return true;
}

bool JOVDataEditor::setDoubleParam(int id, double value)
{
    // The short circuit keeps a refused value from marking the editor modified.
    return acceptDoubleParam(id, value) && markAccepted(id);
}

bool JOVDataEditor::setEnumParam(int id, int value)
{
    return acceptEnumParam(id, value) && markAccepted(id);
}

bool JOVDataEditor::setIntParam(int id, int value)
{
    return acceptIntParam(id, value) && markAccepted(id);
}

bool JOVDataEditor::setStringParam(int id, const QString& text)
{
    return acceptStringParam(id, text) && markAccepted(id);
}

// Clearing the flag is silent: neither the listener nor commitChange is called for false.
void JOVDataEditor::setModified(bool modified)
{
    if (muted_) {
        return;
    }
    modified_ = modified;
    if (modified) {
        if (listener_ != nullptr) {
            listener_->OnEdited();
        }
        if (!batch_) {
            commitChange();
        }
    }
}

void JOVDataEditor::takeMessage(QString& text)
{
    text = message_;
    message_.clear();
}

QString JOVDataEditor::takeNotice()
{
    QString notice = notice_;
    notice_.clear();
    return notice;
}

// The choice is matched by its value, not its position: with entries 0 "Off" and 3 "On", a present
// value of 3 gives "On".
bool JOVDataEditor::getEnumText(int id, QString& text)
{
    int value = 0;
    if (!getEnumParam(id, value)) {
        return false;
    }
    EnumEntries entries;
    if (!getEnumEntries(id, entries)) {
        return false;
    }
    for (const EnumEntry& entry : entries) {
        if (entry.value == value) {
            text = entry.text;
            return true;
        }
    }
    return false;
}

// The comparison is case-sensitive, and `value` keeps its old content when nothing matches.
bool JOVDataEditor::findEnumValue(const EnumEntries& entries, const QString& text, int& value)
{
    for (const EnumEntry& entry : entries) {
        if (entry.text == text) {
            value = entry.value;
            return true;
        }
    }
    return false;
}

// Duplicates are kept: 5, 1, 5 comes back as 1, 5, 5.
std::vector<int> JOVDataEditor::sortedEnumValues(const EnumEntries& entries)
{
    std::vector<int> values;
    values.reserve(entries.size());
    for (const EnumEntry& entry : entries) {
        values.push_back(entry.value);
    }
    std::sort(values.begin(), values.end());
    return values;
}

void MarkEditorGroupsChanged(JOVDataEditor& editor)
{
    // This runs before the null check below, so an editor without a session must cope with it;
    // TransferEditor does so by testing its own session pointer.
    editor.markSessionPending();
    std::vector<int> groups;
    editor.collectGroups(groups);
    IFormSession* session = editor.GetSession();
    if (session == nullptr) {
        return;
    }
    for (int group : groups) {
        session->MarkGroupChanged(group);
    }
}

}  // namespace jov::mfcext::mvc
