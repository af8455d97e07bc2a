#pragma once

#include "framework/editors/JOVDataEditor.h"

#include <QString>

#include <memory>
#include <vector>

namespace jov::motion::drive::programs {
class MotionCache;
class SequenceStep;
class Step;
}  // namespace jov::motion::drive::programs
namespace jov::motion::drive::programs::action {
class Action;
class BitSetTest;
class BitSetUnary;
class BitSetWait;
class RegisterWait;
class SeqStart;
class StepJump;
class StepLabel;
class Test;
class WaitLimiter;
class WaitTime;
}  // namespace jov::motion::drive::programs::action

namespace jov::setup::qor::indexing {

using Action = motion::drive::programs::action::Action;

// Hears every committed change of the action a step editor edits, and null once the editor goes.
class IActionSubscriber {
public:
    virtual ~IActionSubscriber() = default;
    virtual void onActionChanged(Action* action) = 0;
};

// Publishes the action of a step editor to its subscribers (not owned, each once, in the order
// they came). User-interface thread only.
class ActionSource {
public:
    ActionSource() = default;
    virtual ~ActionSource() = default;
    ActionSource(const ActionSource&) = delete;
    ActionSource& operator=(const ActionSource&) = delete;

    // Adds the subscriber once and tells it the current action at once.
    void addSubscriber(IActionSubscriber* subscriber);
    void removeSubscriber(IActionSubscriber* subscriber);
    void publish(Action* action);
    Action* currentAction() const { return current_; }

protected:
    // The source ends: every subscriber still listed hears null once, and the list is emptied.
    void endSource();
    void setCurrent(Action* action) { current_ = action; }

private:
    Action* current_ = nullptr;
    std::vector<IActionSubscriber*> subscribers_;
};

// The editor of one action of a sequence step: the comment (parameter 0) and the list text;
// members add the fields of their kind. Every accepted change goes straight into the action in
// the motion cache, marks the cache modified and is published; nothing talks to the drive.
// Texts are stored as UTF-8, as the drive's storage blocks keep them.
class ActionEditor : public mfcext::mvc::JOVDataEditor, public ActionSource {
public:
    enum : int { kComment = 0 };
    static constexpr int kTemplateId = 152;
    static constexpr int kCommentBytes = 150;

    ActionEditor(Action& action, mfcext::mvc::IFormSession* session);
    ~ActionEditor() override;

    mfcext::mvc::IFormSession* GetSession() override { return session_; }
    bool initialize() override { return true; }
    bool apply() override { return true; }
    void collectGroups(std::vector<int>& /*groups*/) override {}
    void markSessionPending() override {}
    bool getStringParam(int id, QString& text) override;
    bool acceptStringParam(int id, const QString& text) override;
    void commitChange() override;

    // The step's text in the sequence view's list; always true.
    virtual bool describeAction(QString& text);
    // The dialog template of the editor's pane.
    virtual int getPaneTemplateId() const { return kTemplateId; }

    // The motion cache, the page and the sequence that hold the edited step. Needed before the
    // candidate lists and the list texts of the start, jump and test members.
    void setContext(motion::drive::programs::MotionCache* cache, int page,
                    motion::drive::programs::SequenceStep* sequence);
    Action& action() const { return action_; }

protected:
    // The drive's number of digital inputs (kind 2) or outputs (kind 3), read at each query.
    int SignalCount(int kind) const;
    // The page's other sequences that hold steps, in number order.
    std::vector<motion::drive::programs::SequenceStep*> OtherSequences() const;
    // The context sequence's label steps with a label, in their order.
    std::vector<motion::drive::programs::Step*> LabelSteps() const;
    static QString SequenceEntryText(const motion::drive::programs::SequenceStep& sequence);
    static QString LabelText(const motion::drive::programs::Step& step);
    int Page() const { return page_; }
    motion::drive::programs::MotionCache* Cache() const { return cache_; }

    // The then target of a test or wait (then 2: a sequence, 3: a label step), by list position.
    bool ThenTargetEntries(const motion::drive::programs::action::Test& test, EnumEntries& entries) const;
    bool ThenTargetPosition(const motion::drive::programs::action::Test& test, int& position) const;
    bool AcceptThenTarget(motion::drive::programs::action::Test& test, int position);
    // The then choices: `first` and the others in order, "Start Sequence" and "Jump to" only while
    // they have candidates.
    void ThenEntries(EnumEntries& entries, bool withError, bool withContinue) const;
    // A text of the list of a parameter, through getEnumText.
    QString EnumText(int id);

private:
    Action& action_;
    mfcext::mvc::IFormSession* session_;
    motion::drive::programs::MotionCache* cache_ = nullptr;
    int page_ = 1;
    motion::drive::programs::SequenceStep* sequence_ = nullptr;
};

// Sets or clears one digital output (target 0) or logic bit (target 1). Parameters 1 the bit,
// 2 set (1) or clear (0).
class CtrlBitEditor : public ActionEditor {
public:
    enum : int { kBit = 1, kSetClear = 2 };
    CtrlBitEditor(motion::drive::programs::action::BitSetUnary& action, mfcext::mvc::IFormSession* session);

    bool getEnumParam(int id, int& value) override;
    bool acceptEnumParam(int id, int value) override;
    bool getEnumEntries(int id, EnumEntries& entries) override;
    bool describeAction(QString& text) override;
    // The stored operation is neither a plain set nor a plain clear (a toggle from a stored
    // program): choosing either button rewrites it.
    bool HoldsOtherOperation() const;

protected:
    virtual int BitCount() const = 0;
    virtual QString BitText(int bit) const = 0;
    virtual QString TargetName() const = 0;

private:
    motion::drive::programs::action::BitSetUnary& unary_;
};

class CtrlOutputEditor : public CtrlBitEditor {
public:
    using CtrlBitEditor::CtrlBitEditor;
    int getPaneTemplateId() const override { return 148; }

protected:
    int BitCount() const override { return SignalCount(3); }
    QString BitText(int bit) const override { return QStringLiteral("Output %1").arg(bit + 1); }
    QString TargetName() const override { return QStringLiteral("Output"); }
};

class CtrlLogicBitEditor : public CtrlBitEditor {
public:
    using CtrlBitEditor::CtrlBitEditor;
    int getPaneTemplateId() const override { return 146; }

protected:
    int BitCount() const override { return 16; }
    QString BitText(int bit) const override { return QStringLiteral("Logic Bit %1").arg(bit); }
    QString TargetName() const override { return QStringLiteral("Logic Bit"); }
};

// The then part of an if/then step: 1 then (0 "Error", 1 "End", 2 "Start Sequence", 3 "Jump to"),
// 2 its target. Members add 3 the tested bit and 4 set (1) or clear (0).
class TestEditor : public ActionEditor {
public:
    enum : int { kThen = 1, kTarget = 2, kBit = 3, kSetClear = 4 };
    TestEditor(motion::drive::programs::action::BitSetTest& action, mfcext::mvc::IFormSession* session);

    bool requiresParameter(int id) override;
    bool getEnumParam(int id, int& value) override;
    bool acceptEnumParam(int id, int value) override;
    bool getEnumEntries(int id, EnumEntries& entries) override;
    bool describeAction(QString& text) override;

protected:
    // The tested bit's entries, its value from the mask and the mask of a value.
    virtual void BitEntries(EnumEntries& entries) const = 0;
    virtual bool BitOfMask(int& value) const;
    virtual bool AcceptBit(int value);
    virtual QString SetName() const = 0;
    virtual bool DescribesSetClear() const { return true; }
    motion::drive::programs::action::BitSetTest& test_;
};

class TestInputEditor : public TestEditor {
public:
    using TestEditor::TestEditor;
    int getPaneTemplateId() const override { return 1212; }

protected:
    void BitEntries(EnumEntries& entries) const override;
    QString SetName() const override { return QStringLiteral("Input"); }
};

// Tests one of seven drive events; its entry holds the event's place in the offered list.
class TestEventEditor : public TestEditor {
public:
    using TestEditor::TestEditor;
    int getPaneTemplateId() const override { return 1242; }

protected:
    void BitEntries(EnumEntries& entries) const override;
    bool BitOfMask(int& value) const override;
    bool AcceptBit(int value) override;
    QString SetName() const override { return QStringLiteral("Event"); }
};

class TestLogicBitEditor : public TestEditor {
public:
    using TestEditor::TestEditor;
    int getPaneTemplateId() const override { return 1235; }

protected:
    void BitEntries(EnumEntries& entries) const override;
    QString SetName() const override { return QStringLiteral("Logic Bit"); }
};

// The time-out of a wait: 1 on (1) or off, 2 its duration in ms, 3 what follows it (1 "End",
// 2 "Start Sequence", 3 "Jump to", 4 "Continue"), 4 its target.
class WaitLimiterEditor : public ActionEditor {
public:
    enum : int { kUseTimeout = 1, kDuration = 2, kTimeoutAction = 3, kTimeoutTarget = 4 };
    WaitLimiterEditor(motion::drive::programs::action::WaitLimiter& action, mfcext::mvc::IFormSession* session);

    bool requiresParameter(int id) override;
    bool getEnumParam(int id, int& value) override;
    bool getIntParam(int id, int& value) override;
    bool acceptEnumParam(int id, int value) override;
    bool acceptIntParam(int id, int value) override;
    bool getEnumEntries(int id, EnumEntries& entries) override;

protected:
    motion::drive::programs::action::WaitLimiter& limiter_;
};

// Waits for an input (bit set 0), a user bit (2) or an event (3). Parameters 5 the bit (the
// event's row), 6 set (1) or clear (0); the event's row holds the comparison itself.
class WaitBitEditor : public WaitLimiterEditor {
public:
    enum : int { kBit = 5, kSetClear = 6 };
    WaitBitEditor(motion::drive::programs::action::BitSetWait& action, mfcext::mvc::IFormSession* session);

    bool getEnumParam(int id, int& value) override;
    bool acceptEnumParam(int id, int value) override;
    bool getEnumEntries(int id, EnumEntries& entries) override;
    bool describeAction(QString& text) override;

protected:
    virtual void BitEntries(EnumEntries& entries) const = 0;
    virtual QString SetName() const = 0;
    virtual bool BitValue(int& value) const;
    virtual bool AcceptBit(int value);
    virtual bool HasSetClear() const { return true; }
    int Comparison() const;
    void SetComparison(int code);
    motion::drive::programs::action::BitSetWait& wait_;
};

class WaitInputEditor : public WaitBitEditor {
public:
    using WaitBitEditor::WaitBitEditor;
    int getPaneTemplateId() const override { return 143; }

protected:
    void BitEntries(EnumEntries& entries) const override;
    QString SetName() const override { return QStringLiteral("Input"); }
};

class WaitUserBitEditor : public WaitBitEditor {
public:
    using WaitBitEditor::WaitBitEditor;
    int getPaneTemplateId() const override { return 818; }

protected:
    void BitEntries(EnumEntries& entries) const override;
    QString SetName() const override { return QStringLiteral("User Bit"); }
};

class WaitEventEditor : public WaitBitEditor {
public:
    using WaitBitEditor::WaitBitEditor;
    int getPaneTemplateId() const override { return 819; }

protected:
    void BitEntries(EnumEntries& entries) const override;
    QString SetName() const override { return QStringLiteral("Event"); }
    bool BitValue(int& value) const override;
    bool AcceptBit(int value) override;
    bool HasSetClear() const override { return false; }
};

// Waits until a position compares true with a constant: 5 the watched value (1 "Position
// Measured", 2 "Position Target"), 6 the comparison code, 7 the constant in the user's units.
class WaitValueEditor : public WaitLimiterEditor {
public:
    enum : int { kValue = 5, kComparison = 6, kCompareValue = 7 };
    WaitValueEditor(motion::drive::programs::action::RegisterWait& action, mfcext::mvc::IFormSession* session);

    int getPaneTemplateId() const override { return 1208; }
    bool getUnits(int id, QString& text) override;
    bool getDoubleParam(int id, double& value) override;
    bool getEnumParam(int id, int& value) override;
    bool acceptDoubleParam(int id, double value) override;
    bool acceptEnumParam(int id, int value) override;
    bool getEnumEntries(int id, EnumEntries& entries) override;
    double toDisplayUnits(int id, double value) override;
    double fromDisplayUnits(int id, double value) override;
    bool describeAction(QString& text) override;

private:
    // The watched value's signal id; 0 when none is chosen.
    int SignalId() const;
    bool IsPosition() const;
    double SourceScale() const;

    motion::drive::programs::action::RegisterWait& registerWait_;
};

// Waits a time: 1 the wait time in ms.
class WaitTimeEditor : public ActionEditor {
public:
    enum : int { kTime = 1 };
    WaitTimeEditor(motion::drive::programs::action::WaitTime& action, mfcext::mvc::IFormSession* session);

    int getPaneTemplateId() const override { return 141; }
    bool getIntParam(int id, int& value) override;
    bool acceptIntParam(int id, int value) override;
    bool describeAction(QString& text) override;

private:
    motion::drive::programs::action::WaitTime& time_;
};

// Starts another sequence of the page: 1 its place in the list of other sequences.
class SeqStartEditor : public ActionEditor {
public:
    enum : int { kSequence = 1 };
    SeqStartEditor(motion::drive::programs::action::SeqStart& action, mfcext::mvc::IFormSession* session);

    int getPaneTemplateId() const override { return 151; }
    bool getEnumParam(int id, int& value) override;
    bool acceptEnumParam(int id, int value) override;
    bool getEnumEntries(int id, EnumEntries& entries) override;
    bool describeAction(QString& text) override;

private:
    motion::drive::programs::action::SeqStart& start_;
};

// Continues at a label step of the same sequence: 1 its place in the list of label steps.
class StepJumpEditor : public ActionEditor {
public:
    enum : int { kTarget = 1 };
    StepJumpEditor(motion::drive::programs::action::StepJump& action, mfcext::mvc::IFormSession* session);

    int getPaneTemplateId() const override { return 154; }
    bool getEnumParam(int id, int& value) override;
    bool acceptEnumParam(int id, int value) override;
    bool getEnumEntries(int id, EnumEntries& entries) override;
    bool describeAction(QString& text) override;

private:
    motion::drive::programs::action::StepJump& jump_;
};

// Names a place in its sequence: 1 the label, 1 to 50 characters.
class StepLabelEditor : public ActionEditor {
public:
    enum : int { kLabel = 1 };
    static constexpr int kLabelCharacters = 50;
    StepLabelEditor(motion::drive::programs::action::StepLabel& action, mfcext::mvc::IFormSession* session);

    int getPaneTemplateId() const override { return 153; }
    bool getStringParam(int id, QString& text) override;
    bool acceptStringParam(int id, const QString& text) override;
    bool describeAction(QString& text) override;

private:
    motion::drive::programs::action::StepLabel& label_;
};

// The editor of the action's kind, or null for kinds without one (a move, a wait or test on a set
// no member edits, a set/clear of another target). Members complete an action that lacks its
// operator object when they are made.
std::unique_ptr<ActionEditor> CreateActionEditor(Action* action, mfcext::mvc::IFormSession* session);

// Name tables: each writes the text and answers whether the number is known (an empty text
// otherwise).
bool GetStepGroupName(int group, QString& text);
bool GetStepKindName(int group, int kind, QString& text);
bool GetBitSetName(int bitSet, QString& text);
bool GetControlTargetName(int target, QString& text);
// The characters of a text as the user counts them (one for a character outside the basic plane).
int CountCharacters(const QString& text);
// The sequence's name, or "Sequence %d" with its number when it has none.
QString GetSequenceDisplayName(const motion::drive::programs::SequenceStep& sequence);

}  // namespace jov::setup::qor::indexing
