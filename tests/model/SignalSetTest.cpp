#include "model/digital/ControlSignal.h"
#include "model/digital/SignalSet.h"

#include <gtest/gtest.h>

namespace jov::motion::drive::model {
namespace {

using namespace digital;

TEST(ControlSignalTest, ConstructorsSetKindAndElements)
{
    const ControlSignal key;
    EXPECT_EQ(key.GetKind(), SignalKind::None);
    EXPECT_EQ(key.GetNumber(), 0);
    EXPECT_TRUE(key.IsDigital());
    EXPECT_FALSE(ControlSignal_AnalogInput(1).IsDigital());
    EXPECT_FALSE(ThermistorInput().IsDigital());

    const DigitalInput input(3);
    ASSERT_TRUE(input.IsElementUsed(0));
    EXPECT_EQ(input.GetElement(0).inputsConsumed, 8u);
    EXPECT_EQ(input.GetElement(0).outputsConsumed, 0u);
    EXPECT_EQ(input.GetElement(0).resourceConsumed, 0u);
    EXPECT_EQ(DigitalOutput(3).GetOutputMask(), 8u);
    EXPECT_EQ(DigitalOutput(3).GetInputMask(), 0u);

    for (const std::int32_t number : {0, 1}) {
        const EncoderInput encoder(number);
        EXPECT_TRUE(encoder.IsElementUsed(0));
        EXPECT_TRUE(encoder.IsElementUsed(1));
        EXPECT_FALSE(encoder.IsElementUsed(2));
    }
    const EncoderInput third(2);
    EXPECT_FALSE(third.IsElementUsed(0));
    EXPECT_FALSE(third.IsElementUsed(3));
    EXPECT_EQ(CommutationInput(0).GetElementCount(), 3u);
    EXPECT_EQ(StepAndDirInput().GetKind(), SignalKind::StepAndDirInput);
}

TEST(ControlSignalTest, ElementCompatibility)
{
    struct Case {
        SignalElement a;
        SignalElement b;
        bool compatible;
    };
    const Case cases[] = {
        {{1, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, false},  // same input
        {{0, 2, 0, 0, 0}, {0, 2, 0, 0, 0}, false},  // same output
        {{1, 0, 5, 0, 0}, {2, 0, 5, 0, 0}, false},  // same resource
        {{1, 0, 5, 7, 0}, {2, 0, 5, 7, 0}, true},   // ... both requiring the same further one
        {{1, 0, 5, 0, 9}, {2, 0, 5, 0, 9}, true},   // ... or sharing the same one
        {{1, 0, 5, 7, 0}, {2, 0, 5, 8, 0}, false}, {{1, 0, 5, 0, 0}, {2, 0, 0, 0, 0}, true},
        {{1, 0, 5, 0, 0}, {2, 0, 6, 0, 0}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.IsCompatibleWith(c.b), c.compatible);
        EXPECT_EQ(c.b.IsCompatibleWith(c.a), c.compatible);
    }
}

TEST(ControlSignalTest, ElementValidityLooksAtUnusedElementsToo)
{
    PWMDirInput signal;
    signal.SetElement(0, 0x3, 0, 0, 0, 0);
    EXPECT_TRUE(signal.IsElementValid(0));
    EXPECT_FALSE(signal.IsElementValid(1));  // not used
    EXPECT_FALSE(signal.IsElementValid(7));

    signal.SetElement(1, 0x2, 0, 0, 0, 0);
    EXPECT_FALSE(signal.IsElementValid(0));
    EXPECT_EQ(signal.FindElementForInput(1), 0);
    EXPECT_EQ(signal.FindElementForInput(16), -1);
    EXPECT_TRUE(signal.HasTwoInputs());

    signal.SetElement(5, 0xFF, 0, 0, 0, 0);  // beyond the elements: ignored
    EXPECT_EQ(signal.GetInputMask(), 0x3u);
}

TEST(ControlSignalTest, SignalsConflictOnlyThroughUsedElements)
{
    CaptureInput capture(0);
    capture.SetElement(0, 1u << 2, 0, 0, 0, 0);
    EXPECT_FALSE(capture.IsCompatibleWith(DigitalInput(2)));
    EXPECT_TRUE(capture.IsCompatibleWith(DigitalInput(3)));
    EXPECT_TRUE(capture.IsCompatibleWith(EncoderInput(2)));  // no used element
}

TEST(SignalSetTest, SetSignalCountAppendsNumberedSignals)
{
    SignalSet set;
    EXPECT_FALSE(set.OwnsSignals());
    set.SetSignalCount(SignalSet::DigitalInputs, 4);
    EXPECT_TRUE(set.OwnsSignals());
    ASSERT_EQ(set.GetSignals().size(), 4u);
    EXPECT_EQ(set.GetSignals()[3]->GetKind(), SignalKind::DigitalInput);
    EXPECT_EQ(set.GetSignals()[3]->GetNumber(), 3);
    set.SetSignalCount(SignalSet::DigitalInputs, 4);
    EXPECT_EQ(set.GetSignals().size(), 8u);

    set.SetSignalCount(SignalSet::AnalogOutputs, 1);
    EXPECT_NE(set.FindSignal(SignalKind::AnalogOutput, 0), nullptr);
    EXPECT_EQ(set.FindSignal(SignalKind::AnalogOutput, 1), nullptr);
    EXPECT_TRUE(set.HasSignalOfKind(SignalKind::AnalogOutput));
    EXPECT_FALSE(set.HasSignalOfKind(SignalKind::AnalogInput));

    set.SetSignalCount(4, 2);
    set.SetSignalCount(SignalSet::AnalogInputs, -1);
    EXPECT_EQ(set.GetSignals().size(), 9u);
    EXPECT_EQ(set.GetSignalCount(SignalSet::AnalogInputs), 0);
}

TEST(SignalSetTest, CaptureForInput)
{
    SignalSet set;
    set.SetSignalCount(SignalSet::DigitalInputs, 6);
    auto capture1 = std::make_unique<CaptureInput>(1);
    capture1->SetElement(1, 1u << 4, 0, 0, 0, 0);
    set.AddSignal(std::make_unique<CaptureInput>(0));
    set.AddSignal(std::move(capture1));

    EXPECT_EQ(set.GetCaptureForInput(4), 1);
    EXPECT_EQ(set.GetCaptureForInput(2), 3);
    EXPECT_EQ(set.GetCaptureForInput(6), 3);  // not below the digital-input count
    EXPECT_EQ(set.GetCaptureForInput(-1), 3);
}

TEST(SignalSetTest, WorkingCopyBorrowsTheReferenceSignals)
{
    auto reference = std::make_unique<SignalSet>();
    reference->SetBoardName("KB-1");
    reference->SetControlBoardHardwareId("77");
    reference->SetSignalCount(SignalSet::DigitalOutputs, 2);
    reference->SetStorageAreaSize(SignalSet::Files, 1024);

    SignalSet working;
    working = *reference;
    EXPECT_FALSE(working.OwnsSignals());
    EXPECT_EQ(working.GetSignals().size(), 2u);
    EXPECT_EQ(working.FindSignal(SignalKind::DigitalOutput, 1), reference->FindSignal(SignalKind::DigitalOutput, 1));
    EXPECT_EQ(working.GetControlBoardHardwareId(), "");  // hardware ids are neither copied nor compared
    EXPECT_TRUE(working == *reference);
    EXPECT_TRUE(*reference == working);

    // An owning set keeps its own signals and differs from a set with other objects.
    SignalSet owner;
    owner.SetSignalCount(SignalSet::DigitalOutputs, 2);
    owner = *reference;
    EXPECT_NE(owner.FindSignal(SignalKind::DigitalOutput, 1), reference->FindSignal(SignalKind::DigitalOutput, 1));
    EXPECT_FALSE(owner == *reference);

    // The borrowed signals outlive the set that made them.
    const std::weak_ptr<ControlSignal> signal = reference->GetSignals().front();
    reference.reset();
    ASSERT_FALSE(signal.expired());
    EXPECT_EQ(working.FindSignal(SignalKind::DigitalOutput, 0)->GetNumber(), 0);
}

TEST(SignalSetTest, MotionEngineStorageNeedsScriptAndFileAreas)
{
    SignalSet set;
    set.SetStorageAreaSize(SignalSet::MotionEngineScripts, 10);
    EXPECT_FALSE(set.IsMotionEngineStorageAvailable());
    set.SetStorageAreaSize(SignalSet::Files, 10);
    EXPECT_TRUE(set.IsMotionEngineStorageAvailable());
}

}  // namespace
}  // namespace jov::motion::drive::model
