// The encoder editors and panes of the motor feedback on a simulated drive whose feedback ports
// carry an incremental encoder or a serial encoder of one interface: maker presets, the bit
// ranges, linear units, the SSI clock period, the bit layout and the panes the Motor form shows.

#include "gui/motor/CBissBitLayoutCtrl.h"
#include "gui/motor/CMotorView.h"
#include "gui/motor/EncoderEditors.h"
#include "gui/motor/EncoderPanes.h"
#include "gui/motor/MotorEditor.h"
#include "model/devices/FeedbackDevices.h"

#include "gui/FormDriveFixture.h"

#include <QImage>
#include <QPushButton>

namespace jov::setup::qor {
namespace {

namespace model = motion::drive::model;
using guitest::Choose;
using guitest::Type;
using mfcext::mvc::FindControl;
using SE = SerialEncoderEditor;

// Capability words: an analog input, Halls and incremental encoders on both ports, and one
// serial port of the interface.
constexpr std::uint64_t kWithBiss = 185;
// The capability words share the base 57 and differ in the one bit added for the serial interface:
// 57 + 128 = 185 for BiSS, 57 + 1024 = 1081 for EnDat, and 57 + 65536 for SSI.
constexpr std::uint64_t kWithEndat = 1081;
constexpr std::uint64_t kWithSsi = 57 + (1u << 16);

// The text starts out empty, so an editor that hands over no message gives an empty string, which
// fails a comparison with the expected wording.
QString EditorMessage(mfcext::mvc::JOVDataEditor& editor)
{
    QString text;
    editor.takeMessage(text);
    return text;
}

class EncoderForms : public guitest::DriveFixture {
protected:
    // A drive whose motor (of a type index of the Motor form) is measured by the first port's
    // device whose name holds `device`.
    void Start(std::uint64_t capabilities, int motorType, const QString& device, int protocol = 42)
    {
        // Set before Connect, so that the drive being connected reports these capabilities. They
        // decide which devices the feedback list searched below can offer.
        settings.identity.capabilities = capabilities;
        Connect(protocol);
        MotorEditor editor(*formSession);
        ASSERT_TRUE(editor.initialize());
        // Going through type 0 first makes the next call a real change of motor type, whatever
        // type the drive started with.
        ASSERT_TRUE(editor.setEnumParam(MotorEditor::kMotorType, 0));
        ASSERT_TRUE(editor.setEnumParam(MotorEditor::kMotorType, motorType));
        MotorEditor::EnumEntries entries;
        editor.getEnumEntries(MotorEditor::kCommutationFeedback, entries);
        // The first match in list order wins. Both ports offer an incremental encoder, so
        // "Incremental" matches more than one entry and the order of the list decides which port
        // is taken.
        for (const auto& entry : entries) {
            if (entry.text.contains(device)) {
                ASSERT_TRUE(editor.setEnumParam(MotorEditor::kCommutationFeedback, entry.value));
                return;
            }
        }
        // A fatal assertion returns from this helper alone, not from the test that called it. The
        // test runs on, so later failures can be mere consequences of this one.
        FAIL() << "no " << device.toStdString();
    }
    model::Device_Feedback_DigitalAbsoluteEncoder& Serial()
    {
        // Model copy 1 is the one the editors write to before an apply. Slot 6 is also what the
        // tests pass to the editors and panes, so values set on either side show on the other. The
        // cast to a reference throws if the slot holds another kind of device. Fetch the reference
        // again after each Start, because it points into the model of the current connection.
        return dynamic_cast<model::Device_Feedback_DigitalAbsoluteEncoder&>(
            *Model(1).GetDevice(6, model::DriveModel::kDriveLevel));
    }
    std::unique_ptr<CMotorView> Open()
    {
        // The initial update runs before the view is handed out, so a caller can ask for the
        // feedback pane at once.
        auto view = std::make_unique<CMotorView>(formSession.get());
        view->OnInitialUpdate();
        return view;
    }
    // The EnDat 2.2 pane of the motor feedback, shown in a frame of its own.
    CSerialEncoderPane* ShowEndatPane(QWidget& frame)
    {
        // The pane becomes a child of the frame, which deletes it. The frame must therefore
        // outlive each use of the returned pointer.
        CSerialEncoderPane* pane = SerialEncoderPane(*formSession, false, CSerialEncoderPane::kEndat22, 6, &frame);
        (new QVBoxLayout(&frame))->addWidget(pane);
        pane->InitializePane();
        qortest::ShowActive(frame);
        return pane;
    }
};

// Each preset has to replace the whole frame, then the test follows what moves the format from a
// preset to "Custom". The steps build on each other: the frame left by the last preset is what
// "Custom" must keep.
TEST_F(EncoderForms, BissMakerPresetsAndCustomFrames)
{
    Start(kWithBiss, CMotorView::kBrushlessIndex, QStringLiteral("BiSS"));
    auto& biss = dynamic_cast<model::Device_Feedback_DigitalAbsoluteEncoder_Biss&>(Serial());
    BissCEncoderEditor editor(*formSession, 6, false);
    ASSERT_TRUE(editor.initialize());
    struct Case {
        const char* maker;
        int multiWidth, multiResolution, single;
    };
    const Case cases[] = {{"Kubler", 24, 14, 17}, {"Netzer", 0, 0, 20}, {"Dynapar", 12, 9, 22}};
    for (const Case& c : cases) {
        // Clock 2 and 3 reserved bits differ from the expected 1 and 0, so the checks below pass
        // only if the preset itself writes both fields, in each round of the loop.
        biss.SetClockFrequency(2);
        biss.SetSingleTurnReservedBits(3);
        MotorEditor::EnumEntries makers;
        editor.getEnumEntries(SE::kDataFormat, makers);
        // Makers are found by their shown text, since the value behind an entry is the editor's
        // own choice. The assertion that follows guards the dereference of the iterator.
        const auto maker = std::find_if(makers.begin(), makers.end(),
                                        [&](const auto& entry) { return entry.text == QLatin1String(c.maker); });
        ASSERT_NE(maker, makers.end());
        ASSERT_TRUE(editor.setEnumParam(SE::kDataFormat, maker->value));
        EXPECT_EQ(biss.GetMultiTurnDataWidth(), c.multiWidth) << c.maker;
        EXPECT_EQ(biss.GetMultiTurnResolution(), c.multiResolution) << c.maker;
        EXPECT_EQ(biss.GetSingleTurnResolution(), c.single) << c.maker;
        EXPECT_EQ(biss.GetSingleTurnDataWidth(), c.single) << c.maker;
        EXPECT_EQ(biss.GetSingleTurnReservedBits(), 0);
        EXPECT_EQ(biss.GetClockFrequency(), 1) << "5 MHz";
    }
    // "Custom" keeps the frame entered.
    ASSERT_TRUE(editor.setEnumParam(SE::kDataFormat, BissCEncoderEditor::kCustomFormat));
    // These are still the numbers of Dynapar, the last preset of the loop: 12 multi-turn bits of
    // width and 22 single-turn bits.
    EXPECT_EQ(biss.GetMultiTurnDataWidth(), 12);
    EXPECT_EQ(biss.GetSingleTurnResolution(), 22);
    // A width or reserved count makes the frame custom; a resolution does not.
    ASSERT_TRUE(editor.setEnumParam(SE::kDataFormat, 0));
    // The resolution changes first, while format 0 is selected. The format is still 0 afterwards,
    // so the switch to custom further down can come only from the reserved count.
    ASSERT_TRUE(editor.setIntParam(SE::kSingleTurnResolution, 16));
    EXPECT_EQ(biss.GetDataFormat(), 0);
    ASSERT_TRUE(editor.setIntParam(SE::kMultiTurnReserved, 2));
    EXPECT_EQ(biss.GetDataFormat(), BissCEncoderEditor::kCustomFormat);
    // The pre-trigger is held to what the firmware takes.
    ASSERT_TRUE(editor.setEnumParam(SE::kPreTrigger, 250));
    // A pre-trigger that is too large is accepted and cut to the maximum: the call returns true.
    // The bit counts behave differently, as they are refused and keep their old value.
    EXPECT_EQ(biss.GetPreTrigger(), biss.GetMaxPreTrigger());
}

// Each value lies one step outside its range, such as 32 where 31 is the highest. A refusal has
// three parts, checked together: the setter returns false, the message names the range, and the
// value read back is the one from before.
TEST_F(EncoderForms, BitCountsOutsideTheirRangesAreRefused)
{
    Start(kWithEndat, CMotorView::kBrushlessIndex, QStringLiteral("EnDat"));
    SerialEncoderEditor editor(*formSession, 6, false);
    ASSERT_TRUE(editor.initialize());
    struct Case {
        int param;
        int value;
        const char* message;
    };
    const Case cases[] = {
        {SE::kSingleTurnResolution, 32, "Value must be between 0 and 31 bits."},
        {SE::kMultiTurnResolution, -1, "Value must be between 0 and 31 bits."},
        {SE::kSingleTurnDataWidth, 55, "Value must be between 0 and 54 bits."},
        {SE::kMultiTurnReserved, 8, "Value must be between 0 and 7 bits."},
        {SE::kLinearResolution, -1, "Value must be between 0 and 2147483647."},
    };
    for (const Case& c : cases) {
        int before = 0;
        ASSERT_TRUE(editor.getIntParam(c.param, before));
        EXPECT_FALSE(editor.setIntParam(c.param, c.value)) << c.param;
        EXPECT_EQ(EditorMessage(editor), QString::fromLatin1(c.message)) << c.param;
        int after = 0;
        editor.getIntParam(c.param, after);
        EXPECT_EQ(after, before) << c.param;
    }
    // The ends of the range, 31 and 0, are themselves accepted. The total adds the two
    // resolutions: 31 + 0 = 31.
    ASSERT_TRUE(editor.setIntParam(SE::kSingleTurnResolution, 31));
    ASSERT_TRUE(editor.setIntParam(SE::kMultiTurnResolution, 0));
    int total = 0;
    ASSERT_TRUE(editor.getIntParam(SE::kTotalBits, total));
    EXPECT_EQ(total, 31);
}

TEST_F(EncoderForms, LinearResolutionInCountsPerInch)
{
    Start(kWithEndat, 3, QStringLiteral("EnDat"));  // linear brushless
    SerialEncoderEditor editor(*formSession, 6, false);
    ASSERT_TRUE(editor.initialize());
    // The unit is chosen before the number, because the number is read in the unit selected at
    // that moment. 2540 counts per inch divided by 25.4 mm per inch gives the 100 counts per
    // millimetre the device keeps.
    ASSERT_TRUE(editor.setEnumParam(SE::kResolutionUnits, SE::kCountsPerInch));
    ASSERT_TRUE(editor.setIntParam(SE::kLinearResolution, 2540));
    EXPECT_DOUBLE_EQ(Serial().GetResolution(), 100.0) << "kept per millimetre";
    // Switching the unit converts what is shown and leaves the resolution alone, so the field now
    // reads the stored 100 instead of 2540.
    ASSERT_TRUE(editor.setEnumParam(SE::kResolutionUnits, SE::kCountsPerMillimetre));
    int shown = 0;
    ASSERT_TRUE(editor.getIntParam(SE::kLinearResolution, shown));
    EXPECT_EQ(shown, 100);
}

// The device holds the period as an index, shown as 100 + 20 × index nanoseconds: index 0 reads
// 100, index 1 reads 120 and index 95 reads 2000. Stepping is held between index 1 and index 95.
TEST_F(EncoderForms, SsiCustomClockPeriodStepsTwentyNanoseconds)
{
    Start(kWithSsi, CMotorView::kBrushlessIndex, QStringLiteral("SSI"));
    auto& ssi = dynamic_cast<model::Device_Feedback_DigitalAbsoluteEncoder_SSI&>(Serial());
    QWidget frame;
    CSerialEncoderPane* pane = SerialEncoderPane(*formSession, false, CSerialEncoderPane::kSsi, 6, &frame);
    ASSERT_NE(pane, nullptr);
    (new QVBoxLayout(&frame))->addWidget(pane);
    pane->InitializePane();
    auto* period = FindControl<QLineEdit>(pane, CSerialEncoderPane::IdClockPeriod);
    EXPECT_TRUE(period->text().isEmpty()) << "no custom clock yet";
    // Index 0 is written straight to the device, since stepping cannot reach it. It gives the
    // field a known start of 100 once "Custom" is chosen, which the device stores as clock
    // frequency 15.
    ssi.SetClockPeriod(0);
    Choose(FindControl<QComboBox>(pane, 4563), QStringLiteral("Custom"));
    EXPECT_EQ(ssi.GetClockFrequency(), 15);
    EXPECT_EQ(period->text(), QStringLiteral("100"));
    pane->StepClockPeriod(1);
    EXPECT_EQ(period->text(), QStringLiteral("120"));
    pane->StepClockPeriod(-1);
    EXPECT_EQ(period->text(), QStringLiteral("120")) << "the device takes no period below index 1";
    EXPECT_EQ(ssi.GetClockPeriod(), 1);
    // The device is moved to the top index behind the pane's back, while the field still shows
    // 120. The refused step leaves the index at 95 and also brings the text up to date with the
    // device.
    ssi.SetClockPeriod(95);
    pane->StepClockPeriod(1);
    EXPECT_EQ(ssi.GetClockPeriod(), 95);
    EXPECT_EQ(period->text(), QStringLiteral("2000"));
}

// Above 20 bits the entry is taken with a warning, not refused: 21 reaches the device and the
// balloon mentions the limit.
TEST_F(EncoderForms, RotarySingleTurnAbove20BitsWarnsOncePerChange)
{
    Start(kWithEndat, CMotorView::kBrushlessIndex, QStringLiteral("EnDat"));
    QWidget frame;
    CSerialEncoderPane* pane = ShowEndatPane(frame);
    auto* single = FindControl<QLineEdit>(pane, 4180);
    Type(single, QStringLiteral("21"));
    EXPECT_EQ(Serial().GetSingleTurnResolution(), 21);
    EXPECT_EQ(pane->Controls().LastBalloon().title, QStringLiteral("Warning"));
    EXPECT_TRUE(pane->Controls().LastBalloon().text.contains(QStringLiteral("limited to 20 bits/rev")))
        << pane->Controls().LastBalloon().text.toStdString();
    // A marker balloon replaces the warning. Without it the last balloon would still be the first
    // warning, and a second one could not be told from none.
    pane->Controls().ShowBalloon(4180, QStringLiteral("seen"), QStringLiteral("before the second entry"));
    Type(single, QStringLiteral("21"));
    EXPECT_EQ(pane->Controls().LastBalloon().title, QStringLiteral("seen")) << "the same value warns no more";
}

// A single-turn resolution wider than the frame's single-turn data is refused where it is typed,
// with the width; a width not given yet (0) leaves the counts to be typed in any order.
TEST_F(EncoderForms, ASingleTurnResolutionAboveTheDataWidthIsRefusedWhereItIsTyped)
{
    Start(kWithEndat, CMotorView::kBrushlessIndex, QStringLiteral("EnDat"));
    QWidget frame;
    CSerialEncoderPane* pane = ShowEndatPane(frame);
    auto* single = FindControl<QLineEdit>(pane, 4180);
    auto* width = FindControl<QLineEdit>(pane, 4194);
    // With width 0 the comparison is off, so 18 is accepted although it exceeds the width. The
    // same field is checked again once the width is 20.
    Type(width, QStringLiteral("0"));
    Type(single, QStringLiteral("18"));
    EXPECT_EQ(Serial().GetSingleTurnResolution(), 18);
    Type(width, QStringLiteral("20"));
    Type(single, QStringLiteral("22"));
    // The refused 22 reaches neither the device nor the field: both go back to 18, the last value
    // accepted.
    EXPECT_EQ(Serial().GetSingleTurnResolution(), 18);
    EXPECT_EQ(single->text().trimmed(), QStringLiteral("18"));
    EXPECT_EQ(pane->Controls().LastBalloon().title, QStringLiteral("Input Error"));
    EXPECT_EQ(
        pane->Controls().LastBalloon().text,
        QStringLiteral("The single-turn resolution of 22 bits cannot exceed the single-turn data width of 20 bits."));
    // A resolution equal to the width is allowed; the refusal starts one bit above it.
    Type(single, QStringLiteral("20"));
    EXPECT_EQ(Serial().GetSingleTurnResolution(), 20);
}

TEST_F(EncoderForms, TheMemoryResetIsOfferedFromProtocol37)
{
    // The two protocol indexes on either side of the limit are tried, each on a fresh connection,
    // so Close has to end every round.
    for (const auto& [protocol, offered] : {std::pair{36, false}, std::pair{37, true}}) {
        SCOPED_TRACE(protocol);
        Start(kWithEndat, CMotorView::kBrushlessIndex, QStringLiteral("EnDat"), protocol);
        QWidget frame;
        CSerialEncoderPane* pane = SerialEncoderPane(*formSession, false, CSerialEncoderPane::kEndat22, 6, &frame);
        (new QVBoxLayout(&frame))->addWidget(pane);
        pane->InitializePane();
        // The frame is not shown here, so isVisible() would be false for both protocols.
        // isHidden() tells whether the button itself was hidden.
        EXPECT_EQ(!FindControl<QPushButton>(pane, CSerialEncoderPane::IdMemoryReset)->isHidden(), offered);
        Close();
    }
    // Not offered on a linear motor's encoder at all.
    Start(kWithEndat, 3, QStringLiteral("EnDat"));
    QWidget frame;
    // Start uses its default protocol 42, which is above the limit, so the protocol cannot explain
    // the result. The button is looked up as a child because a linear pane does not create it at
    // all, where a rotary one on protocol 36 creates and hides it.
    CSerialEncoderPane* linear = SerialEncoderPane(*formSession, true, CSerialEncoderPane::kEndat22, 6, &frame);
    EXPECT_EQ(linear->findChild<QPushButton*>(), nullptr);
}

TEST_F(EncoderForms, TheMotorFormShowsThePaneOfItsFeedback)
{
    struct Case {
        std::uint64_t capabilities;
        const char* device;
        int motorType;
        bool serial;
        int templateId;
    };
    // The first two rows use the same capabilities and motor type and differ in the chosen device
    // alone, so the pane must follow the choice and not what the port could carry.
    const Case cases[] = {{kWithEndat, "Incremental", 2, false, CIncrementalEncoderPane::kTemplateId},
                          {kWithEndat, "EnDat", 2, true, 1572},
                          {kWithBiss, "BiSS", 3, true, 4444},
                          {kWithSsi, "SSI", 2, true, 4460}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        Start(c.capabilities, c.motorType, QString::fromLatin1(c.device));
        auto view = Open();
        ASSERT_NE(view->FeedbackPane(), nullptr);
        EXPECT_EQ(view->FeedbackPane()->GetTemplateId(), c.templateId);
        // The cast gives null for the incremental pane, so one comparison covers both kinds of
        // pane.
        EXPECT_EQ(qobject_cast<CSerialEncoderPane*>(view->FeedbackPane()) != nullptr, c.serial);
        // The choice shown is the device's, though an incremental and a serial encoder share the port.
        EXPECT_TRUE(FindControl<QComboBox>(view.get(), CMotorView::IdFeedback)
                        ->currentText()
                        .contains(QString::fromLatin1(c.device)));
        // The view works on a raw pointer to the form session, so it is destroyed before the
        // connection is closed.
        view.reset();
        Close();
    }
}

TEST(BitLayout, CellsFollowTheFrameAndNothingShowsWithoutBits)
{
    // This test has no fixture to set up Qt, and widgets cannot be created before an application
    // object exists.
    qortest::EnsureApplication();
    // The bit arguments run from left to right across the frame, so the single-turn resolution
    // comes before its width. The image and the background colour are returned by value, because
    // the control they come from ends with the call.
    const auto render = [](int multiWidth, int multi, int single, int singleWidth, int width) {
        model::Device_Feedback_DigitalAbsoluteEncoder_Endat22 device(42);
        device.SetMultiTurnDataWidth(multiWidth);
        device.SetMultiTurnResolution(multi);
        device.SetSingleTurnResolution(single);
        device.SetSingleTurnDataWidth(singleWidth);
        CBissBitLayoutCtrl control;
        control.resize(width, 12);
        control.SetLayout(device);
        return std::pair{control.grab().toImage(), control.palette().color(QPalette::Button)};
    };
    const auto onlyBackground = [](const QImage& image, const QColor& background) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) != background)
                    return false;
        return true;
    };
    {
        const auto [image, background] = render(0, 0, 0, 0, 200);
        EXPECT_TRUE(onlyBackground(image, background));
    }
    {
        // 10 + 10 bits in 15 pixels leave less than one pixel a cell, and the control then draws
        // nothing instead of a partial frame.
        const auto [image, background] = render(10, 10, 10, 10, 15);  // narrower than the bits
        EXPECT_TRUE(onlyBackground(image, background));
    }
    // 2 unused, 4 multi-turn, 3 single-turn, 1 unused in 100 pixels: cells of 10.
    model::Device_Feedback_DigitalAbsoluteEncoder_Endat22 device(42);
    // Unused bits are width less resolution: 6 - 4 = 2 in front and 4 - 3 = 1 behind. With the 4
    // and 3 used bits this makes 10 cells.
    device.SetMultiTurnDataWidth(6);
    device.SetMultiTurnResolution(4);
    device.SetSingleTurnResolution(3);
    device.SetSingleTurnDataWidth(4);
    CBissBitLayoutCtrl control;
    control.SetLayout(device);
    EXPECT_EQ(control.LeadingUnusedBits(), 2);
    EXPECT_EQ(control.TrailingUnusedBits(), 1);
    // Width 1 less resolution 3 would be -2; the count stops at 0.
    device.SetSingleTurnDataWidth(1);  // narrower than its resolution: no unused cells
    control.SetLayout(device);
    EXPECT_EQ(control.TrailingUnusedBits(), 0);
    // At 10 pixels a cell the unused bits cover x 0 to 19, multi-turn 20 to 59, single-turn 60 to
    // 89 and the last unused bit 90 to 99. The samples lie mid-cell and at half the height of 12,
    // clear of any edge between cells.
    const auto [image, background] = render(6, 4, 3, 4, 100);
    EXPECT_EQ(image.pixelColor(15, 6), CBissBitLayoutCtrl::kUnusedColour);
    EXPECT_EQ(image.pixelColor(35, 6), CBissBitLayoutCtrl::kMultiTurnColour);
    EXPECT_EQ(image.pixelColor(75, 6), CBissBitLayoutCtrl::kSingleTurnColour);
    EXPECT_EQ(image.pixelColor(95, 6), CBissBitLayoutCtrl::kUnusedColour);
}

}  // namespace
}  // namespace jov::setup::qor
