#pragma once

#include <QString>

#include <map>

class QComboBox;

namespace jov::mfcext::mvc {

class FormControls;
class JOVDataEditor;

// The show operations and commit handlers that bind controls to parameters of a data editor,
// shared by the edit pane and the edit view (which differ in a few details, see Host). Every
// operation takes the parameter id first and the control id second, and does nothing without an
// editor.
class EditHandlers {
public:
    enum class Host { Pane, View };

    JOVDataEditor* GetEditor() const { return editor_; }

    void ShowStringValue(int id, int control);
    void OnStringEditKillFocus(int id, int control);
    // The value rounded to `digits` and written with the printf `format` ("%.3f"), trailing and
    // exponent zeros removed.
    void ShowDoubleValue(int id, int digits, const char* format, int control);
    void OnDoubleEditKillFocus(int id, int control);
    bool ValidateDoubleEdit(int id, int control);
    // `format` is null (decimal) or "%x".
    void ShowIntValue(int id, int control, const char* format = nullptr);
    void OnIntEditKillFocus(int id, int control, const char* format = nullptr);
    bool ValidateIntEdit(int id, int control);
    // Order 0 keeps the editor's order, 1 sorts by value, any other by text (ignoring case).
    void FillEnumCombo(int id, int control, int order);
    void SelectEnumValue(int id, int control);
    void OnEnumSelChange(int id, int control);
    void ShowCheckBox(int id, int control);
    void OnCheckBoxClicked(int id, int control);
    // Moves the editor's message into a balloon with the title on the control.
    void ShowEditorError(const QString& title, int control);
    // Shows the editor's notice as a "Data Modified" balloon, marking the editor modified.
    void ShowNotice(int control);
    // After an accepted entry: the editor's notice, or word that the value stored (read back when
    // `readBack`) is the typed one rounded.
    void ShowEntryNotice(int control, double typed, bool readBack, double stored);

protected:
    explicit EditHandlers(Host host) : host_(host) {}
    virtual ~EditHandlers() = default;

    virtual FormControls& Controls() = 0;
    // The pane's or view's enabling of one control.
    virtual void EnableControl(int control, bool on) = 0;
    // Whether a combo box filled with entries may be enabled (panes only).
    virtual bool MayEnable(int control) = 0;
    // The gate of the numeric commit handlers: the text is a number and differs from the focus
    // text; refused text is put back with "Please enter a valid number.".
    virtual bool NumericEditChanged(int control, const char* format) = 0;

    void SetEditorPointer(JOVDataEditor* editor) { editor_ = editor; }
    QString TakeMessage();

private:
    // The end of a validation: the notice and the focus when `valid`, else the editor's message as
    // the control's input error.
    bool Validated(int control, bool valid);
    // Shows the message the editor left (when it left one) as the control's input error, with the
    // focus given to the control first when `focus`.
    void ShowEditorMessage(int control, bool focus);

    JOVDataEditor* editor_ = nullptr;
    Host host_;
};

}  // namespace jov::mfcext::mvc
