#pragma once

#include "framework/views/CJOVEditPane.h"

class QMenu;
class QPushButton;

#include <functional>

namespace jov::mfcext::mvc {
class IFormSession;
class LivePoll;
}  // namespace jov::mfcext::mvc

namespace jov::setup::qor {

class CaptureEditor;

// One high-speed capture unit inside the "Digital Inputs" form (template 582): the signal it
// captures, the edge and the mode that trigger it, the digital input that sets it, and while the
// drive is connected the captured value, read every 500 ms off the user-interface thread (the
// hosting form tells a drive that stops answering; the value controls hide when the drive is gone).
// The pane owns the editor it is given.
class CIO_ConfCapturePane : public mfcext::mvc::CJOVEditPane {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 582;
    static constexpr int kRefreshMs = 500;
    enum ControlIds : int {
        IdSetReset = 3298,
        IdScaled = 3299,
        IdSignal = 3300,
        IdEdge = 3301,
        IdMode = 3302,
        IdValue = 3304,
        IdValueLabel = 3659,
        IdScaledUnits = 3991,
        IdEquals = 3992,
    };

    CIO_ConfCapturePane(mfcext::mvc::IFormSession& session, int capture, CaptureEditor* editor,
                        QWidget* parent = nullptr);
    ~CIO_ConfCapturePane() override;

    int GetTemplateId() const override { return kTemplateId; }
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    void InitControls() override;
    void UpdateControls() override;
    // Stops the poll: the pane is leaving its view.
    void OnDetached() override;

    int Capture() const { return capture_; }
    CaptureEditor* Editor() const;
    QMenu* SignalMenu() const { return menu_; }
    bool IsRefreshing() const;
    mfcext::mvc::LivePoll& LiveValuesPoll() const { return *poll_; }
    // Chooses the captured signal, as the signal menu does.
    void ChooseSignal(int signal);
    // The captured value as the model holds it.
    void ShowLiveValues();

private:
    void BuildSignalMenu();
    void ShowValueControls(bool shown);
    std::function<bool()> PrepareRead();
    void ShowSignal();
    QString SetResetText() const;

    mfcext::mvc::IFormSession& session_;
    int capture_;
    QPushButton* signal_;
    QMenu* menu_;
    mfcext::mvc::LivePoll* poll_;
};

}  // namespace jov::setup::qor
