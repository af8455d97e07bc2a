#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <vector>

class QWidget;

namespace jov::mfcext::mvc {

// The controls of one pane or view, by their numeric control ids: the id-to-widget map, the
// controls enabled and disabled together, and the tracked edit controls with their focus text,
// commit on leaving the field or on Return or Escape, and balloon tips.
//
// A tracked edit commits through the handler bound to its id: it runs when the edit loses the
// focus to another control of the program (not when a pop-up or another window takes it), and on
// Return or Escape, after which the edit keeps the focus with all its text selected. Leaving the
// field by the keyboard answers as Return does: a refused text is put back and the edit takes the
// focus back with its balloon, once the focus has finished moving. Leaving it by a click into
// another control puts a refused text back and shows the balloon, but the focus stays where the
// user clicked: what they type next is meant for that control.
class FormControls : public QObject {
    Q_OBJECT
public:
    // The last balloon shown.
    struct Balloon {
        int control = -1;
        QString title;
        QString text;
        std::chrono::steady_clock::time_point shown;
    };

    explicit FormControls(QWidget* owner);

    // Puts a control under its id (and the id on the control).
    void Add(int id, QWidget* control);
    QWidget* Control(int id) const;
    const std::map<int, QPointer<QWidget>>& Controls() const { return controls_; }

    void RegisterControls(std::initializer_list<int> ids);
    // Tracked edits are enabled controls too.
    void RegisterEditControls(std::initializer_list<int> ids);
    const std::vector<int>& EnabledControls() const { return enabled_; }
    bool IsTrackedEdit(int id) const;
    // The commit handler of a tracked edit (its "kill focus" handler).
    void BindCommit(int id, std::function<void()> handler);
    // Runs on every text change of a tracked edit.
    void SetChangeHandler(std::function<void(int)> handler) { changed_ = std::move(handler); }
    // Typing into the edit marked a form modified that had no other change. When its commit
    // leaves the text as it was (refused and put back, or typed back), the unmark handler takes
    // the mark away again; an accepted value keeps it.
    void NoteTypedMark(int id) { typedMark_ = id; }
    void SetUnmarkHandler(std::function<void(int)> handler) { unmark_ = std::move(handler); }

    // The tracked edit that has the focus now, or -1.
    int FocusedTrackedEdit() const;
    int FocusedEdit() const { return focusedEdit_; }
    const QString& FocusText() const { return focusText_; }
    // Remembers the edit that got the focus and its text; -1 forgets.
    void OnEditSetFocus(int id);
    // Runs the commit of the focused tracked edit and keeps it focused with its text selected.
    // False when no tracked edit has the focus.
    bool CommitFocusedEdit();

    // The control's text trimmed of white space; empty when there is no such control.
    QString GetControlText(int id) const;
    // Shows a text the program gives (not an edit: no change is reported).
    void SetControlText(int id, const QString& text);
    // Trimmed text differs from the focus text on the focused edit.
    bool IsEditTextChanged(int id) const;

    // Shows a warning balloon on a tracked edit (nothing for an empty text).
    void ShowBalloon(int id, const QString& title, const QString& text);
    // Shows the last balloon again when it is less than 250 ms old.
    void ReshowBalloon();
    // Puts the focus text back, focuses the edit with its text selected (not when the user left it
    // by a click elsewhere) and shows the message in an "Input Error" balloon.
    void ShowInputError(int id, const QString& message);
    const Balloon& LastBalloon() const { return balloon_; }
    // Runs the action now or, while a commit for a focus loss runs, once the focus has moved: a
    // focus or a balloon given in the middle of the move would be undone by the rest of it.
    void AfterFocusChange(std::function<void()> action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int TrackedIdOf(const QObject* object) const;
    void Commit(int id);
    void DropTypedMark(int id);

    QWidget* owner_;
    std::map<int, QPointer<QWidget>> controls_;
    std::vector<int> enabled_;
    std::vector<int> tracked_;
    std::map<int, std::function<void()>> commits_;
    std::function<void(int)> changed_;
    std::function<void(int)> unmark_;
    int typedMark_ = -1;
    QString focusText_;
    int focusedEdit_ = -1;
    int committing_ = -1;
    bool settingText_ = false;
    bool leaving_ = false;
    bool leavingByClick_ = false;
    Balloon balloon_;
};

}  // namespace jov::mfcext::mvc
