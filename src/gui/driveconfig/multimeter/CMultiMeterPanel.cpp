/*
 * Keeps the open multimeter panels in one process-wide list of plain, non-owning pointers, which
 * the constructor adds to and the destructor removes from. The limit on opening, the numbering and
 * a change of session all read that list. Polling follows visibility: the show and hide events
 * start and stop the pane.
 */
#include "gui/driveconfig/multimeter/CMultiMeterPanel.h"

#include "app/frame/FloatingPanelPlace.h"
#include "gui/driveconfig/multimeter/CMMeterPane.h"

#include <QMainWindow>

#include <algorithm>
#include <vector>

namespace jov::setup::qor {

namespace {

std::vector<CMultiMeterPanel*>& OpenPanels()
{
    static std::vector<CMultiMeterPanel*> panels;
    return panels;
}

// Where the n-th panel floats, relative to the main window (each one a little below and to the
// right of the one before).
constexpr int kPanelWidth = 270;
constexpr int kPanelHeight = 240;
constexpr int kPanelStep = 20;
constexpr int kPanelDrop = 25;

}  // namespace

CMultiMeterPanel::CMultiMeterPanel(mfcext::mvc::DriveSession* session, QWidget* parent)
    : QDockWidget(QStringLiteral("MultiMeter"), parent), pane_(new CMMeterPane(session, this)),
      number_(static_cast<int>(OpenPanels().size()) + 1)
{
    setObjectName(QStringLiteral("MultiMeter%1").arg(number_));
    // Closing destroys the panel, which frees its place among the four; a pointer kept from Open
    // dangles after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(pane_);
    setProperty("helpTopic", kHelpTopic);
    OpenPanels().push_back(this);
}

CMultiMeterPanel::~CMultiMeterPanel()
{
    auto& panels = OpenPanels();
    panels.erase(std::remove(panels.begin(), panels.end(), this), panels.end());
}

int CMultiMeterPanel::OpenCount()
{
    return static_cast<int>(OpenPanels().size());
}

void CMultiMeterPanel::SetSessionForAll(mfcext::mvc::DriveSession* session)
{
    for (CMultiMeterPanel* panel : OpenPanels())
        panel->pane_->setSession(session);
}

CMultiMeterPanel* CMultiMeterPanel::Open(mfcext::mvc::DriveSession* session, QWidget* mainWindow)
{
    // Taken before the new panel adds itself to the list, so it also serves as the zero-based
    // place: the first panel gets the offset (-60, 0), the fourth (0, 75).
    const int open = OpenCount();
    if (open >= kMaxOpen)
        return nullptr;
    auto* panel = new CMultiMeterPanel(session, mainWindow);
    if (auto* window = qobject_cast<QMainWindow*>(mainWindow)) {
        // Adding docks the panel first; floating it then lets the geometry below apply to a window
        // of its own.
        window->addDockWidget(Qt::RightDockWidgetArea, panel);
        panel->setFloating(true);
    }
    panel->setGeometry(FloatingPanelRect(mainWindow, QSize(kPanelWidth, kPanelHeight),
                                         QPoint(-kPanelStep * (kMaxOpen - 1 - open), kPanelDrop * open)));
    panel->show();
    panel->raise();
    panel->pane_->setFocus();
    return panel;
}

void CMultiMeterPanel::showEvent(QShowEvent* event)
{
    QDockWidget::showEvent(event);
    pane_->Monitor(true);
}

void CMultiMeterPanel::hideEvent(QHideEvent* event)
{
    pane_->StopMonitoring();
    QDockWidget::hideEvent(event);
}

}  // namespace jov::setup::qor
