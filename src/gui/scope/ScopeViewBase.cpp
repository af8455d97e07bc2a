/*
 * Holds what the scope views have in common: the connection timer, the measuring read-outs, the
 * file buttons, and the placing of the channel list and offline pane. The build functions create
 * controls, register them by id and return layouts or boxes for the derived view to arrange. The
 * channel list must exist before either pane is placed, and the offline pane before a recorded
 * file is shown. A file goes through choice, import and display, and falls back to live data when
 * either of the first two yields nothing. beginShutDown ends the timer and the units watch.
 */
#include "gui/scope/ScopeViewBase.h"

#include "framework/IFormSession.h"
#include "framework/views/FormMessageBox.h"
#include "gui/scope/CChannelListPane.h"
#include "gui/scope/CWaveFormGeneratorPane.h"
#include "gui/scope/ScopeOfflineDisplayPane.h"
#include "gui/scope/ScopeUnitsWatch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace jov::setup::qor {

void ScopeViewBase::ShowError(const QString& text)
{
    mfcext::mvc::FormMessageBox(text, QMessageBox::Ok, QMessageBox::Critical);
}

ScopeViewBase::ScopeViewBase(int dialogId, mfcext::mvc::IFormSession* session, QWidget* parent)
    : CJOVEditView(dialogId, 0, session, parent), timer_(new QTimer(this))
{
    // Each tick looks at the connection anew, so the view follows a link that comes or goes.
    // closing_ is tested first, so that a late tick cannot go online during shutdown.
    connect(timer_, &QTimer::timeout, this, [this] {
        if (closing_)
            timer_->stop();
        else if (isConnected())
            goOnline();
        else
            whileDisconnected();
    });
}

ScopeViewBase::~ScopeViewBase() = default;

void ScopeViewBase::InitView()
{
    SetHelpTopic(700, 700);
}

CChannelListPane* ScopeViewBase::channelList() const
{
    return channelList_;
}

CWaveFormGeneratorPane* ScopeViewBase::waveformPane() const
{
    return waveformPane_;
}

bool ScopeViewBase::isConnected() const
{
    return GetFormSession() && GetFormSession()->IsConnected();
}

QVBoxLayout* ScopeViewBase::plotColumn(int plotId, QWidget* plot)
{
    auto* column = new QVBoxLayout;
    AddControl(plotId, plot);
    // Stretch 3 against the 1 that placeChannelList gives the list: the plot gets about three
    // quarters of the spare height.
    column->addWidget(plot, 3);
    return column;
}

QGroupBox* ScopeViewBase::buildMeasureControls(const QString& title)
{
    auto* measure = new QGroupBox(title);
    auto* grid = new QGridLayout(measure);
    auto add = [this](int id, QWidget* control) {
        AddControl(id, control);
        return control;
    };
    grid->addWidget(add(IdTimeCheck, new QCheckBox(tr("&Time "))), 0, 0);
    grid->addWidget(add(IdTimeValue, new QLineEdit), 0, 1);
    auto* frequency = new QLabel(tr("1/dt"));
    frequency->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(frequency, 1, 0);
    grid->addWidget(add(IdFrequencyValue, new QLineEdit), 1, 1);
    // The buddy is looked up by id, so the field must have been registered just above.
    frequency->setBuddy(Control(IdFrequencyValue));
    grid->addWidget(add(IdCursor1Signal, new QComboBox), 2, 0);
    grid->addWidget(add(IdCursor1Value, new QLineEdit), 2, 1);
    grid->addWidget(add(IdCursor2Signal, new QComboBox), 3, 0);
    grid->addWidget(add(IdCursor2Value, new QLineEdit), 3, 1);
    for (int id : {IdTimeValue, IdFrequencyValue, IdCursor1Value, IdCursor2Value}) {
        // The cast is unchecked: the ids in this loop must be those registered as QLineEdit, not
        // the check box or the combo boxes.
        auto* value = static_cast<QLineEdit*>(Control(id));
        value->setReadOnly(true);
        // A read-out such as "1000.000 usec" reads whole, however little room the scope has.
        value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("1000.000 usec")) + 12);
    }
    grid->setColumnStretch(1, 1);
    return measure;
}

// secondsPerUnit must match the unit text, as the frequency is taken from their product: a span of
// 2.5 "msec" at 0.001 is 0.0025 s and shows "400.000 Hz". A zero or negative span leaves the
// frequency empty, which also avoids dividing by zero.
void ScopeViewBase::showTimeSpan(double span, const char* unit, double secondsPerUnit)
{
    Controls().SetControlText(IdTimeValue, QString::asprintf("%.3f %s", span, unit));
    const double seconds = span * secondsPerUnit;
    Controls().SetControlText(IdFrequencyValue,
                              seconds > 0.0 ? QString::asprintf("%.3f Hz", 1.0 / seconds) : QString());
}

void ScopeViewBase::clearTimeSpan()
{
    Controls().SetControlText(IdTimeValue, QString());
    Controls().SetControlText(IdFrequencyValue, QString());
}

QHBoxLayout* ScopeViewBase::buildFileButtons(int importId, const QString& liveText)
{
    auto* files = new QHBoxLayout;
    auto* capture = new QPushButton(tr("Data Capture"));
    auto* import = new QPushButton(tr("Import"));
    auto* live = new QPushButton(liveText);
    AddControl(IdDataCapture, capture);
    AddControl(importId, import);
    AddControl(IdLiveData, live);
    for (QPushButton* button : {capture, import, live})
        files->addWidget(button);
    files->addStretch(1);
    // Only Import shows at first. Data Capture is disabled as well as hidden, so showing it is not
    // enough to make it usable.
    capture->hide();
    capture->setEnabled(false);
    live->hide();
    connect(capture, &QPushButton::clicked, this, [this] { toggleDataCapture(); });
    connect(import, &QPushButton::clicked, this, [this] { importData(); });
    connect(live, &QPushButton::clicked, this, [this] { returnToLiveData(); });
    return files;
}

// Relies on the view's layout being in place: a horizontal layout whose second item is the
// vertical column with the plot. The casts do not check this, so a view that arranges itself
// differently would break here.
void ScopeViewBase::placeChannelList(IChannelListSubscriber* setupPane)
{
    channelList_->AddSubscriber(this);
    channelList_->AddSubscriber(setupPane);
    AddOwnedPane(channelList_);
    // Under the plot, so that its columns have the plot's width.
    static_cast<QVBoxLayout*>(static_cast<QHBoxLayout*>(layout())->itemAt(1)->layout())
        ->insertWidget(1, channelList_, 1);
    // Three channels show without scrolling, however little room the plot leaves.
    channelList_->setMinimumRows(3);
}

void ScopeViewBase::placeOfflinePane(QVBoxLayout* left, ImportScopeData::OfflineRendererFactory factory,
                                     std::initializer_list<IOfflineDisplaySubscriber*> subscribers)
{
    offlinePane_ = new ImportScopeData::ScopeOfflineDisplayPane(this, std::move(factory));
    offlinePane_->InitControls();
    left->insertWidget(1, offlinePane_);
    left->addStretch(1);
    for (IOfflineDisplaySubscriber* subscriber : subscribers)
        offlinePane_->subscribe(subscriber);
    // The list reports to the pane as well, so that a change of channel reaches the offline
    // display.
    channelList_->AddSubscriber(offlinePane_);
}

void ScopeViewBase::showRecordedFile(std::int32_t readerKind, std::int32_t paneKind)
{
    // chooseFile_, when set, stands in for the file dialog. An empty path means that nothing was
    // chosen.
    const QString path = chooseFile_ ? chooseFile_(false) : ChooseScopeFile(this, false);
    if (path.isEmpty()) {
        returnToLiveData();
        return;
    }
    ImportedScopeFile imported;
    const QString failure = ImportScopeFile(path, readerKind, *offlinePane_, paneKind, imported);
    if (!failure.isEmpty()) {
        mfcext::mvc::FormMessageBox(failure, QMessageBox::Ok, QMessageBox::Critical);
        returnToLiveData();
        return;
    }
    // The signals are read before the page is moved out of imported; afterwards imported.page must
    // not be used.
    channelList_->ShowOfflineChannels(imported.signals);
    showFileDisplay(true);
    offlinePane_->showPage(std::move(imported.page));
    offlinePane_->enableNavigation(imported.hasMore, false);
}

// True on the first call only, so a caller can run its own teardown once even if shutdown is
// requested repeatedly. Resetting the watch ends its subscription to the transfers.
bool ScopeViewBase::beginShutDown()
{
    if (shutDown_)
        return false;
    shutDown_ = true;
    closing_ = true;
    timer_->stop();
    unitsWatch_.reset();
    return true;
}

}  // namespace jov::setup::qor
