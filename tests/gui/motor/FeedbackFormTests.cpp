// The "Feedback" form (frame "Loop Feedback") with real widgets on a simulated drive: the loops'
// feedback choices, one encoder for both loops shown once, a drive without feedback
// capabilities, and an apply that reaches the drive and is reviewed.

#include "app/ModalAnswerer.h"
#include "gui/driveconfig/limits/LimitsReviewDlg.h"
#include "gui/motor/CFeedbackView.h"
#include "gui/motor/EncoderPanes.h"
#include "gui/motor/FeedbackEditor.h"
#include "gui/motor/MotorEditor.h"
#include "model/control/DriveLevelSources.h"

#include "gui/FormDriveFixture.h"

#include <QLabel>

namespace jov::setup::qor {
namespace {

namespace model = motion::drive::model;
using guitest::Choose;
using mfcext::mvc::FindControl;
using model::control::ControlSource;
namespace SourceKind = model::control::SourceKind;

// An analog input, Halls and incremental encoders on both feedback ports, an EnDat port.
constexpr std::uint64_t kFeedbackCapabilities = 1081;

class FeedbackForm : public guitest::DriveFixture {
protected:
    void Start(std::uint64_t capabilities = kFeedbackCapabilities)
    {
        settings.identity.capabilities = capabilities;
        Connect();
        // A brushless motor on the first port's encoder, as the Motor form leaves it.
        MotorEditor editor(*formSession);
        ASSERT_TRUE(editor.initialize());
        ASSERT_TRUE(editor.setEnumParam(MotorEditor::kMotorType, 0));
        ASSERT_TRUE(editor.setEnumParam(MotorEditor::kMotorType, 2));
    }
    std::unique_ptr<CFeedbackView> Open()
    {
        auto view = std::make_unique<CFeedbackView>(formSession.get());
        view->OnInitialUpdate();
        return view;
    }
    const ControlSource& Slot(int copy, int slot)
    {
        return Model(copy).GetControl().driveConfiguration.GetControlSource(slot);
    }
};

TEST_F(FeedbackForm, OneEncoderForBothLoopsIsShownOnce)
{
    Start();
    auto view = Open();
    qortest::ShowActive(*view);
    auto* velocity = FindControl<QComboBox>(view.get(), CFeedbackView::IdVelocitySource);
    auto* position = FindControl<QComboBox>(view.get(), CFeedbackView::IdPositionSource);
    Choose(velocity, QStringLiteral("FB1 - Incremental"));
    Choose(position, QStringLiteral("FB2 - Incremental"));
    ASSERT_NE(view->SidePane(CFeedbackView::kVelocity), nullptr);
    ASSERT_NE(view->SidePane(CFeedbackView::kPosition), nullptr);
    EXPECT_EQ(Slot(1, model::kPositionFeedbackSource), ControlSource(SourceKind::Encoder, 1));

    Choose(position, QStringLiteral("FB1 - Incremental"));
    EXPECT_NE(view->SidePane(CFeedbackView::kVelocity), nullptr);
    EXPECT_EQ(view->SidePane(CFeedbackView::kPosition), nullptr);
    EXPECT_TRUE(FindControl<QLabel>(view.get(), CFeedbackView::IdSameAsVelocity)->isVisible());
    EXPECT_EQ(FindControl<QLabel>(view.get(), CFeedbackView::IdSameAsVelocity)->text(),
              QStringLiteral("Same as velocity feedback."));
    EXPECT_FALSE(FindControl<QLabel>(view.get(), CFeedbackView::IdSameAsPosition)->isVisible());
    // The loop feedback form shows an encoder's polarities without letting them change.
    auto* encoder = qobject_cast<CIncrementalEncoderPane*>(view->SidePane(CFeedbackView::kVelocity));
    ASSERT_NE(encoder, nullptr);
    EXPECT_FALSE(FindControl<QComboBox>(encoder, CIncrementalEncoderPane::IdFeedbackPolarity)->isEnabled());
    EXPECT_TRUE(FindControl<QLineEdit>(encoder, CIncrementalEncoderPane::IdResolution)->isEnabled());

    // The Halls have no settings.
    Choose(position, QStringLiteral("FB2 - Incremental"));
    EXPECT_FALSE(FindControl<QLabel>(view.get(), CFeedbackView::IdSameAsVelocity)->isVisible());
}

TEST_F(FeedbackForm, ADriveWithoutFeedbackCapabilitiesSaysTheProjectHasNone)
{
    Start(0);
    auto view = Open();
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_TRUE(app.boxes[0].text.startsWith(QStringLiteral("View initializing failed.")));
    EXPECT_TRUE(app.boxes[0].text.contains(QStringLiteral("Invalid project: Loop Feedback is not assigned.")))
        << app.boxes[0].text.toStdString();
    EXPECT_EQ(view->SidePane(CFeedbackView::kVelocity), nullptr);
}

TEST_F(FeedbackForm, AnAppliedChoiceReachesTheDriveAndIsReviewedOnce)
{
    Start();
    auto view = Open();
    qortest::ShowActive(*view);
    app.boxes.clear();
    Choose(FindControl<QComboBox>(view.get(), CFeedbackView::IdVelocitySource), QStringLiteral("FB1 - Incremental"));
    Choose(FindControl<QComboBox>(view.get(), CFeedbackView::IdPositionSource), QStringLiteral("FB2 - Incremental"));
    Choose(FindControl<QComboBox>(view.get(), CFeedbackView::IdPositionDirection), QStringLiteral("Inverted"));
    EXPECT_TRUE(view->IsMarkedModified());
    qortest::ModalAnswerer answerer;
    int reviews = 0;
    answerer.other = [&reviews](QWidget& window) {
        if (auto* review = qobject_cast<LimitsReviewDlg*>(&window)) {
            ++reviews;
            review->reject();
        }
    };
    app.boxAnswer = QMessageBox::Yes;
    ASSERT_TRUE(view->ValidateAll()) << ::testing::PrintToString(app.boxes.size());
    view->ApplyPanes();
    ASSERT_TRUE(view->LastApplySucceeded())
        << (app.boxes.empty() ? std::string() : app.boxes.back().text.toStdString());
    EXPECT_EQ(view->ReviewsShown(), 1);
    EXPECT_EQ(reviews, 1);
    EXPECT_FALSE(view->IsMarkedModified());
    EXPECT_EQ(Slot(0, model::kPositionFeedbackSource), ControlSource(SourceKind::Encoder, 1));
    EXPECT_EQ(Model(0).GetControl().gainSet0.positionFeedbackDirection, 0);
}

}  // namespace
}  // namespace jov::setup::qor
