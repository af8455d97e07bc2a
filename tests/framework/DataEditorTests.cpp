// The data editor's change protocol and the transfer editor's range rules, without a window.

#include "framework/FormTestSupport.h"

#include "framework/IEditTracker.h"
#include "framework/editors/TransferEditor.h"
#include "transfer/ClassTransfer.h"
#include "transfer/ITransferFactory.h"

#include <gtest/gtest.h>

namespace qortest {
namespace {

using mvc::JOVDataEditor;
using mvc::TransferEditor;
namespace transfer = jov::motion::drive::transfer;

class CountingTracker : public mvc::IEditTracker {
public:
    void OnEdited() override { ++edited; }
    void OnEditsDropped() override { ++dropped; }
    int edited = 0;
    int dropped = 0;
};

struct ProtocolCase {
    const char* name;
    bool muted;
    bool batch;
    bool deferred;
    bool expectResult;
    bool expectModified;
    int expectNotified;
    int expectCommits;
};

TEST(DataEditorProtocol, SetRunsAcceptMarkNotifyCommitByFlags)
{
    const ProtocolCase cases[] = {
        {"plain", false, false, false, true, true, 1, 1},
        {"deferred", false, false, true, false, false, 0, 0},
        {"muted", true, false, false, true, false, 0, 0},
        {"batch", false, true, false, true, true, 1, 0},
    };
    for (const ProtocolCase& c : cases) {
        SCOPED_TRACE(c.name);
        MapEditor editor;
        CountingTracker tracker;
        editor.setListener(&tracker);
        editor.setMuted(c.muted);
        if (c.batch) {
            editor.setBatchMode();
        }
        editor.deferredId = c.deferred ? 0 : -1;
        EXPECT_EQ(editor.setDoubleParam(0, 2.0), c.expectResult);
        EXPECT_EQ(editor.values[0], 2.0) << "the value is accepted in every case";
        EXPECT_EQ(editor.isModified(), c.expectModified);
        EXPECT_EQ(tracker.edited, c.expectNotified);
        EXPECT_EQ(editor.commits, c.expectCommits);
        QString message;
        editor.getMessage(message);
        EXPECT_TRUE(message.isEmpty());
    }
}

TEST(DataEditorProtocol, RefusalLeavesMessageAndNothingMarked)
{
    MapEditor editor;
    editor.ranges[0] = {0.0, 1.0};
    EXPECT_FALSE(editor.setDoubleParam(0, 5.0));
    EXPECT_FALSE(editor.isModified());
    QString message;
    editor.takeMessage(message);
    EXPECT_FALSE(message.isEmpty());
    editor.getMessage(message);
    EXPECT_TRUE(message.isEmpty()) << "taking the message empties it";
}

TEST(DataEditorProtocol, BaseOperationsSayWhatIsMissing)
{
    MapEditor editor;
    QString text = QStringLiteral("old");
    EXPECT_FALSE(editor.getStringParam(3, text));
    QString message;
    editor.takeMessage(message);
    EXPECT_EQ(message, QStringLiteral("Not implemented: getStringParam()"));
    EXPECT_FALSE(editor.getLabel(3, text));
    EXPECT_TRUE(text.isEmpty());
    JOVDataEditor::EnumEntries entries{{1, QStringLiteral("x"), false}};
    EXPECT_FALSE(editor.JOVDataEditor::getEnumEntries(3, entries));
    EXPECT_TRUE(entries.empty());
    editor.getMessage(message);
    EXPECT_EQ(message, QStringLiteral("Not implemented: getLabel()")) << "no message of its own";
}

TEST(DataEditorProtocol, EnumTextAndChoiceHelpers)
{
    MapEditor editor;
    editor.values[4] = 7;
    editor.choices[4] = {{3, QStringLiteral("Three"), false}, {1, QStringLiteral("One"), false}};
    QString text = QStringLiteral("untouched");
    EXPECT_FALSE(editor.getEnumText(4, text));
    EXPECT_EQ(text, QStringLiteral("untouched"));
    editor.values[4] = 1;
    EXPECT_TRUE(editor.getEnumText(4, text));
    EXPECT_EQ(text, QStringLiteral("One"));

    int value = 0;
    EXPECT_FALSE(JOVDataEditor::findEnumValue(editor.choices[4], QStringLiteral("one"), value));
    EXPECT_TRUE(JOVDataEditor::findEnumValue(editor.choices[4], QStringLiteral("Three"), value));
    EXPECT_EQ(value, 3);
    EXPECT_EQ(JOVDataEditor::sortedEnumValues(editor.choices[4]), (std::vector<int>{1, 3}));
}

TEST(DataEditorProtocol, DiscardAndSetModified)
{
    MapEditor editor;
    EXPECT_TRUE(editor.discardChanges()) << "without a listener";
    CountingTracker tracker;
    editor.setListener(&tracker);
    EXPECT_TRUE(editor.discardChanges());
    EXPECT_EQ(tracker.dropped, 1);
    editor.setMuted(true);
    editor.setModified(true);
    EXPECT_FALSE(editor.isModified()) << "muted";
    editor.setMuted(false);
    editor.setModified(true);
    EXPECT_TRUE(editor.isModified());
    EXPECT_EQ(editor.commits, 1);
    editor.setModified(false);
    EXPECT_FALSE(editor.isModified());
    EXPECT_EQ(tracker.edited, 1);
}

TEST(DataEditorProtocol, GroupsOfAnAppliedEditorAreMarkedInTheSession)
{
    FakeSession session;
    MapEditor editor;
    editor.session = &session;
    mvc::MarkEditorGroupsChanged(editor);
    EXPECT_EQ(session.changedGroups, (std::vector<int>{2}));
}

// A transfer whose ranges the test sets.
class RangeTransfer : public transfer::ClassTransfer {
public:
    RangeTransfer(transfer::DriveController* drive, int group) : ClassTransfer(drive, group, nullptr) {}
    bool ToCache(bool, bool) override { return true; }
    bool FromCache(int) override { return false; }
    bool Exchange(bool) override { return true; }
    void Sync() override {}
    bool GetIntRange(int, int, short& min, short& max) override
    {
        min = intMin;
        max = intMax;
        return true;
    }
    bool GetRange(int, int, double& step, double& min, double& max) override
    {
        step = realStep;
        min = realMin;
        max = realMax;
        return true;
    }
    double GetDisplayValue(int, int, double factor) override { return value * factor; }

    static inline short intMin = 0;
    static inline short intMax = 100;
    static inline double realStep = 0;
    static inline double realMin = 0;
    static inline double realMax = 0;
    static inline double value = 0;
};

class RangeFactory : public transfer::ITransferFactory {
public:
    std::unique_ptr<transfer::ClassTransfer> Create(int index, transfer::DriveController* drive,
                                                    transfer::ITransferHost*) const override
    {
        return index == 5 ? std::make_unique<RangeTransfer>(drive, index) : nullptr;
    }
};

class GainEditor : public TransferEditor {
public:
    explicit GainEditor(mvc::IFormSession& session) : TransferEditor(session) { SetParamTable(kRows, 2); }
    bool initialize() override { return true; }
    bool apply() override { return true; }
    int GetTransferIndex(int) override { return 5; }
    bool getLabel(int, QString& text) override
    {
        text = label;
        return true;
    }
    bool getUnits(int, QString& text) override
    {
        text = QStringLiteral("A");
        return true;
    }
    bool getIntParam(int, int& value) override
    {
        value = intValue;
        return true;
    }
    double toDisplayUnits(int, double value) override { return value * factor; }
    double fromDisplayUnits(int, double value) override { return value / factor; }

    static constexpr ParamRow kRows[] = {{1, kNoObject, 0, kNoFlags}, {2, kNoObject, 1, kNoFlags}};
    QString label = QStringLiteral("Gain");
    int intValue = 0;
    double factor = 1.0;
};

class TransferEditorRanges : public ::testing::Test {
protected:
    void SetUp() override
    {
        transfer::TransferSet::SetEnvironment(nullptr, &factory_);
        RangeTransfer::intMin = 0;
        RangeTransfer::intMax = 100;
        RangeTransfer::realStep = RangeTransfer::realMin = RangeTransfer::realMax = 0;
    }
    void TearDown() override
    {
        transfer::TransferSet::Remove(session.Key());
        transfer::TransferSet::SetEnvironment(nullptr, nullptr);
    }
    QString Message(TransferEditor& editor)
    {
        QString message;
        editor.takeMessage(message);
        return message;
    }

    RangeFactory factory_;
    FakeSession session;
};

TEST_F(TransferEditorRanges, IntegerBoundsPassAndBeyondFailsWithTheIntegerMessage)
{
    GainEditor editor(session);
    editor.intValue = 0;
    EXPECT_TRUE(editor.validateIntParam(0));
    editor.intValue = 100;
    EXPECT_TRUE(editor.validateIntParam(0));
    editor.intValue = -1;
    EXPECT_FALSE(editor.validateIntParam(0));
    EXPECT_EQ(Message(editor), QStringLiteral("Allowed range is 0 <= Gain <= 100 A."));
    editor.label.clear();
    editor.intValue = 101;
    EXPECT_FALSE(editor.validateIntParam(0));
    EXPECT_EQ(Message(editor), QStringLiteral("Allowed range is 0 <= parameter <= 100 A."));
}

TEST_F(TransferEditorRanges, QuarterStepDecidesBetweenStrictAndInclusiveBounds)
{
    struct Case {
        double min;
        double max;
        double step;
        const char* message;
    };
    // 1.2345641 shows as 1.23456 (4.1e-6 below it), 9.8765461 as 9.87655 (3.9e-6 above it).
    const Case cases[] = {
        {1.2345641, 5, 1e-4, "Allowed range is 1.23456 <= Gain <= 5 A."},
        {1.2345641, 5, 1e-5, "Allowed range is 1.23456 < Gain <= 5 A."},
        {1.2345641, 5, 0, "Allowed range is 1.23456 < Gain <= 5 A."},
        {0, 9.8765461, 1e-4, "Allowed range is 0 <= Gain <= 9.87655 A."},
        {0, 9.8765461, 1e-5, "Allowed range is 0 <= Gain < 9.87655 A."},
        {0, 9.8765449, 1e-5, "Allowed range is 0 <= Gain <= 9.87654 A."},
        {0, 1.5e10, 1, "Allowed range is 0 <= Gain <= 15000000000 A."},
        // Plain digits, never an exponent the forms would not take back.
        {0, 268435455.99, 1e-3, "Allowed range is 0 <= Gain < 268435456 A."},
        {2e-5, 5, 1e-7, "Allowed range is 0.00002 <= Gain <= 5 A."},
    };
    GainEditor editor(session);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_FALSE(editor.checkRangeDouble(0, 20e10, c.min, c.max, c.step));
        EXPECT_EQ(Message(editor), QString::fromLatin1(c.message));
    }
    EXPECT_TRUE(editor.checkRangeDouble(0, 5, 1.2345641, 5, 0)) << "the bound itself passes";
}

TEST_F(TransferEditorRanges, UndefinedSwappedAndMissingRanges)
{
    GainEditor editor(session);
    EXPECT_FALSE(editor.checkRangeDouble(0, 1, 0, 0, 0));
    EXPECT_EQ(Message(editor), QStringLiteral("Allowed range is not defined for parameter Gain."));
    editor.label.clear();
    EXPECT_FALSE(editor.checkRangeDouble(0, 1, 0, 0, 0));
    EXPECT_EQ(Message(editor), QStringLiteral("Allowed range is not defined for parameter."));

    editor.label = QStringLiteral("Gain");
    editor.factor = -2.0;
    EXPECT_FALSE(editor.checkRangeDouble(0, 10, 1, 3, 1));
    EXPECT_EQ(Message(editor), QStringLiteral("Allowed range is -6 <= Gain <= -2 A."));

    // Through the transfer: its real range, read in display units.
    editor.factor = 1.0;
    RangeTransfer::realMin = 1;
    RangeTransfer::realMax = 4;
    RangeTransfer::realStep = 1;
    RangeTransfer::value = 6;
    EXPECT_FALSE(editor.validateDoubleParam(1));
    EXPECT_EQ(Message(editor), QStringLiteral("Allowed range is 1 <= Gain <= 4 A."));
    double min = 0;
    double max = 0;
    EXPECT_TRUE(editor.getParamRange(1, min, max));
    EXPECT_EQ(max, 4.0);

    double value = 0;
    EXPECT_FALSE(editor.getDoubleParam(7, value)) << "an id beyond the table has no transfer class";
    EXPECT_FALSE(editor.validateIntRange(7, 0)) << "nor an object: silently out";
    EXPECT_TRUE(Message(editor).isEmpty());
}

}  // namespace
}  // namespace qortest
