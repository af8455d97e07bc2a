/*
 * Shows and edits the motor's type, name and feedback device, and swaps in the panes that fit the
 * choice. The user's choices go through the MotorEditor into the edited drive model, and the panes
 * are then rebuilt from that model rather than from the combo boxes. Panes learn of changes
 * through subscriber lists, so a pane that is replaced has to leave those lists before it is
 * deleted. The commutation and braking panes are created once and stay, while the motor and
 * feedback panes come and go. Edits that affect limits only set a flag, and the review runs after
 * the next successful Apply.
 */
#include "gui/motor/CMotorView.h"

#include "config/cache/ConfigVersion.h"
#include "config/capability/CapabilityDescriptor.h"
#include "control/commanders/PhaseDetectCommander.h"
#include "control/resources/HostResources.h"
#include "framework/CJOVApp.h"
#include "framework/AppConfig.h"
#include "framework/ControlId.h"
#include "framework/IFormSession.h"
#include "framework/views/FormEvents.h"
#include "framework/views/FormMessageBox.h"
#include "gui/driveconfig/analog/AnalogInputPanes.h"
#include "gui/driveconfig/limits/LimitsReviewDlg.h"
#include "gui/motor/CommutationPane.h"
#include "gui/motor/EncoderPanes.h"
#include "gui/motor/FeedbackDeviceRoutines.h"
#include "gui/motor/GroupWriteFailure.h"
#include "gui/motor/MotorDbDialogs.h"
#include "gui/motor/MotorDbRecords.h"
#include "gui/motor/MotorEditor.h"
#include "gui/motor/MotorPanes.h"
#include "model/DriveModel.h"
#include "model/devices/FeedbackDevices.h"
#include "persist/motordb/MotorDatabase.h"
#include "persist/motordb/MotorDbPaths.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;
namespace electrical = motion::drive::model::electrical;
namespace SourceKind = model::control::SourceKind;
namespace config = motion::drive::config;
using mfcext::mvc::FormMessageBox;

constexpr int kInductionType = electrical::MotorType::ACInduction;
// This is a kind of motor dynamics, not a motor type. RebuildAfterMotorTypeChange compares it with
// the dynamics kind read before the change and uses 0 for the types other than induction.
constexpr int kInductionDynamics = 1;
constexpr int kVelocityFeedbackSlot = 4;

// ModelMotorType returns 0 when there is no session or drive model, so that case counts as brushed
// here and the feedback choice is hidden.
bool IsBrushedType(int type)
{
    return type == 0 || type == 1;
}

// A place on the form that holds one pane at a time.
QWidget* Placeholder(QWidget* parent, int id)
{
    auto* place = new QWidget(parent);
    auto* layout = new QVBoxLayout(place);
    layout->setContentsMargins(0, 0, 0, 0);
    mfcext::mvc::SetControlId(place, id);
    return place;
}

// The result is null both when the slot holds no device and when the device there is not a
// feedback device, so callers test it before use.
const model::Device_Feedback* MotorFeedbackDevice(const model::DriveModel& drive)
{
    return dynamic_cast<const model::Device_Feedback*>(
        drive.GetDevice(kMotorFeedbackSlot, model::DriveModel::kDriveLevel));
}

// Null stands for a missing session, missing host resources or no version yet. OnMotorTypeChanged
// then skips its Hall sensor check, and OnFeedbackTypeChanged does nothing.
const config::ConfigVersion* VersionOf(mfcext::mvc::IFormSession* session)
{
    auto* resources = session != nullptr ? motion::host::HostResources::Find(session->GetDriveController()) : nullptr;
    return resources != nullptr ? resources->GetConfigVersion() : nullptr;
}

}  // namespace

// Builds only the fixed part of the form and four empty places. The panes need the session and the
// motor type, so they are put in later by LayoutForMotorType, which finds the places through the
// ids registered here with AddControl.
CMotorView::CMotorView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : CJOVEditView(kTemplateId, 0, session, parent)
{
    setWindowTitle(QStringLiteral("Motor Parameters"));
    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    outer->addLayout(left);
    outer->addLayout(right);
    outer->addStretch(1);

    auto* motor = new QGroupBox(QStringLiteral("Motor"), this);
    auto* form = new QFormLayout(motor);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    motorType_ = new QComboBox(motor);
    motorType_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* manufacturer = new QLineEdit(motor);
    auto* modelName = new QLineEdit(motor);
    for (QLineEdit* edit : {manufacturer, modelName}) {
        edit->setMaxLength(MotorEditor::kMaxNameLength + 8);  // the editor says when a name is too long
        edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 24);
    }
    form->addRow(QStringLiteral("Motor &Type:"), motorType_);
    form->addRow(QStringLiteral("&Manufacturer:"), manufacturer);
    form->addRow(QStringLiteral("M&odel:"), modelName);
    auto* database = new QGroupBox(QStringLiteral("Motor Database"), motor);
    auto* buttons = new QHBoxLayout(database);
    auto* select = new QPushButton(QStringLiteral("Se&lect Motor"), database);
    auto* save = new QPushButton(QStringLiteral("&Save"), database);
    buttons->addWidget(select);
    buttons->addWidget(save);
    buttons->addStretch(1);
    form->addRow(database);
    left->addWidget(motor);
    QWidget* motorPlace = Placeholder(this, IdMotorPlaceholder);
    // The motor-data panes tell their parent, the place, of changes that need a limits review.
    motorPlace->installEventFilter(this);
    left->addWidget(motorPlace);
    left->addStretch(1);

    auto* feedbackGroup = new QGroupBox(QStringLiteral("Feedback Type"), this);
    auto* feedbackLayout = new QVBoxLayout(feedbackGroup);
    auto* typeRow = new QHBoxLayout;
    auto* feedbackLabel = new QLabel(QStringLiteral("T&ype:"), feedbackGroup);
    feedback_ = new QComboBox(feedbackGroup);
    feedback_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    feedbackLabel->setBuddy(feedback_);
    typeRow->addWidget(feedbackLabel);
    typeRow->addWidget(feedback_);
    typeRow->addStretch(1);
    feedbackLayout->addLayout(typeRow);
    QWidget* feedbackPlace = Placeholder(feedbackGroup, IdFeedbackPlaceholder);
    feedbackLayout->addWidget(feedbackPlace);
    right->addWidget(feedbackGroup);
    auto* lower = new QHBoxLayout;
    QWidget* commutationPlace = Placeholder(this, IdCommutationPlaceholder);
    QWidget* brakingPlace = Placeholder(this, IdBrakingPlaceholder);
    lower->addWidget(commutationPlace, 0, Qt::AlignTop);
    lower->addWidget(brakingPlace, 0, Qt::AlignTop);
    right->addLayout(lower);
    right->addStretch(1);

    AddControl(IdMotorType, motorType_);
    AddControl(IdManufacturer, manufacturer);
    AddControl(IdModel, modelName);
    AddControl(IdSelectMotor, select);
    AddControl(IdSaveMotor, save);
    AddControl(IdFeedback, feedback_);
    AddControl(IdFeedbackLabel, feedbackLabel);
    AddControl(IdFeedbackGroup, feedbackGroup);
    AddControl(IdMotorPlaceholder, motorPlace);
    AddControl(IdFeedbackPlaceholder, feedbackPlace);
    AddControl(IdCommutationPlaceholder, commutationPlace);
    AddControl(IdBrakingPlaceholder, brakingPlace);
    RegisterEditControls({IdManufacturer, IdModel});
    RegisterControls({IdMotorType, IdSelectMotor, IdSaveMotor});
    Controls().BindCommit(IdManufacturer,
                          [this] { OnStringEditKillFocus(MotorEditor::kManufacturer, IdManufacturer); });
    Controls().BindCommit(IdModel, [this] { OnStringEditKillFocus(MotorEditor::kModel, IdModel); });
    // QComboBox emits activated for a user's choice only, not when code selects an item, so
    // putting a refused choice back does not start the handler again. It is also emitted when the
    // user picks the item already shown, which is why OnMotorTypeChanged compares the choice with
    // the present value.
    connect(motorType_, &QComboBox::activated, this, [this] { OnMotorTypeChanged(); });
    connect(feedback_, &QComboBox::activated, this, [this] { OnFeedbackTypeChanged(); });
    connect(select, &QPushButton::clicked, this, [this] { OnSelectMotor(); });
    connect(save, &QPushButton::clicked, this, [this] { OnSaveMotor(); });
}

// The body runs while the subscriber lists still exist, so the motor and feedback panes can be
// taken out of them and deleted in the proper order.
CMotorView::~CMotorView()
{
    DestroyMotorPanes();
}

// The cast is unchecked and relies on OnInitialUpdate installing a MotorEditor. Before that the
// result is null, which the handlers test for.
MotorEditor* CMotorView::Editor() const
{
    return static_cast<MotorEditor*>(GetEditor());
}

CCommutationPane* CMotorView::CommutationPane() const
{
    return commutationPane_;
}

CMotorBrakingPane* CMotorView::BrakingPane() const
{
    return brakingPane_;
}

CMotorPMPane* CMotorView::PMPane() const
{
    return pmPane_;
}

CMotorACInductionPane* CMotorView::InductionPane() const
{
    return inductionPane_;
}

// Null when the feedback slot holds a device that has no pane, or no device at all.
mfcext::mvc::CJOVSetupPane* CMotorView::FeedbackPane() const
{
    return activeFeedbackPane_;
}

void CMotorView::OnInitialUpdate()
{
    if (auto* session = GetFormSession()) {
        // A motor type's defaults take the power board's ratings.
        if (auto* transfers = session->GetTransferSet())
            transfers->EnsureTransfer(motion::drive::transfer::kPowerBoardGroup);
        // The editor is initialized and given its listener before SetEditor takes ownership of it.
        // After the move the local pointer is empty, so later code reaches the editor through
        // Editor().
        auto editor = std::make_unique<MotorEditor>(*session);
        editor->initialize();
        editor->setListener(this);
        SetEditor(std::move(editor));
        ShowEditorValues();
    }
    CJOVEditView::OnInitialUpdate();
    setWindowTitle(QStringLiteral("Motor Parameters"));
    if (QWidget* frame = TitleWindow(); frame != nullptr && frame != this)
        frame->setWindowTitle(QStringLiteral("Motor Parameters"));
}

void CMotorView::InitView()
{
    SetHelpTopic(751, 720);
}

void CMotorView::ShowEditorValues()
{
    // Refilling a combo box changes its current item, so signals stay blocked until the method
    // returns. Each list is filled before its value is selected, because only an item in the list
    // can be selected.
    const QSignalBlocker quietType(motorType_);
    const QSignalBlocker quietFeedback(feedback_);
    FillEnumCombo(MotorEditor::kMotorType, IdMotorType, 0);
    FillEnumCombo(MotorEditor::kCommutationFeedback, IdFeedback, 0);
    SelectEnumValue(MotorEditor::kMotorType, IdMotorType);
    ShowStringValue(MotorEditor::kManufacturer, IdManufacturer);
    SelectEnumValue(MotorEditor::kCommutationFeedback, IdFeedback);
    ShowStringValue(MotorEditor::kModel, IdModel);
}

// Reads the edited model, not the combo box: while a new choice is still being checked or has been
// refused, the box and the model differ, and the panes must follow the model.
int CMotorView::ModelMotorType() const
{
    auto* session = const_cast<CMotorView*>(this)->GetFormSession();
    const auto drive = session != nullptr ? session->GetDriveModel1() : nullptr;
    return drive != nullptr ? drive->GetElectrical().GetMotor().GetMotorType() : 0;
}

void CMotorView::UpdateTitleAndControls()
{
    // Building panes can lead back into this method. The nested call returns at once, so
    // LayoutForMotorType does not destroy panes that the outer call is still setting up.
    if (refreshing_)
        return;
    refreshing_ = true;
    // Each refresh that is not nested deletes the motor and feedback panes and builds new ones, so
    // no pointer to such a pane may be kept across a refresh.
    if (GetEditor() != nullptr)
        LayoutForMotorType();
    CJOVEditView::UpdateTitleAndControls();
    refreshing_ = false;
}

// --- panes

void CMotorView::Place(mfcext::mvc::CJOVSetupPane* pane, int placeholder, bool owned)
{
    // The pane gets its edit tracker, its place in the layout and its registration with the view
    // before InitializePane runs, so initialization finds it fully connected. Panes passed with
    // owned set to false are the ones that DestroyMotorPanes and DestroyFeedbackPanes later delete
    // through Detach. The closing show means that a pane which should be hidden has to be hidden
    // after this call.
    pane->SetEditTracker(this);
    QWidget* place = Control(placeholder);
    place->layout()->addWidget(pane);
    if (owned)
        AddOwnedPane(pane);
    else
        AddPane(pane);
    pane->InitializePane();
    pane->show();
}

// Callers first take the pane out of the subscriber lists, since this method only removes it from
// the view's own panes. Otherwise a later notification could reach a deleted object. Null is
// accepted and ignored.
void CMotorView::Detach(mfcext::mvc::CJOVSetupPane* pane)
{
    if (pane == nullptr)
        return;
    RemovePane(pane);
    // At once: a detached pane has no editor, and its edits must not commit on a focus change.
    delete pane;
}

// LayoutForMotorType calls this on each refresh, and the null test keeps the first pane. It has to
// exist before the encoder pane is built, because CreateFeedbackPane links the two only when it
// finds a commutation pane.
void CMotorView::CreateCommutationPane()
{
    if (commutationPane_ != nullptr || GetFormSession() == nullptr)
        return;
    commutationPane_ = new CCommutationPane(*GetFormSession(), Control(IdCommutationPlaceholder));
    Place(commutationPane_, IdCommutationPlaceholder, true);
    AddMotorSubscriber(commutationPane_);
    AddFeedbackSubscriber(commutationPane_);
}

void CMotorView::CreateBrakingPane()
{
    if (brakingPane_ != nullptr || GetFormSession() == nullptr)
        return;
    brakingPane_ = new CMotorBrakingPane(*GetFormSession(), Control(IdBrakingPlaceholder));
    Place(brakingPane_, IdBrakingPlaceholder, true);
    AddMotorSubscriber(brakingPane_);
}

void CMotorView::DestroyFeedbackPanes()
{
    // The encoder pane is tied to the rest in four ways: as a source the commutation pane listens
    // to, as a subscriber of the commutation pane, as a motor subscriber and as an entry in
    // motorNotifyList_. All four are undone before it is deleted. The serial and analog panes have
    // no such ties and are only detached.
    if (encoderPane_ != nullptr) {
        if (commutationPane_ != nullptr) {
            encoderPane_->RemoveListener(commutationPane_);
            commutationPane_->RemoveCommutationSubscriber(encoderPane_);
        }
        RemoveMotorSubscriber(encoderPane_);
        motorNotifyList_.Remove(encoderPane_);
        Detach(encoderPane_);
        encoderPane_ = nullptr;
    }
    if (serialEncoderPane_ != nullptr) {
        Detach(serialEncoderPane_);
        serialEncoderPane_ = nullptr;
    }
    if (analogFeedbackPane_ != nullptr) {
        Detach(analogFeedbackPane_);
        analogFeedbackPane_ = nullptr;
    }
    activeFeedbackPane_ = nullptr;
}

// The feedback panes go together with the motor pane. A caller that wants the motor pane replaced
// therefore gets an empty feedback place too, and CreateMotorPane fills it again at its end.
void CMotorView::DestroyMotorPanes()
{
    if (inductionPane_ != nullptr) {
        RemoveMotorSubscriber(inductionPane_);
        Detach(inductionPane_);
        inductionPane_ = nullptr;
    }
    if (pmPane_ != nullptr) {
        RemoveMotorSubscriber(pmPane_);
        Detach(pmPane_);
        pmPane_ = nullptr;
    }
    DestroyFeedbackPanes();
}

void CMotorView::CreateMotorPane(int type)
{
    auto* session = GetFormSession();
    if (session == nullptr)
        return;
    DestroyMotorPanes();
    // Induction has its own pane, and all other types share the permanent magnet pane, whose
    // constructor flag is true for MotorType::Brushless only. Because DestroyMotorPanes ran first,
    // at most one of the two panes exists at a time.
    if (type == kInductionType) {
        inductionPane_ = new CMotorACInductionPane(*session, Editor()->IsLinear(), Control(IdMotorPlaceholder));
        Place(inductionPane_, IdMotorPlaceholder, false);
        AddMotorSubscriber(inductionPane_);
    } else {
        pmPane_ = new CMotorPMPane(*session, type == electrical::MotorType::Brushless, Control(IdMotorPlaceholder));
        // The list is handed over before the pane is initialized. The encoder pane created below
        // subscribes to the same list, which is how it hears from the motor pane without either
        // knowing the other.
        pmPane_->SetMotorNotifyList(&motorNotifyList_);
        Place(pmPane_, IdMotorPlaceholder, false);
        AddMotorSubscriber(pmPane_);
    }
    const auto drive = session->GetDriveModel1();
    CreateFeedbackPane(drive->GetControl().driveConfiguration.GetControlSource(kMotorFeedbackSlot).GetKind() ==
                       SourceKind::AnalogInput);
}

void CMotorView::CreateFeedbackPane(bool analog)
{
    auto* session = GetFormSession();
    if (session == nullptr)
        return;
    // Read before DestroyFeedbackPanes clears the pointer. When the call comes from
    // CreateMotorPane the panes are already gone and this is false, so the commutation update at
    // the end belongs to direct calls, such as the user leaving analog feedback for a device.
    const bool hadAnalog = analogFeedbackPane_ != nullptr;
    DestroyFeedbackPanes();
    const auto* device = MotorFeedbackDevice(*session->GetDriveModel1());
    QWidget* place = Control(IdFeedbackPlaceholder);
    // The analog choice is taken first, whatever device is in the slot. Otherwise the device's
    // subtype decides, and with no device or another subtype the place stays empty and
    // activeFeedbackPane_ stays null.
    if (analog) {
        analogFeedbackPane_ = new AI_Dialog_Sensor(*session, AI_Dialog::kMotorFeedback, place);
        Place(analogFeedbackPane_, IdFeedbackPlaceholder, false);
        activeFeedbackPane_ = analogFeedbackPane_.data();
    } else if (device != nullptr && device->GetSubtype() == model::Device_Feedback::kIncremental) {
        encoderPane_ = new CIncrementalEncoderPane(*session, kMotorFeedbackSlot, place);
        encoderPane_->SubscribeToMotorEditor(&motorNotifyList_);
        Place(encoderPane_, IdFeedbackPlaceholder, false);
        AddMotorSubscriber(encoderPane_);
        // The link goes both ways: the commutation pane listens to the encoder pane, and the
        // encoder pane follows changes of commutation. DestroyFeedbackPanes undoes both halves, so
        // a link added here needs its counterpart there.
        if (commutationPane_ != nullptr) {
            encoderPane_->AddListener(commutationPane_);
            commutationPane_->AddCommutationSubscriber(encoderPane_);
        }
        activeFeedbackPane_ = encoderPane_.data();
    } else if (device != nullptr && device->GetSubtype() == model::Device_Feedback::kDigitalAbsolute) {
        serialEncoderPane_ =
            SerialEncoderPane(*session, Editor()->IsLinear(), device->GetInterfaceType(), kMotorFeedbackSlot, place);
        // The helper can return null, in which case no pane is shown for the encoder.
        if (serialEncoderPane_ != nullptr) {
            Place(serialEncoderPane_, IdFeedbackPlaceholder, false);
            activeFeedbackPane_ = serialEncoderPane_.data();
        }
    }
    // Subscribers are told after the new pane is in place, and also when there is none. The value
    // passed is feedbackFlag_ as it stands, so a caller that changes it must do so before calling
    // this method.
    for (IFeedbackChangeSubscriber* subscriber : feedbackSubscribers_.Entries())
        subscriber->OnFeedbackChanged(feedbackFlag_);
    UpdateTabOrder();
    if (hadAnalog && !analog && session->GetTransferSet() != nullptr)
        UpdateCommutationType(session->GetDriveController(), *session->GetDriveModel1(), *session->GetTransferSet());
}

void CMotorView::UpdateTabOrder()
{
    // The fields a pane takes Tab on, in the pane's own order.
    const auto fieldsOf = [](QWidget* pane) {
        std::vector<QWidget*> fields;
        if (pane == nullptr)
            return fields;
        // Qt's focus chain is a ring through all widgets of the window, so the walk ends when it
        // comes back to the pane. Widgets outside the pane and those that do not take Tab are
        // passed over. The fields are collected before any setTabOrder call, because that call
        // rearranges the ring being walked.
        for (QWidget* at = pane->nextInFocusChain(); at != pane; at = at->nextInFocusChain()) {
            if (pane->isAncestorOf(at) && (at->focusPolicy() & Qt::TabFocus) != 0)
                fields.push_back(at);
        }
        return fields;
    };
    // The motor's name and database buttons first, then its data, its feedback, the commutation
    // and the braking.
    std::vector<QWidget*> order{Control(IdMotorType), Control(IdManufacturer), Control(IdModel), Control(IdSelectMotor),
                                Control(IdSaveMotor)};
    QWidget* motorPane = inductionPane_ != nullptr ? static_cast<QWidget*>(inductionPane_) : pmPane_.data();
    const auto append = [&](QWidget* pane) {
        const auto fields = fieldsOf(pane);
        order.insert(order.end(), fields.begin(), fields.end());
    };
    append(motorPane);
    order.push_back(feedback_);
    append(activeFeedbackPane_.data());
    append(commutationPane_.data());
    append(brakingPane_.data());
    QWidget* previous = nullptr;
    // Links neighbours pair by pair. A null entry is skipped without breaking the chain: for A,
    // null, C the one call made is setTabOrder(A, C).
    for (QWidget* next : order) {
        if (next == nullptr)
            continue;
        if (previous != nullptr)
            setTabOrder(previous, next);
        previous = next;
    }
}

// Has to run after a feedback pane is created, because Place shows each new pane. For the brushed
// types 0 and 1 it hides the type box, its label and the pane.
void CMotorView::ApplyFeedbackVisibility()
{
    const bool shown = !IsBrushedType(ModelMotorType());
    feedback_->setVisible(shown);
    Control(IdFeedbackLabel)->setVisible(shown);
    if (activeFeedbackPane_ != nullptr)
        activeFeedbackPane_->setVisible(shown);
}

void CMotorView::LayoutForMotorType()
{
    auto* session = GetFormSession();
    if (session == nullptr || session->GetDriveModel1() == nullptr)
        return;
    // The lasting panes come first, so that the encoder pane built inside CreateMotorPane can be
    // linked to the commutation pane.
    CreateCommutationPane();
    CreateBrakingPane();
    const int type = ModelMotorType();
    CreateMotorPane(type);
    UpdateTabOrder();
    // A brushed motor offers no feedback choice, so its feedback slot is set to encoder 0 in the
    // edited model. CreateMotorPane has just built the feedback pane from the previous source, so
    // it is built once more to match. The pane is then hidden by ApplyFeedbackVisibility.
    if (IsBrushedType(type)) {
        auto& configuration = session->GetDriveModel1()->GetControl().driveConfiguration;
        configuration.SetControlSource(kMotorFeedbackSlot, model::control::ControlSource(SourceKind::Encoder, 0));
        CreateFeedbackPane(false);
    }
    ApplyFeedbackVisibility();
}

// --- user choices

void CMotorView::OnMotorTypeChanged()
{
    auto* session = GetFormSession();
    if (Editor() == nullptr || session == nullptr)
        return;
    // The value comes from the item's data, not its row, so it holds whatever order or selection
    // of types the list shows.
    const int index = motorType_->currentData().toInt();
    if (const auto* version = VersionOf(session)) {
        // Hall sensors as velocity feedback go only with the two brushless choices. Any other
        // choice is refused before the model is touched, and the box is set back from the editor's
        // value.
        const auto* velocity = CapabilityForSlot(*version, *session->GetDriveModel1(), kVelocityFeedbackSlot);
        if (velocity != nullptr && velocity->GetKind() == config::kDeviceHalls && index != kBrushlessIndex &&
            index != kLinearBrushlessIndex) {
            FormMessageBox(
                QStringLiteral("Hall sensors are used as velocity feedback source. Motor type is incompatible."),
                QMessageBox::Ok);
            SelectEnumValue(MotorEditor::kMotorType, IdMotorType);
            return;
        }
    }
    // Starts at -1 so that a value the editor does not supply matches no real type and the change
    // is not taken for a repeat of the present one.
    int present = -1;
    Editor()->getEnumParam(MotorEditor::kMotorType, present);
    if (index == present)
        return;
    const QString question =
        IsMarkedModified()
            ? QStringLiteral("This will cause you to lose any changes that may have been made, and reset all motor "
                             "and feedback parameters to defaults. Are you sure you want to continue?")
            : QStringLiteral("This will cause all motor and feedback parameters to reset to defaults. Are you sure you "
                             "want to continue?");
    if (FormMessageBox(question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning) != QMessageBox::Yes) {
        SelectEnumValue(MotorEditor::kMotorType, IdMotorType);
        return;
    }
    // Has to be read before OnEnumSelChange, which changes the motor in the model. Afterwards the
    // former dynamics could no longer be compared.
    const int oldDynamics = session->GetDriveModel1()->GetElectrical().GetMotor().GetDynamics().GetKind();
    OnEnumSelChange(MotorEditor::kMotorType, IdMotorType);
    RebuildAfterMotorTypeChange(oldDynamics);
    limitsReviewPending_ = true;
}

void CMotorView::RebuildAfterMotorTypeChange(int oldDynamics)
{
    auto* session = GetFormSession();
    EnableControl(IdSaveMotor, true);
    const int type = ModelMotorType();
    // For an induction motor the feedback group is taken from the transfer cache before any pane
    // is built, so the panes start from those values.
    if (type == kInductionType && session->GetTransferSet() != nullptr)
        session->GetTransferSet()->TransferFromCache(motion::drive::transfer::kFeedbackGroup, 1);
    const int newClass = type == kInductionType ? kInductionDynamics : 0;
    // The pane is kept only between types that share it. Going from dynamics 0 to another type
    // that is not induction gives 0 and 0, so an existing permanent magnet pane stays and hears of
    // the change through OnMotorChanged below. From 1 to 0 the classes differ, and induction is
    // rebuilt even from 1 to 1.
    if (oldDynamics != newClass || newClass == kInductionDynamics || pmPane_ == nullptr)
        CreateMotorPane(type);
    auto& configuration = session->GetDriveModel1()->GetControl().driveConfiguration;
    // CreateMotorPane builds the feedback pane as well, but it is skipped when the motor pane is
    // kept. This call covers that case, as the new type's defaults may have changed the feedback
    // source.
    CreateFeedbackPane(configuration.GetControlSource(kMotorFeedbackSlot).GetKind() == SourceKind::AnalogInput);
    UpdateTabOrder();
    if (configuration.GetControlSource(kMotorFeedbackSlot).GetKind() == SourceKind::Encoder)
        UpdateDriveCommutation(session->GetDriveController(), *session->GetDriveModel1());
    // Sent after the panes are rebuilt, so that new panes and the lasting commutation and braking
    // panes all receive it with the model in its final state.
    for (IMotorChangeSubscriber* subscriber : motorSubscribers_.Entries())
        subscriber->OnMotorChanged(IMotorChangeSubscriber::kTypeChanged);
    ShowStringValue(MotorEditor::kManufacturer, IdManufacturer);
    ShowStringValue(MotorEditor::kModel, IdModel);
    FillEnumCombo(MotorEditor::kCommutationFeedback, IdFeedback, 0);
    SelectEnumValue(MotorEditor::kCommutationFeedback, IdFeedback);
    ApplyFeedbackVisibility();
}

void CMotorView::OnFeedbackTypeChanged()
{
    auto* session = GetFormSession();
    const auto* version = VersionOf(session);
    if (Editor() == nullptr || version == nullptr)
        return;
    // The item's data is a capability id, which is looked up in the drive's configuration version
    // to learn what kind of device was chosen.
    const auto* capability = version->FindCapability(feedback_->currentData().toInt());
    limitsReviewPending_ = true;
    if (capability == nullptr)
        return;
    bool analog = false;
    auto& drive = *session->GetDriveModel1();
    auto& configuration = drive.GetControl().driveConfiguration;
    // Shows the reason and sets the box back to the editor's value. It is used only before the
    // model is changed, so nothing else has to be undone.
    const auto refuse = [this](const QString& text) {
        FormMessageBox(text, QMessageBox::Ok, QMessageBox::Critical, QStringLiteral("Select Feedback"));
        SelectEnumValue(MotorEditor::kCommutationFeedback, IdFeedback);
    };
    if (capability->GetKind() == config::kDeviceAnalogInput) {
        analog = true;
    } else {
        // Looks at the first source of command configurations 0 and 1. If either takes its command
        // from the encoder, the feedback cannot use it as well.
        for (int command : {0, 1}) {
            if (configuration.GetConfiguration(command).GetSource(0).GetKind() == SourceKind::Encoder) {
                refuse(QStringLiteral("Selected feedback is already in use as the command source."));
                return;
            }
        }
        const auto* present = CapabilityForSlot(*version, drive, kMotorFeedbackSlot);
        // Concerns leaving an incremental encoder for another kind while the commutation sensor
        // serves both commutation and velocity. Unless all of these conditions hold, the change
        // goes on.
        if (present != nullptr && present->GetKind() == config::kDeviceIncremental &&
            capability->GetKind() != config::kDeviceIncremental &&
            configuration.GetControlSource(kCommutationSlot).GetKind() == SourceKind::CommutationSensor &&
            configuration.GetControlSource(kVelocityFeedbackSlot).GetKind() == SourceKind::CommutationSensor) {
            refuse(QStringLiteral("Commutation sensor is used for velocity feedback."));
            return;
        }
        const model::Device_Feedback* before = MotorFeedbackDevice(drive);
        // Copied out now because the change below may replace the device. Afterwards the old
        // pointer is only compared and must not be followed.
        const int beforeInterface = before != nullptr ? before->GetInterfaceType() : 0;
        try {
            OnEnumSelChange(MotorEditor::kCommutationFeedback, IdFeedback);
        } catch (const std::exception& error) {
            const QString text =
                error.what()[0] != '\0' ? QString::fromUtf8(error.what()) : QStringLiteral("Unknown exception");
            FormMessageBox(QStringLiteral("Changing Commutation Feedback Source failed.\n\nError: %1.").arg(text),
                           QMessageBox::Ok, QMessageBox::Critical);
            return;
        }
        // The same pointer means that the editor did not put in another device, so the choice did
        // not take effect. The box is set back and the present panes are left alone.
        if (MotorFeedbackDevice(drive) == before) {
            SelectEnumValue(MotorEditor::kCommutationFeedback, IdFeedback);
            return;
        }
        // Set before CreateFeedbackPane, which passes it on to the feedback subscribers. It tells
        // whether the previous device had a nonzero interface type, and Apply sets it anew from
        // the device then in the model.
        feedbackFlag_ = beforeInterface != 0;
    }
    CreateFeedbackPane(analog);
    UpdateTabOrder();
    ApplyFeedbackVisibility();
}

// The motor has been put into the model without going through this form's boxes. The panes are
// therefore rebuilt from the model, the boxes are filled again, and the form is marked modified by
// hand so that the change can be applied or discarded.
void CMotorView::OnMotorSelected()
{
    auto* session = GetFormSession();
    if (session == nullptr)
        return;
    CreateMotorPane(ModelMotorType());
    UpdateDriveCommutation(session->GetDriveController(), *session->GetDriveModel1());
    for (IMotorChangeSubscriber* subscriber : motorSubscribers_.Entries())
        subscriber->OnMotorChanged(IMotorChangeSubscriber::kTakenFromDatabase);
    ShowEditorValues();
    UpdateTabOrder();
    ApplyFeedbackVisibility();
    MarkModified(true);
}

void CMotorView::OnSelectMotor()
{
    auto* session = GetFormSession();
    auto* app = mfcext::mvc::CJOVApp::Instance();
    if (session == nullptr || app == nullptr)
        return;
    MotorDbFiles files;
    files.user = app->GetAppConfig().MotorDbPath();
    files.defaults = QString::fromStdString(persist::motordb::DefaultDatabasePath());
    CSearchSelectDBData dialog(*session, files, this);
    // The signal arrives while exec is still running, so the form behind the dialog is already
    // rebuilt when the dialog closes.
    connect(&dialog, &CSearchSelectDBData::motorSelected, this, [this] { OnMotorSelected(); });
    dialog.exec();
}

void CMotorView::OnSaveMotor()
{
    auto* session = GetFormSession();
    auto* app = mfcext::mvc::CJOVApp::Instance();
    if (session == nullptr || app == nullptr)
        return;
    QString path = app->GetAppConfig().MotorDbPath();
    // Without a configured database the common path is used and stored in the configuration, so
    // later saving and selecting use the same file.
    if (path.isEmpty()) {
        path = app->GetCommonMotorDbPath();
        app->GetAppConfig().SetMotorDbPath(path);
    }
    CurrentMotorExporter exporter(*session);
    // A motor the database cannot keep as it is is not saved at all: taken back it would differ.
    if (const std::string unstorable = exporter.UnstorableValue(); !unstorable.empty()) {
        FormMessageBox(QString::fromStdString(unstorable), QMessageBox::Ok, QMessageBox::Critical);
        return;
    }
    // The motor joins what the file holds; a file that cannot be read is replaced only when asked.
    auto& database = persist::motordb::MotorDatabase::Instance();
    // The user is asked only when Open fails. A refusal ends the save before anything is written.
    if (!database.Open(path.toStdString()) && !MayReplaceDamagedDatabase(QStringLiteral("Saving the motor")))
        return;
    const auto& motor = session->GetDriveModel1()->GetElectrical().GetMotor();
    const QString manufacturer = QString::fromStdString(motor.manufacturer);
    const QString model = QString::fromStdString(motor.model);
    // An entry of the same name is replaced only when the user says so.
    if (exporter.IsInUserList() &&
        FormMessageBox(QStringLiteral("The motor database \"%1\" holds a motor \"%2\" of \"%3\" already.\nReplace it "
                                      "with the motor shown?")
                           .arg(path, model, manufacturer),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
                       QStringLiteral("Save Motor")) != QMessageBox::Yes)
        return;
    // A failed write is said: the engineer would otherwise believe the motor kept.
    if (!exporter.SaveCurrentMotor(path.toStdString())) {
        FormMessageBox(
            QStringLiteral("The motor could not be saved into the motor database \"%1\".\n\nError: %2")
                .arg(path, QString::fromStdString(persist::motordb::MotorDatabase::Instance().GetLastError())),
            QMessageBox::Ok, QMessageBox::Critical);
        return;
    }
    FormMessageBox(QStringLiteral("The motor \"%1\" of \"%2\" was saved into the motor database \"%3\".")
                       .arg(model, manufacturer, path),
                   QMessageBox::Ok, QMessageBox::Information, QStringLiteral("Save Motor"));
}

// --- validation and apply

bool CMotorView::Validate()
{
    auto* session = GetFormSession();
    auto* transfers = session != nullptr ? session->GetTransferSet() : nullptr;
    if (Editor() == nullptr || transfers == nullptr)
        return false;
    // The checks run from the form's own values outward, and the first failure ends them. Apply
    // does not repeat them, so it relies on this method having returned true.
    if (!Editor()->CheckRequiredValues()) {
        const QString message = TakeMessage();
        if (!message.isEmpty())
            FormMessageBox(message, QMessageBox::Ok, QMessageBox::Critical);
        return false;
    }
    if (!transfers->NotifyChanged(motion::drive::transfer::kDriveConfigurationGroup))
        return false;
    auto& edited = *session->GetDriveModel1();
    auto& reference = *session->GetDriveModel0();
    if (PortChangeAffectsOtherSources(edited, reference, kMotorFeedbackSlot) &&
        FormMessageBox(QStringLiteral("Selecting a different encoder on the feedback port\nwill cause all the other "
                                      "loop feedback/commutation sources\nthat are assigned to the same feedback port "
                                      "to be changed.\nWould you like to continue?"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning) != QMessageBox::Yes)
        return false;
    const auto& before = reference.GetControl().driveConfiguration.GetControlSource(kMotorFeedbackSlot);
    const auto& after = edited.GetControl().driveConfiguration.GetControlSource(kMotorFeedbackSlot);
    // Catches a move to another port with the same kind of source. Encoder 0 to encoder 1 with
    // Hall sensors as velocity feedback is refused, while a change from an encoder to an analog
    // input is not stopped here because the kinds differ.
    if (before.GetKind() == after.GetKind() && before.GetNumber() != after.GetNumber() &&
        edited.GetControl().driveConfiguration.GetControlSource(kVelocityFeedbackSlot).GetKind() ==
            SourceKind::CommutationSensor) {
        FormMessageBox(QStringLiteral("Hall sensors are used as Velocity Feedback on a different port."),
                       QMessageBox::Ok, QMessageBox::Critical, QStringLiteral("Port Conflict"));
        return false;
    }
    if (!transfers->NotifyChanged(motion::drive::transfer::kFeedbackGroup))
        return false;
    // An active phase detect error does not refuse by itself: the user's answer becomes the
    // result.
    if (transfers->CopyEvents(0).At(motion::host::control::PhaseDetectCommander::kEventPhaseDetectError).active)
        return FormMessageBox(QStringLiteral("Apply will fail due to an active Phase Detect Error.\nMight indicate a "
                                             "configuration error.\nMotor properties updates will be applied.\nWould "
                                             "you like to proceed?\n"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning) == QMessageBox::Yes;
    return true;
}

void CMotorView::Apply()
{
    auto* session = GetFormSession();
    if (Editor() == nullptr || session == nullptr)
        return;
    // A failure leaves the form marked modified and the pending limits review set, so a later
    // successful Apply still runs it. The message joins both texts when present: reason A and
    // put-back text B give the headline, a blank line, A, and then B on its own line.
    if (!Editor()->apply()) {
        MarkModified(true);
        SetLastApplySucceeded(false);
        QString reason = TakeMessage();
        if (const QString done = AfterFailedApply(); !done.isEmpty())
            reason += (reason.isEmpty() ? QString() : QStringLiteral("\n")) + done;
        FormMessageBox(QStringLiteral("Apply updates failed.") +
                           (reason.isEmpty() ? QString() : QStringLiteral("\n\n") + reason),
                       QMessageBox::Ok, QMessageBox::Critical);
        return;
    }
    std::vector<int> groups;
    // The editor names the transfer groups its edits touched, and each is reported to the session
    // as changed. This is reached only after a successful apply.
    Editor()->collectGroups(groups);
    for (int group : groups)
        session->MarkGroupChanged(group);
    const auto* device = MotorFeedbackDevice(*session->GetDriveModel1());
    feedbackFlag_ = device != nullptr && device->GetInterfaceType() == 1;
    // Posted rather than sent, so the pane handles it once control is back in the event loop. Qt
    // takes ownership of the event, which is why it is created with new, and drops it if the pane
    // is deleted first.
    if (commutationPane_ != nullptr)
        QCoreApplication::postEvent(commutationPane_, new mfcext::mvc::FormEvent(mfcext::mvc::kTrapezoidalDisabledEvent,
                                                                                 feedbackFlag_ ? 1 : 0, 0));
    // The review is a modal dialog, and the flag is cleared after it closes. Several
    // limit-relevant edits before one Apply lead to a single review.
    if (limitsReviewPending_) {
        RunLimitsReview();
        limitsReviewPending_ = false;
    }
}

void CMotorView::ApplyPanes()
{
    auto* session = GetFormSession();
    // The write-back exists only while the base class applies the panes. AfterFailedApply uses it
    // during that time to put back what was written. Without a session it stays null.
    if (session != nullptr)
        writeBack_ = std::make_unique<mfcext::mvc::FormTransaction::WriteBack>(*session);
    CJOVEditView::ApplyPanes();
    writeBack_.reset();
}

QString CMotorView::AfterFailedApply()
{
    // The text returned describes the outcome for the user. Apply adds it to its failure message
    // and leaves it out when it is empty.
    return mfcext::mvc::PutBackFailedApply(writeBack_);
}

void CMotorView::RunLimitsReview()
{
    if (auto* session = GetFormSession()) {
        LimitsReviewDlg review(*session, this);
        review.exec();
    }
}

void CMotorView::DiscardChanges()
{
    if (Editor() != nullptr)
        Editor()->revertChanges();
    CJOVEditView::DiscardChanges();
}

void CMotorView::OnPanesDetached()
{
    // The counterpart of CreateCommutationPane and CreateBrakingPane: these two panes are not
    // deleted through Detach, so their subscriptions end here instead.
    if (commutationPane_ != nullptr) {
        RemoveMotorSubscriber(commutationPane_);
        RemoveFeedbackSubscriber(commutationPane_);
    }
    if (brakingPane_ != nullptr)
        RemoveMotorSubscriber(brakingPane_);
}

bool CMotorView::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true consumes the event, so it goes no further than the watched widget's filter.
    // Only the flag is set, because a review at this point would show values that are not yet
    // applied.
    if (static_cast<int>(event->type()) == mfcext::mvc::kPaneChangedEvent) {
        limitsReviewPending_ = true;
        return true;
    }
    return CJOVEditView::eventFilter(watched, event);
}

}  // namespace jov::setup::qor
