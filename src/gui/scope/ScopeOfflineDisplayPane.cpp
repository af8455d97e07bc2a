/*
 * Shows an imported scope file page by page: the reader cuts the pages, the renderer draws them,
 * and the buttons or a timer choose which comes next. load takes over the reader and sets up the
 * controls but draws nothing; showPage, step and fastForwardStep do the drawing. reader_ and
 * renderer_ are replaced or dropped together, and fastForward_ decides whether a timer tick has
 * any effect. The scale and offset belong to the shared ScopeSettings, not to the pane.
 * Subscribers hear about scale and time base changes, the end of the display and the switch
 * between live and offline.
 */
#include "gui/scope/ScopeOfflineDisplayPane.h"

#include "daq/signals/SignalCatalogue.h"
#include "framework/views/FormMessageBox.h"
#include "gui/scope/ScopeSettings.h"
#include "gui/scope/SpinButtons.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace jov::setup::qor::ImportScopeData {

namespace daq = motion::host::DataAcquisition;

namespace {

constexpr int kFastForwardTimer = 85;

struct TimeRow {
    const char* text;
    double ms;
};
constexpr TimeRow kTimeRows[] = {{"200 msec", 200.0}, {"500 msec", 500.0}, {"1 sec", 1000.0}, {"2 sec", 2000.0}};

void ShowError(const QString& text)
{
    mfcext::mvc::FormMessageBox(text, QMessageBox::Ok, QMessageBox::Critical);
}

}  // namespace

ScopeOfflineDisplayPane::ScopeOfflineDisplayPane(QWidget* parent, OfflineRendererFactory factory)
    : ScopePane(kTemplateId, parent), factory_(std::move(factory)), timer_(new QTimer(this))
{
    timer_->setObjectName(QString::number(kFastForwardTimer));
    // The tick looks at fastForward_ because the timer can run on while the flag is false: during
    // a step, behind an error box, or after the last page. Such ticks must not fetch a page.
    connect(timer_, &QTimer::timeout, this, [this] {
        if (fastForward_)
            fastForwardStep();
    });
    BuildControls();
    hide();
}

ScopeOfflineDisplayPane::~ScopeOfflineDisplayPane() = default;

// Each control is registered under its id with AddControl and later fetched with Control(id) and a
// static_cast. Nothing checks that cast at run time, so changing a widget's type here means
// changing the casts in the other methods too.
void ScopeOfflineDisplayPane::BuildControls()
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 2, 4, 2);
    auto* fileName = new QLabel;
    AddControl(IdFileName, fileName);
    grid->addWidget(fileName, 0, 0, 1, 4);

    struct Button {
        int id;
        const char* icon;
        QStyle::StandardPixmap fallback;
        const char* tip;
    };
    auto* buttons = new QHBoxLayout;
    for (const Button& b :
         {Button{IdFirst, "go-first", QStyle::SP_MediaSkipBackward, "Go to first data file."},
          Button{IdPrevious, "go-previous", QStyle::SP_MediaSeekBackward, "Display Previous Data File."},
          Button{IdNext, "go-next", QStyle::SP_MediaSeekForward, "Display Next Data File."},
          Button{IdFastForward, "media-seek-forward", QStyle::SP_MediaSkipForward,
                 "Fast Forward Offline Data Display."},
          Button{IdStop, "media-playback-stop", QStyle::SP_MediaStop, "Stop Fast Forward Display."}}) {
        auto* button = new QToolButton;
        button->setIcon(QIcon::fromTheme(QString::fromLatin1(b.icon), style()->standardIcon(b.fallback)));
        button->setToolTip(tr(b.tip));
        button->setAutoRaise(true);
        AddControl(b.id, button);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    // Where the page shown stands in the file.
    auto* pageNumber = new QLabel;
    AddControl(IdPageNumber, pageNumber);
    buttons->addWidget(pageNumber);
    grid->addLayout(buttons, 1, 0, 1, 4);
    connect(static_cast<QToolButton*>(Control(IdFirst)), &QToolButton::clicked, this, [this] { step(IdFirst); });
    connect(static_cast<QToolButton*>(Control(IdPrevious)), &QToolButton::clicked, this, [this] { step(IdPrevious); });
    connect(static_cast<QToolButton*>(Control(IdNext)), &QToolButton::clicked, this, [this] { step(IdNext); });
    // The first click goes through the same method as the ticks: it starts the timer and shows one
    // page at once, without waiting for the first tick.
    connect(static_cast<QToolButton*>(Control(IdFastForward)), &QToolButton::clicked, this,
            [this] { fastForwardStep(); });
    connect(static_cast<QToolButton*>(Control(IdStop)), &QToolButton::clicked, this, [this] { stopFastForward(); });

    grid->addWidget(new QLabel(tr("SampleRate:")), 2, 0);
    auto* period = new QLabel;
    AddControl(IdSamplePeriod, period);
    grid->addWidget(period, 2, 1, 1, 3);

    grid->addWidget(new QLabel(tr("Scale:")), 3, 0);
    auto* scale = new QLineEdit;
    scale->setEnabled(false);
    AddControl(IdScale, scale);
    grid->addWidget(scale, 3, 1, 1, 2);
    auto* spin = new SpinButtons;
    AddControl(IdScaleSpin, spin);
    grid->addWidget(spin, 3, 3);
    connect(spin, &SpinButtons::stepped, this, [this](int delta) { changeScaleBy(delta); });

    auto* timeLabel = new QLabel(tr("Time/Div:"));
    AddControl(IdTimeLabel, timeLabel);
    grid->addWidget(timeLabel, 4, 0);
    auto* times = new QComboBox;
    AddControl(IdTimePerDivision, times);
    grid->addWidget(times, 4, 1, 1, 3);
    // `activated` fires only when the user picks a row. Filling the list and setting its index in
    // load therefore do not reach selectTimePerDivision, which would go back to the first page.
    connect(times, &QComboBox::activated, this, [this](int row) { selectTimePerDivision(row); });
    grid->setColumnStretch(1, 1);
}

void ScopeOfflineDisplayPane::InitControls()
{
    auto* times = static_cast<QComboBox*>(Control(IdTimePerDivision));
    // Clearing first keeps a repeated call from doubling the rows.
    times->clear();
    for (const TimeRow& row : kTimeRows)
        times->addItem(QString::fromLatin1(row.text), row.ms);
    Control(IdScale)->setEnabled(false);
}

// A subscriber is kept once however often it subscribes, so it is told once per event and a single
// unsubscribe removes it. The pointers are not owned.
void ScopeOfflineDisplayPane::subscribe(IOfflineDisplaySubscriber* subscriber)
{
    if (std::find(subscribers_.begin(), subscribers_.end(), subscriber) == subscribers_.end())
        subscribers_.push_back(subscriber);
}

void ScopeOfflineDisplayPane::unsubscribe(IOfflineDisplaySubscriber* subscriber)
{
    subscribers_.erase(std::remove(subscribers_.begin(), subscribers_.end(), subscriber), subscribers_.end());
}

// Looping over a copy keeps the iteration valid when the list changes. A subscriber removed during
// a round still gets that round's call, so it has to stay alive until the round ends.
template <typename Operation>
void ScopeOfflineDisplayPane::Notify(Operation operation)
{
    // A subscriber may unsubscribe while it is told.
    const std::vector<IOfflineDisplaySubscriber*> subscribers = subscribers_;
    for (IOfflineDisplaySubscriber* subscriber : subscribers)
        operation(subscriber);
}

void ScopeOfflineDisplayPane::dropFile()
{
    renderer_.reset();
    reader_.reset();
}

// The old file is dropped before the new one is tested, so a false answer leaves the pane with no
// file. The caller's reader is moved from only after the renderer exists, and stays with the
// caller on failure.
bool ScopeOfflineDisplayPane::load(std::unique_ptr<IDataFileReader>& reader, const std::vector<SignalInfo>& signals,
                                   const std::string& path, std::int32_t kind)
{
    signals_ = signals;
    dropFile();
    if (!reader)
        return false;
    // The factory needs the reader's time base, so this has to come before the reader is moved
    // into the pane.
    renderer_ = factory_ ? factory_(signals, reader->getTimePerDivision(), reader->usesMillisecondTimes()) : nullptr;
    if (!renderer_)
        return false;
    const std::size_t slash = path.rfind('/');
    static_cast<QLabel*>(Control(IdFileName))
        ->setText(QString::fromStdString(slash == std::string::npos ? path : path.substr(slash + 1)));
    reader_ = std::move(reader);
    const double perDivision = reader_->getTimePerDivision();
    auto* times = static_cast<QComboBox*>(Control(IdTimePerDivision));
    // A file with a time per division of 0 has no time base to choose, so both the label and the
    // list are hidden.
    Control(IdTimeLabel)->setVisible(perDivision != 0.0);
    times->setVisible(perDivision != 0.0);
    if (perDivision != 0.0) {
        // The list offers the file's own time base too: the pages are cut by it, so the list
        // names it rather than another time it happened to show.
        times->clear();
        for (const TimeRow& row : kTimeRows)
            times->addItem(QString::fromLatin1(row.text), row.ms);
        // A time base missing from the list goes in at its sorted place. 250 ms passes only the
        // 200 ms row and lands at index 1 as "250 msec"; 5000 ms passes all four rows and is
        // appended as "5 sec".
        if (times->findData(perDivision) < 0) {
            int at = 0;
            while (at < times->count() && times->itemData(at).toDouble() < perDivision)
                ++at;
            const QString text = perDivision >= 1000.0 ? QStringLiteral("%1 sec").arg(perDivision / 1000.0)
                                                       : QStringLiteral("%1 msec").arg(perDivision);
            times->insertItem(at, text, perDivision);
        }
        times->setCurrentIndex(times->findData(perDivision));
    }
    const double period = reader_->getSamplePeriod();
    // The period is in milliseconds and is cut, not rounded: 0.25 shows as 250 usec, and 1.5 as 1
    // msec.
    static_cast<QLabel*>(Control(IdSamplePeriod))
        ->setText(period < 1.0 ? QString::asprintf("%d usec", static_cast<int>(std::trunc(period * 1000.0)))
                               : QString::asprintf("%d  msec", static_cast<int>(std::trunc(period))));
    kind_ = kind;
    showScaleText();
    return true;
}

void ScopeOfflineDisplayPane::showPage(IDataFileReader::PagePtr page)
{
    // Without a reader, or with a page count of 0, the page label is emptied.
    const std::int32_t count = reader_ ? reader_->pageCount() : 0;
    static_cast<QLabel*>(Control(IdPageNumber))
        ->setText(count > 0 ? tr("Page %1 of %2").arg(reader_->currentPageNumber()).arg(count) : QString());
    if (renderer_)
        renderer_->render(std::move(page));
}

void ScopeOfflineDisplayPane::enableNavigation(bool hasMore, bool hasPrevious)
{
    Control(IdPrevious)->setEnabled(hasPrevious);
    Control(IdFirst)->setEnabled(hasPrevious);
    Control(IdNext)->setEnabled(hasMore);
    Control(IdFastForward)->setEnabled(hasMore);
}

// The page and both flags come from one reader call, so the buttons match the page shown. For
// IdFirst hasPrevious keeps its initial false, which turns off the first and previous buttons. A
// missing reader and a missing page end the same way: an error box, then abandon.
bool ScopeOfflineDisplayPane::step(int command)
{
    IDataFileReader::PagePtr page;
    bool hasMore = false;
    bool hasPrevious = false;
    if (reader_) {
        switch (command) {
            case IdFirst: page = reader_->firstPage(hasMore); break;
            case IdPrevious: page = reader_->previousPage(hasMore, hasPrevious); break;
            case IdNext: page = reader_->nextPage(hasMore, hasPrevious); break;
            default: page = reader_->currentPage(hasMore, hasPrevious); break;
        }
    }
    if (!page) {
        ShowError(tr("Failed to Get offline data section"));
        abandon();
        return false;
    }
    showPage(std::move(page));
    enableNavigation(hasMore, hasPrevious);
    return true;
}

void ScopeOfflineDisplayPane::stopTimer()
{
    fastForward_ = false;
    timer_->stop();
}

bool ScopeOfflineDisplayPane::timerRunning() const
{
    return timer_->isActive();
}

// Stops the playback and tells the subscribers, but keeps the reader and renderer;
// setActive(false) is what drops those.
void ScopeOfflineDisplayPane::abandon()
{
    stopTimer();
    Notify([](IOfflineDisplaySubscriber* s) { s->OnOfflineDisplayEnded(); });
}

// Serves both the button and the timer. The timer is started only when it is idle, at the
// renderer's own period, so later ticks do not restart it.
void ScopeOfflineDisplayPane::fastForwardStep()
{
    if (!fastForward_ && !timer_->isActive() && renderer_)
        timer_->start(renderer_->playbackPeriod());
    // Cleared for the length of the step, so a tick that arrives while an error box is open does
    // nothing. It is set again below only if more pages follow.
    fastForward_ = false;
    bool hasMore = true;
    bool hasPrevious = false;
    if (!reader_) {
        ShowError(tr("Failed to Get offline data section"));
        abandon();
        return;
    }
    IDataFileReader::PagePtr page = reader_->nextPage(hasMore, hasPrevious);
    if (page) {
        // No page while hasMore is true is a failure; no page with hasMore false is just the end
        // of the file and raises no error.
        showPage(std::move(page));
    } else if (hasMore) {
        ShowError(tr("Failed to Get offline data section"));
        abandon();
        return;
    }
    // While pages remain, only the stop button is usable. At the last page stop goes off, and
    // first and previous come back if there is an earlier page.
    fastForward_ = hasMore;
    Control(IdStop)->setEnabled(hasMore);
    Control(IdNext)->setEnabled(false);
    Control(IdFastForward)->setEnabled(false);
    Control(IdPrevious)->setEnabled(!hasMore && hasPrevious);
    Control(IdFirst)->setEnabled(!hasMore && hasPrevious);
}

// During playback the page buttons were off, so their state is asked from the reader again for the
// page where it stopped.
void ScopeOfflineDisplayPane::stopFastForward()
{
    stopTimer();
    Control(IdStop)->setEnabled(false);
    if (reader_) {
        Control(IdNext)->setEnabled(reader_->hasNextPage());
        Control(IdFastForward)->setEnabled(reader_->hasNextPage());
        Control(IdPrevious)->setEnabled(reader_->hasPreviousPage());
        Control(IdFirst)->setEnabled(reader_->hasPreviousPage());
    }
}

bool ScopeOfflineDisplayPane::stopFastForwardIfRunning()
{
    // Goes by the flag and not by the timer, which can still be active after the last page was
    // reached.
    if (!fastForward_)
        return false;
    stopFastForward();
    return true;
}

void ScopeOfflineDisplayPane::selectTimePerDivision(int row)
{
    auto* times = static_cast<QComboBox*>(Control(IdTimePerDivision));
    if (row < 0 || row >= times->count() || !reader_ || !renderer_)
        return;
    const double ms = times->itemData(row).toDouble();
    // Reader and renderer must get the same time base, since one cuts the pages by it and the
    // other draws them. The old page position no longer fits the new cut, so the display restarts
    // at the first page, and subscribers are told only if that page could be shown.
    reader_->setTimePerDivision(ms);
    renderer_->setTimePerDivision(ms);
    if (step(IdFirst))
        Notify([](IOfflineDisplaySubscriber* s) { s->OnOfflineTimeBaseChanged(); });
}

void ScopeOfflineDisplayPane::changeScaleBy(int delta)
{
    if (delta == 0)
        return;
    changeScale(delta);
    showScaleText();
    // Fetches the same page again so that it is drawn with the new scale.
    step(kCurrentPage);
    Notify([](IOfflineDisplaySubscriber* s) { s->OnOfflineScaleChanged(); });
}

void ScopeOfflineDisplayPane::changeScale(int delta)
{
    ScopeSettings& settings = ScopeSettings::Instance();
    if (!ScopeSettings::hasChannel(settings.selectedSignal)) {
        ShowError(tr("Could not find selected channel"));
        return;
    }
    ScopeSettings::ChannelRecord& record = settings.channelRecord(settings.selectedSignal);
    // A positive delta moves to a lower row: from step 5, delta 1 gives 4. A step beyond either
    // end of the table is ignored.
    const int next = record.scaleStep - delta;
    if (next < 0 || next >= ScopeSettings::kScaleRows)
        return;
    const double oldFactor = ScopeSettings::scaleRow(record.scaleStep).factor;
    const double newFactor = ScopeSettings::scaleRow(next).factor;
    // Keeps offset times factor constant: going from factor 2 to factor 1, an offset of 3 becomes
    // 6. Equal factors need no change.
    if (oldFactor != newFactor)
        record.offset = record.offset * oldFactor / newFactor;
    record.scaleStep = next;
}

void ScopeOfflineDisplayPane::showScaleText()
{
    const ScopeSettings& settings = ScopeSettings::Instance();
    std::int32_t id = settings.selectedSignal;
    if (!ScopeSettings::hasChannel(id)) {
        ShowError(tr("Could not find selected channel"));
        return;
    }
    // The channel record is looked up by the settings' own id, so this comes before the id is
    // converted for a high-resolution file. The converted id serves only to find the unit in
    // signals_.
    const ScopeSettings::ScaleRow& row = ScopeSettings::scaleRow(ScopeSettings::Instance().channelRecord(id).scaleStep);
    // A high-resolution file names its signals by the engine's ids.
    if (kind_ == HiResFile)
        id = daq::ToHiResSignalId(id);
    std::string unit;
    for (const SignalInfo& signal : signals_)
        if (signal.id == id) {
            unit = signal.unit;
            break;
        }
    // With number text "10", prefix "m" and unit "A" this reads "10mA/Div"; a signal not in the
    // file leaves the unit out.
    static_cast<QLineEdit*>(Control(IdScale))
        ->setText(QString::fromLatin1(row.numberText) + QString::fromLatin1(row.prefix) + QString::fromStdString(unit) +
                  QStringLiteral("/Div"));
}

void ScopeOfflineDisplayPane::setActive(bool show)
{
    if (show) {
        this->show();
        // An import starts on the first page, where there is nothing to go back to and no playback
        // to stop.
        for (int id : {IdPrevious, IdStop, IdFirst})
            Control(id)->setEnabled(false);
    } else {
        // Playback ends before the file goes, since a tick with fastForward_ set and no reader
        // would raise the error box.
        stopTimer();
        dropFile();
        Control(IdPrevious)->setEnabled(false);
        Control(IdStop)->setEnabled(false);
        hide();
    }
    Notify([show](IOfflineDisplaySubscriber* s) { s->EnableLiveControls(!show); });
}

}  // namespace jov::setup::qor::ImportScopeData
