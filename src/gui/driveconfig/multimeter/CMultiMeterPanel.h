#pragma once

#include <QDockWidget>

namespace jov::mfcext::mvc {
class DriveSession;
}

namespace jov::setup::qor {

class CMMeterPane;

// A floating "MultiMeter" panel of the main window holding one multimeter pane. Showing it starts
// the pane's monitoring, hiding it stops it; closing it deletes it. At most four are open.
class CMultiMeterPanel : public QDockWidget {
    Q_OBJECT
public:
    static constexpr int kMaxOpen = 4;
    static constexpr int kHelpTopic = 771;

    CMultiMeterPanel(mfcext::mvc::DriveSession* session, QWidget* parent = nullptr);
    ~CMultiMeterPanel() override;

    CMMeterPane* Pane() const { return pane_; }
    // Its number among the panels opened (1-based).
    int Number() const { return number_; }

    // How many panels are open.
    static int OpenCount();
    // Every open panel's pane follows the session (the current one changed).
    static void SetSessionForAll(mfcext::mvc::DriveSession* session);
    // Opens one more panel for the session, floating beside the main window's top right, unless
    // four are open; null then.
    static CMultiMeterPanel* Open(mfcext::mvc::DriveSession* session, QWidget* mainWindow);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    CMMeterPane* pane_;
    int number_;
};

}  // namespace jov::setup::qor
