#pragma once

#include "framework/editors/JOVDataEditor.h"

#include <QString>

#include <cstdint>
#include <functional>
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

// The bits a step sets, tests or waits on, as its list offers them: inputs, outputs, logic or
// user bits by number, or drive events. StepEditors.cpp holds one row a list.
struct BitList;

// The editor of one action of a sequence step: the comment (parameter 0) and the list text;
// members add the fields of their kind as rows of the editor's field table, which every parameter
// query looks up. Every accepted change goes straight into the action in the motion cache, marks
// the cache modified and is published; nothing talks to the drive. Texts are stored as UTF-8, as
// the drive's storage blocks keep them.
class ActionEditor : public mfcext::mvc::JOVDataEditor, public ActionSource {
public:
    enum : int { kComment = 0 };
    static constexpr int kTemplateId = 152;
    static constexpr int kCommentBytes = 150;

    // One field of the step, a row of the editor's table. A choice reads and takes its value and
    // lists its entries (a choice without `list` has none); an integer reads and takes its value;
    // a text reads and takes its string. `required`: whether the step needs the field now (empty:
    // always).
    struct Field {
        enum class Type { Choice, Integer, Text };
        int id = 0;
        Type type = Type::Choice;
        std::function<bool(int&)> read = {};
        std::function<bool(int)> take = {};
        std::function<bool(EnumEntries&)> list = {};
        std::function<bool(QString&)> readText = {};
        std::function<bool(const QString&)> takeText = {};
        std::function<bool()> required = {};
    };

    ActionEditor(Action& action, mfcext::mvc::IFormSession* session, int paneTemplateId = kTemplateId);
    ~ActionEditor() override;

    mfcext::mvc::IFormSession* GetSession() override { return session_; }
    bool initialize() override { return true; }
    bool apply() override { return true; }
    void collectGroups(std::vector<int>& /*groups*/) override {}
    void markSessionPending() override {}
    bool requiresParameter(int id) override;
    bool getEnumParam(int id, int& value) override;
    bool getIntParam(int id, int& value) override;
    bool getStringParam(int id, QString& text) override;
    bool acceptEnumParam(int id, int value) override;
    bool acceptIntParam(int id, int value) override;
    bool acceptStringParam(int id, const QString& text) override;
    bool getEnumEntries(int id, EnumEntries& entries) override;
    void commitChange() override;

    // The step's text in the sequence view's list; always true.
    virtual bool describeAction(QString& text);
    // The dialog template of the editor's pane.
    int getPaneTemplateId() const { return paneTemplateId_; }

    // The motion cache, the page and the sequence that hold the edited step. Needed before the
    // candidate lists and the list texts of the start, jump and test members.
    void setContext(motion::drive::programs::MotionCache* cache, int page,
                    motion::drive::programs::SequenceStep* sequence);
    Action& action() const { return action_; }

protected:
    void AddField(Field field) { fields_.push_back(std::move(field)); }
    // The list text of a member; without one the kind's name.
    void SetDescription(std::function<QString()> describe) { describe_ = std::move(describe); }

    // The bit of a step's mask, as `bits` lists it. A list of events whose rows hold a
    // comparison reads and writes it through `comparison` and `setComparison`.
    Field BitField(int id, const BitList& bits, std::function<std::uint16_t()> mask,
                   std::function<void(std::uint16_t)> setMask, std::function<int()> comparison = {},
                   std::function<void(int)> setComparison = {}) const;
    // A time the user gives in whole milliseconds, from 1 to `highest`; `refusal` the message of a
    // value outside.
    Field MillisecondsField(int id, int highest, const char* refusal, std::function<double()> seconds,
                            std::function<void(double)> setSeconds, std::function<bool()> required = {});
    // Set (1) or clear (0).
    static Field SetClearField(int id, std::function<bool()> isSet, std::function<bool(bool)> set);
    // What follows a test or a wait's time-out (0 "Error", 1 "End", 2 "Start Sequence", 3 "Jump
    // to", 4 "Continue"; "Start Sequence" and "Jump to" only while they have candidates) and its
    // target, by list position: a sequence (2) or a label step (3).
    void AddThenFields(motion::drive::programs::action::Test& test, int thenId, int targetId, bool withError,
                       bool withContinue, const std::function<bool()>& required);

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
    // A text of the list of a parameter, through getEnumText.
    QString EnumText(int id);

private:
    const Field* FieldOf(int id) const;
    const Field* FieldOf(int id, Field::Type type) const;
    bool ThenTargetEntries(const motion::drive::programs::action::Test& test, EnumEntries& entries) const;
    bool ThenTargetPosition(const motion::drive::programs::action::Test& test, int& position) const;
    bool AcceptThenTarget(motion::drive::programs::action::Test& test, int position);
    void ThenEntries(EnumEntries& entries, bool withError, bool withContinue) const;

    Action& action_;
    mfcext::mvc::IFormSession* session_;
    int paneTemplateId_;
    std::vector<Field> fields_;
    std::function<QString()> describe_;
    motion::drive::programs::MotionCache* cache_ = nullptr;
    int page_ = 1;
    motion::drive::programs::SequenceStep* sequence_ = nullptr;
};

// Sets or clears one digital output (target 0) or logic bit (target 1). Parameters 1 the bit,
// 2 set (1) or clear (0).
class CtrlBitEditor : public ActionEditor {
public:
    enum : int { kBit = 1, kSetClear = 2 };
    CtrlBitEditor(motion::drive::programs::action::BitSetUnary& action, mfcext::mvc::IFormSession* session,
                  const BitList& bits);
    // The stored operation is neither a plain set nor a plain clear (a toggle from a stored
    // program): choosing either button rewrites it.
    bool HoldsOtherOperation() const;

private:
    motion::drive::programs::action::BitSetUnary& unary_;
};

// An if/then step: 1 then (0 "Error", 1 "End", 2 "Start Sequence", 3 "Jump to"), 2 its target,
// 3 the tested input, logic bit or event (its place in the offered list), 4 set (1) or clear (0).
class TestEditor : public ActionEditor {
public:
    enum : int { kThen = 1, kTarget = 2, kBit = 3, kSetClear = 4 };
    TestEditor(motion::drive::programs::action::BitSetTest& action, mfcext::mvc::IFormSession* session,
               const BitList& bits);
};

// The time-out of a wait: 1 on (1) or off, 2 its duration in ms, 3 what follows it (1 "End",
// 2 "Start Sequence", 3 "Jump to", 4 "Continue"), 4 its target.
class WaitLimiterEditor : public ActionEditor {
public:
    enum : int { kUseTimeout = 1, kDuration = 2, kTimeoutAction = 3, kTimeoutTarget = 4 };
    WaitLimiterEditor(motion::drive::programs::action::WaitLimiter& action, mfcext::mvc::IFormSession* session,
                      int paneTemplateId);
};

// Waits for an input (bit set 0), a user bit (2) or an event (3). Parameters 5 the bit (the
// event's row), 6 set (1) or clear (0); the event's row holds the comparison itself.
class WaitBitEditor : public WaitLimiterEditor {
public:
    enum : int { kBit = 5, kSetClear = 6 };
    WaitBitEditor(motion::drive::programs::action::BitSetWait& action, mfcext::mvc::IFormSession* session,
                  const BitList& bits);
};

// Waits until a position compares true with a constant: 5 the watched value (1 "Position
// Measured", 2 "Position Target"), 6 the comparison code, 7 the constant in the user's units.
class WaitValueEditor : public WaitLimiterEditor {
public:
    enum : int { kValue = 5, kComparison = 6, kCompareValue = 7 };
    WaitValueEditor(motion::drive::programs::action::RegisterWait& action, mfcext::mvc::IFormSession* session);

    bool getUnits(int id, QString& text) override;
    bool getDoubleParam(int id, double& value) override;
    bool acceptDoubleParam(int id, double value) override;
    double toDisplayUnits(int id, double value) override;
    double fromDisplayUnits(int id, double value) override;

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
};

// A step that goes on at a target: a start of another sequence of the page (1 its place in the list
// of other sequences) or a jump to a label step of the same sequence (1 its place in the list of
// label steps).
class TargetStepEditor : public ActionEditor {
public:
    enum : int { kTarget = 1 };
    TargetStepEditor(motion::drive::programs::action::SeqStart& action, mfcext::mvc::IFormSession* session);
    TargetStepEditor(motion::drive::programs::action::StepJump& action, mfcext::mvc::IFormSession* session);
};

// Names a place in its sequence: 1 the label, 1 to 50 characters.
class StepLabelEditor : public ActionEditor {
public:
    enum : int { kLabel = 1 };
    static constexpr int kLabelCharacters = 50;
    StepLabelEditor(motion::drive::programs::action::StepLabel& action, mfcext::mvc::IFormSession* session);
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
