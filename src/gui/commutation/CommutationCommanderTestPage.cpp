#include "gui/commutation/CommutationCommanderTestPage.h"

#include "comm/AutoCommException.h"
#include "control/resources/HostResources.h"
#include "framework/IFormSession.h"
#include "framework/views/FormMessageBox.h"
#include "procedures/commutation/CommutationCommander.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

namespace jov::setup::qor {

namespace {

using motion::host::AutoComm::AutoCommException;
using motion::host::AutoComm::ICommutationCommander;

const char* const kStatusTexts[] = {"Is Active",
                                    "Is Incrementing Current",
                                    "Is Decrementing Current",
                                    "Is Stopping at Last E.C. Count",
                                    "Is Incrementing NTA",
                                    "Is Decrementing NTA",
                                    "Is Latching Commutation Count",
                                    "Is Holding Execution",
                                    "Is Running Execution",
                                    "Is Ending Execution",
                                    "Is Loading Initial Values"};

}  // namespace

void NewCommutationCommander_TestPage::SetText(int id, const QString& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(Control(id)))
        edit->setText(text);
}

NewCommutationCommander_TestPage::NewCommutationCommander_TestPage(mfcext::mvc::IFormSession* session, QWidget* parent)
    : CJOVSetupView(kTemplateId, 0, session, parent), timer_(new QTimer(this))
{
    setWindowTitle(QString::fromLatin1(kTitle));
    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto edit = [&](QGridLayout* grid, int row, int id, const char* label, const char* units, bool readOnly) {
        auto* line = new QLineEdit(this);
        line->setReadOnly(readOnly);
        if (label != nullptr) {
            auto* text = new QLabel(QString::fromLatin1(label), this);
            text->setBuddy(line);
            grid->addWidget(text, row, 0);
        }
        grid->addWidget(line, row, 1);
        grid->addWidget(new QLabel(QString::fromLatin1(units), this), row, 2);
        AddControl(id, line);
    };
    auto button = [&](QLayout* layout, int id, const char* text) {
        auto* push = new QPushButton(QString::fromLatin1(text), this);
        layout->addWidget(push);
        AddControl(id, push);
        return push;
    };

    initialize_ = button(left, IdInitialize, "&Initialize");
    auto* motion = new QGroupBox(QStringLiteral("Motion"), this);
    auto* motionGrid = new QGridLayout(motion);
    edit(motionGrid, 0, IdPosition, "&Position:", "Electrical Degrees", false);
    edit(motionGrid, 1, IdVelocity, "&Velocity:", "Degrees / Second", false);
    left->addWidget(motion);
    auto* move = new QGroupBox(QStringLiteral("Move"), this);
    auto* moveGrid = new QGridLayout(move);
    const struct {
        int id;
        const char* text;
    } moves[] = {{IdMoveAbsolute, "Move &Absolute"},
                 {IdMoveRelative, "Move &Relative"},
                 {IdMoveVelocityPlus, "Move Velocity &+"},
                 {IdMoveVelocityMinus, "Move Velocity &-"},
                 {IdLatch, "&Latch Position"},
                 {IdHold, "&Hold"},
                 {IdContinue, "C&ontinue"},
                 {IdEnd, "&End"}};
    int index = 0;
    for (const auto& entry : moves) {
        auto* push = new QPushButton(QString::fromLatin1(entry.text), move);
        moveGrid->addWidget(push, index / 2, index % 2);
        AddControl(entry.id, push);
        ++index;
    }
    left->addWidget(move);
    auto* current = new QGroupBox(QStringLiteral("Current"), this);
    auto* currentGrid = new QGridLayout(current);
    edit(currentGrid, 0, IdCurrent, "C&urrent:", "Amps", false);
    edit(currentGrid, 1, IdRamp, "Current Ra&mp:", "Amps / Second", false);
    auto* setCurrent = new QPushButton(QStringLiteral("&Set Current"), current);
    currentGrid->addWidget(setCurrent, 2, 1);
    AddControl(IdSetCurrent, setCurrent);
    left->addWidget(current);
    auto* readings = new QGroupBox(QStringLiteral("Readings"), this);
    auto* readingGrid = new QGridLayout(readings);
    edit(readingGrid, 0, IdPhaseAngle, "Current Phase Angle", "Electrical Degrees", true);
    edit(readingGrid, 1, IdMeasuredCurrent, "Measured Current", "Amps", true);
    edit(readingGrid, 2, IdCommutationPosition, "Commutation Position", "Counts", true);
    edit(readingGrid, 3, IdLatchedPosition, "Latched Encoder Position", "Counts", true);
    left->addWidget(readings);
    left->addStretch(1);
    outer->addLayout(left);
    auto* status = new QGroupBox(QStringLiteral("CommanderStatus"), this);
    auto* statusLayout = new QVBoxLayout(status);
    for (std::size_t bit = 0; bit < kStatusControls.size(); ++bit) {
        auto* indicator = new QRadioButton(QString::fromLatin1(kStatusTexts[bit]), status);
        // Each shows one bit on its own: no group makes them exclusive.
        indicator->setAutoExclusive(false);
        indicator->setEnabled(false);
        statusLayout->addWidget(indicator);
        AddControl(kStatusControls[bit], indicator);
    }
    statusLayout->addStretch(1);
    outer->addWidget(status, 0, Qt::AlignTop);
    outer->addStretch(1);

    connect(initialize_, &QPushButton::clicked, this, [this] {
        Command([](ICommutationCommander& commander) {
            if (commander.IsInitialized())
                commander.Shutdown();
            else
                commander.Initialize();
        });
        const bool running = commander_ != nullptr && commander_->IsInitialized();
        initialize_->setText(running ? QStringLiteral("Shut&down") : QStringLiteral("&Initialize"));
        if (!running)
            ClearReadings();
    });
    auto bind = [this](int id, std::function<void(ICommutationCommander&)> action) {
        connect(qobject_cast<QPushButton*>(Control(id)), &QPushButton::clicked, this,
                [this, action = std::move(action)] { Command(action); });
    };
    bind(IdMoveAbsolute, [this](ICommutationCommander& c) { c.MoveAbsolute(position_, std::fabs(velocity_)); });
    bind(IdMoveRelative, [this](ICommutationCommander& c) { c.MoveRelative(position_, std::fabs(velocity_)); });
    bind(IdMoveVelocityPlus, [this](ICommutationCommander& c) { c.MoveVelocity(std::fabs(velocity_)); });
    bind(IdMoveVelocityMinus, [this](ICommutationCommander& c) { c.MoveVelocity(-velocity_); });
    bind(IdSetCurrent, [this](ICommutationCommander& c) { c.SetCurrent(current_, ramp_); });
    bind(IdLatch, [](ICommutationCommander& c) { c.LatchPosition(); });
    bind(IdHold, [](ICommutationCommander& c) { c.Hold(); });
    bind(IdContinue, [](ICommutationCommander& c) { c.Continue(); });
    bind(IdEnd, [](ICommutationCommander& c) { c.End(); });
    connect(timer_, &QTimer::timeout, this, [this] { Poll(); });
}

NewCommutationCommander_TestPage::~NewCommutationCommander_TestPage()
{
    DetachPanes();
}

void NewCommutationCommander_TestPage::OnInitialUpdate()
{
    CJOVSetupView::OnInitialUpdate();
    if (QWidget* frame = TitleWindow(); frame != nullptr && frame != this)
        frame->setWindowTitle(QString::fromLatin1(kTitle));
    current_ = 1.0;
    ramp_ = 5.0;
    velocity_ = 15.0;
    SetText(IdPosition, QString::number(position_));
    SetText(IdVelocity, QString::number(velocity_));
    SetText(IdCurrent, QString::number(current_));
    SetText(IdRamp, QString::number(ramp_));
    auto* session = GetFormSession();
    auto* drive = session != nullptr ? motion::host::HostResources::Find(session->GetDriveController()) : nullptr;
    commander_.reset();
    try {
        if (drive != nullptr)
            commander_ = motion::host::AutoComm::CreateCommutationCommander(drive);
    } catch (const AutoCommException& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
    }
    Poll();
    timer_->start(kTimerPeriodMs);
}

void NewCommutationCommander_TestPage::ShowFailure(const QString& text)
{
    mfcext::mvc::FormMessageBox(QStringLiteral("Caught AutoComm Exception: ") + text, QMessageBox::Ok);
}

void NewCommutationCommander_TestPage::ReadInputs()
{
    bool ok = false;
    if (const int position = Controls().GetControlText(IdPosition).trimmed().toInt(&ok); ok)
        position_ = position;
    if (const double velocity = Controls().GetControlText(IdVelocity).trimmed().toDouble(&ok); ok)
        velocity_ = velocity;
    if (const double current = Controls().GetControlText(IdCurrent).trimmed().toDouble(&ok); ok)
        current_ = current;
    if (const double ramp = Controls().GetControlText(IdRamp).trimmed().toDouble(&ok); ok)
        ramp_ = ramp;
}

void NewCommutationCommander_TestPage::Command(const std::function<void(ICommutationCommander&)>& action)
{
    if (commander_ == nullptr)
        return;
    ReadInputs();
    try {
        action(*commander_);
        polling_ = true;
    } catch (const AutoCommException& failure) {
        ShowFailure(QString::fromStdString(failure.what()));
    }
}

void NewCommutationCommander_TestPage::Poll()
{
    auto* session = GetFormSession();
    // The commander reads the drive only while its mode runs.
    if (!polling_ || commander_ == nullptr || session == nullptr || !session->IsConnected() ||
        !commander_->IsInitialized())
        return;
    try {
        commander_->IsBusy();
        const std::uint16_t status = commander_->ReadStatus();
        for (std::size_t bit = 0; bit < kStatusControls.size(); ++bit)
            qobject_cast<QRadioButton*>(Control(kStatusControls[bit]))->setChecked((status >> bit) & 1u);
        SetText(IdMeasuredCurrent, QString::number(commander_->ReadMeasuredCurrent(), 'g', 6));
        SetText(IdPhaseAngle, QString::number(commander_->ReadRotorAngle(), 'g', 6));
        SetText(IdCommutationPosition, QString::number(commander_->ReadCumulativeCommutationCounts()));
        SetText(IdLatchedPosition, QString::number(commander_->ReadLatchedEncoderPosition()));
    } catch (const AutoCommException& failure) {
        // Told once: the poll rests until the next command, not a box every 100 ms.
        polling_ = false;
        ShowFailure(QString::fromStdString(failure.what()));
    }
}

void NewCommutationCommander_TestPage::ClearReadings()
{
    for (const int id : kStatusControls)
        qobject_cast<QRadioButton*>(Control(id))->setChecked(false);
    for (const int id : {IdMeasuredCurrent, IdPhaseAngle, IdCommutationPosition, IdLatchedPosition})
        SetText(id, QString());
}

void NewCommutationCommander_TestPage::closeEvent(QCloseEvent* event)
{
    // A closed page is deleted later, but the program ends its session at once: the poll and the
    // commander, which work on the session's drive, end now.
    OnPanesDetached();
    CJOVSetupView::closeEvent(event);
}

void NewCommutationCommander_TestPage::OnPanesDetached()
{
    polling_.exchange(false);
    timer_->stop();
    if (commander_ == nullptr)
        return;
    try {
        commander_->Shutdown();
    } catch (const AutoCommException& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
    }
    commander_.reset();
}

}  // namespace jov::setup::qor
