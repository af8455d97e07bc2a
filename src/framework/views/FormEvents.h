#pragma once

#include <QEvent>

namespace jov::mfcext::mvc {

// The window messages that panes, views and controls exchange, as events of the numbers the
// program has always used (QEvent::User + n for WM_APP + n). wParam and lParam travel along.
enum FormEventType : int {
    kShowNoticeEvent = QEvent::User + 2,           // wParam a control id: show the editor's notice there
    kPaneChangedEvent = QEvent::User + 3,          // a pane's user change, to its parent
    kDataModifiedEvent = QEvent::User + 4,         // wParam 1 marks the receiving view modified, 0 clears it
    kAutoTuneItemEvent = QEvent::User + 5,         // to the main window: wParam an auto-tune command, lParam show
    kTrapezoidalDisabledEvent = QEvent::User + 6,  // to the commutation box: wParam 1 disables "Trapezoidal"
    kSliderChangedEvent = QEvent::User + 8,        // lParam the slider whose value the user changed
    kProgressEvent = QEvent::User + 13,            // wParam a percentage; 100 or more closes the dialog
    kAlignFeedbackEvent = QEvent::User + 0x12,     // wParam the use of the analog feedback pane that changed
};

class FormEvent : public QEvent {
public:
    FormEvent(int type, qintptr wParam, qintptr lParam = 0)
        : QEvent(static_cast<QEvent::Type>(type)), wParam_(wParam), lParam_(lParam)
    {}
    qintptr WParam() const { return wParam_; }
    qintptr LParam() const { return lParam_; }

private:
    qintptr wParam_;
    qintptr lParam_;
};

}  // namespace jov::mfcext::mvc
