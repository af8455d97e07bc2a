/*
 * Lets a user view and change the steps of a drive program. CreateActionEditor picks an editor by
 * the action's kind code, and the constructors describe editable items as Fields whose lambdas
 * read, check, list and write directly on the action. ActionEditor finds a Field by id and type
 * when a parameter is asked for or set, while commitChange marks the motion cache as modified and
 * publishes the action to subscribers. Targets of starts and jumps can be listed only after
 * setContext has supplied cache, page and sequence. An editor holds its action by reference, so
 * the action must outlive it.
 */
#include "gui/motion/StepEditors.h"

#include "app/frame/EventCategories.h"
#include "app/session/CUserUnitsTranslation.h"
#include "config/values/FixedPointFormat.h"
#include "daq/categories/SignalCategories.h"
#include "framework/IFormSession.h"
#include "gui/driveconfig/units/SessionUnits.h"
#include "gui/motion/MoveEditors.h"
#include "model/DriveModel.h"
#include "programs/Actions.h"
#include "programs/MotionCache.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QList>

#include <algorithm>
#include <array>
#include <span>

namespace jov::setup::qor::indexing {

namespace {

namespace action = motion::drive::programs::action;
using motion::drive::programs::ActionStep;
using motion::drive::programs::MotionCache;
using motion::drive::programs::SequenceStep;
using motion::drive::programs::Step;
using EnumEntries = mfcext::mvc::JOVDataEditor::EnumEntries;

// OtherSequences asks the cache for step numbers 0 to 15 of a page, so a sequence beyond this
// count would not be offered as a target.
constexpr int kPageSequences = 16;
constexpr int kMaskBits = 16;
// Highest timeout accepted, in milliseconds. The refusal text in WaitLimiterEditor spells the
// bound out as 65536, so the two must change together.
constexpr int kMaxTimeoutMs = 65535;
// Highest wait time accepted, in milliseconds. WaitTimeEditor's refusal text names the next
// number, 16,777,216, as the excluded bound.
constexpr int kMaxWaitTimeMs = 16777215;

// The lowest set bit of a mask; false for an empty mask.
bool LowestBit(std::uint16_t mask, int& bit)
{
    // Scans upwards, so a mask of 0b0110 gives bit 1. The lists can show one bit only, and this
    // decides which one stands for a mask with several. For an empty mask, bit keeps the caller's
    // value.
    for (int n = 0; n < kMaskBits; ++n)
        if ((mask & (1u << n)) != 0) {
            bit = n;
            return true;
        }
    return false;
}

// The mask with just this bit: 3 gives 8. A position outside 0 to 15 gives an empty mask, which
// also keeps the shift within the width of the mask. Storing the result replaces the old mask, so
// other bits set before are dropped.
std::uint16_t MaskOf(int bit)
{
    return bit >= 0 && bit < kMaskBits ? static_cast<std::uint16_t>(1u << bit) : std::uint16_t{0};
}

// The values 1 and 0 are those SetClearField reads and takes. They are not the comparison codes,
// where 0 means set and 1 means clear.
void AddSetClear(EnumEntries& entries)
{
    entries.push_back({1, QStringLiteral("Set")});
    entries.push_back({0, QStringLiteral("Clear")});
}

// An id the event categories don't know gives an empty text, so its list row is still there but
// blank.
QString EventName(int id)
{
    const auto* event = EventCategories::getEvent(id);
    return event != nullptr ? QString::fromUtf8(event->name) : QString();
}

// The comparisons of a value wait, in list order.
struct ComparisonEntry {
    const char* text;
    int code;
};
// The code is what the action stores and the position is only the display order, so the two
// differ: ">=" is the fourth row but has code 2. Rows may be reordered freely, but changing a code
// changes the meaning of stored waits.
constexpr std::array<ComparisonEntry, 6> kComparisons{{{"<", 1}, {"<=", 3}, {"==", 4}, {">=", 2}, {">", 0}, {"!=", 5}}};

// The place of a target among the candidates; false when it is none of them.
template <class Target>
bool PlaceOf(const std::vector<Target*>& candidates, const Target* target, int& position)
{
    // The search compares addresses, not contents. On false, position is left untouched, so a
    // caller that wants a default must set it first.
    const auto found = std::find(candidates.begin(), candidates.end(), target);
    if (target == nullptr || found == candidates.end())
        return false;
    position = static_cast<int>(found - candidates.begin());
    return true;
}

// The candidate at a place of the list; null outside it.
template <class Target>
Target* CandidateAt(const std::vector<Target*>& candidates, int position)
{
    // The inverse of PlaceOf for the same list. A place means something only while the candidates
    // are unchanged: if an earlier candidate drops out, the same number names a different target.
    return position >= 0 && position < static_cast<int>(candidates.size())
               ? candidates[static_cast<std::size_t>(position)]
               : nullptr;
}

template <class Target>
void ListCandidates(const std::vector<Target*>& candidates, QString (*text)(const Target&), EnumEntries& entries)
{
    // The row's value is its index, which is what CandidateAt turns back into the pointer. The
    // same candidate function must therefore serve listing, reading and taking.
    for (std::size_t i = 0; i < candidates.size(); ++i)
        entries.push_back({static_cast<int>(i), text(*candidates[i])});
}

// A wait whose condition is missing or of another type yields 0, the code for set, so such a wait
// reads as "Set".
int WaitComparison(const action::BitSetWait& wait)
{
    const auto* compare = dynamic_cast<const action::BitSetCompare*>(wait.Condition());
    return compare != nullptr ? compare->Code() : 0;
}

// Changes an existing bit comparison in place and leaves it alone when the code is already right.
// A missing condition, or one of another type, is replaced by a new comparison that the wait then
// owns.
void SetWaitComparison(action::BitSetWait& wait, int code)
{
    if (auto* compare = dynamic_cast<action::BitSetCompare*>(wait.Condition())) {
        if (compare->Code() != code)
            compare->SetCode(code);
        return;
    }
    wait.SetCondition(std::make_unique<action::BitSetCompare>(code));
}

}  // namespace

// A drive event a list offers: the comparison its row stands for, or -1 where the step's own set
// or clear decides it; `text` in place of the event's name.
struct EventRow {
    int event;
    int comparison;
    const char* text = nullptr;
};

struct BitList {
    int paneTemplateId;
    // The set's name; a numbered list's texts are "<name> <number>".
    const char* name;
    // How many bits a numbered list has: the drive's digital inputs (2) or outputs (3); 0 the 16
    // bits of a mask.
    int signalKind;
    // The number of bit 0.
    int firstNumber;
    // A list of events in place of the numbers, one row an entry.
    std::span<const EventRow> events;
    // The rows hold the comparison: the step has no set or clear of its own.
    bool RowsHoldComparison() const { return !events.empty() && events.front().comparison >= 0; }
};

namespace {

// The drive events an if/then step offers, and the rows of an event wait, in their list order.
constexpr std::array<EventRow, 7> kTestEvents{{{80, -1}, {96, -1}, {3, -1}, {4, -1}, {16, -1}, {17, -1}, {22, -1}}};
// Event 80 has two rows, told apart by their comparison: 0 takes the event's own name and 1 is
// "Bridge Inactive". RowsHoldComparison looks at the first row only, so the rows of one list must
// either all hold a comparison or all hold -1.
constexpr std::array<EventRow, 8> kWaitEvents{
    {{80, 0}, {80, 1, "Bridge Inactive"}, {96, 0}, {3, 0}, {4, 0}, {16, 0}, {17, 0}, {22, 0}}};

// Every list a step editor offers, with the template of its pane.
constexpr BitList kControlOutputs{148, "Output", 3, 1, {}};
// Numbered from 0, so bit 0 is "Logic Bit 0" and bit 15 is "Logic Bit 15".
constexpr BitList kControlLogicBits{146, "Logic Bit", 0, 0, {}};
// The row count comes from the drive, through signal kind 2, and the numbers start at 1: bit 0 is
// "Input 1".
constexpr BitList kTestInputs{1212, "Input", 2, 1, {}};
constexpr BitList kTestLogicBits{1235, "Logic Bit", 0, 0, {}};
// These rows all hold -1, so TestEditor's own Set/Clear field decides the comparison.
constexpr BitList kTestEventList{1242, "Event", 0, 0, kTestEvents};
constexpr BitList kWaitInputs{143, "Input", 2, 1, {}};
// Uses the 16 bits of a mask but counts from 1, so bit 0 is "User Bit 1" and bit 15 is "User Bit
// 16".
constexpr BitList kWaitUserBits{818, "User Bit", 0, 1, {}};
// These rows carry the comparison, so WaitBitEditor adds no Set/Clear field for this list.
constexpr BitList kWaitEventList{819, "Event", 0, 0, kWaitEvents};

// The one field of a start or a jump: its target's place among the candidates. A single
// candidate is the only sensible choice: listing it takes it as a user's choice would be.
template <class Target>
ActionEditor::Field TargetField(ActionEditor& editor, int id, std::function<std::vector<Target*>()> candidates,
                                QString (*text)(const Target&), std::function<Target*()> target,
                                std::function<void(Target*)> setTarget)
{
    // The candidates are worked out afresh on each read, take and list, so steps added or removed
    // in the meantime are seen. The lambdas keep a reference to the editor that holds the field,
    // so a field must not be moved to another editor.
    return {.id = id,
            .read = [candidates, target](int& value) { return PlaceOf(candidates(), target(), value); },
            .take =
                [candidates, setTarget](int value) {
                    // A place outside the list yields null, and that null is stored before the
                    // choice is refused. An old target does not survive a bad choice.
                    Target* chosen = CandidateAt(candidates(), value);
                    setTarget(chosen);
                    return chosen != nullptr;
                },
            .list =
                [&editor, id, candidates, text](EnumEntries& entries) {
                    const auto list = candidates();
                    ListCandidates(list, text, entries);
                    int present = 0;
                    // The read fails for a null target and also for one that is no longer a
                    // candidate, so with a single candidate a stale target is replaced as well. A
                    // target that is still in the list is left alone.
                    if (list.size() == 1 && !editor.getEnumParam(id, present))
                        editor.setEnumParam(id, 0);
                    return true;
                }};
}

}  // namespace

// --- ActionSource

void ActionSource::addSubscriber(IActionSubscriber* subscriber)
{
    // Null and repeated subscribers are ignored, so a subscriber hears each change once however
    // often it was added.
    if (subscriber == nullptr || std::find(subscribers_.begin(), subscribers_.end(), subscriber) != subscribers_.end())
        return;
    subscribers_.push_back(subscriber);
    // A new subscriber hears the current action at once, which may be null, and need not wait for
    // the next change to know the state.
    subscriber->onActionChanged(current_);
}

// Removing a subscriber that was never added does nothing.
void ActionSource::removeSubscriber(IActionSubscriber* subscriber)
{
    subscribers_.erase(std::remove(subscribers_.begin(), subscribers_.end(), subscriber), subscribers_.end());
}

void ActionSource::publish(Action* action)
{
    // Stored before the calls, so a subscriber added by one of them is told the new action and not
    // the previous one.
    current_ = action;
    // A subscriber may remove itself while it hears the change.
    const auto subscribers = subscribers_;
    // Looping over subscribers_ itself would leave the iterators invalid once a callback adds or
    // removes an entry.
    for (auto* subscriber : subscribers)
        subscriber->onActionChanged(action);
}

// Tells subscribers with a null action that the source has ended, then leaves the list empty. A
// second call finds no one to tell, unless someone subscribed in between.
void ActionSource::endSource()
{
    // Cleared before the calls, so a subscriber that adds itself again while hearing the end gets
    // null and not the old action.
    current_ = nullptr;
    const auto subscribers = std::move(subscribers_);
    // A moved-from list is valid, but its contents are unspecified. The clear makes it certainly
    // empty, so a callback that removes itself finds nothing to erase.
    subscribers_.clear();
    for (auto* subscriber : subscribers)
        subscriber->onActionChanged(nullptr);
}

// --- ActionEditor

ActionEditor::ActionEditor(Action& action, mfcext::mvc::IFormSession* session, int paneTemplateId)
    : action_(action), session_(session), paneTemplateId_(paneTemplateId)
{
    setCurrent(&action);
    // The comment is the field shared by the editors of all kinds. For a kind without an editor of
    // its own it is the only one.
    AddField({.id = kComment,
              .type = Field::Type::Text,
              .readText =
                  [this](QString& text) {
                      text = QString::fromStdString(action_.Comment());
                      return true;
                  },
              .takeText =
                  [this](const QString& text) {
                      // The text is trimmed first, and the limit is then checked on the UTF-8
                      // bytes, the form in which it is stored. An umlaut takes two bytes, so text
                      // outside ASCII reaches the limit with fewer characters. A refused text
                      // leaves the old comment in place.
                      const QByteArray bytes = text.trimmed().toUtf8();
                      if (bytes.size() > kCommentBytes) {
                          setMessage(QStringLiteral("Comment cannot exceed 150 characters."));
                          return false;
                      }
                      action_.SetComment(bytes.toStdString());
                      return true;
                  }});
}

// This runs after the derived editor's part has been destroyed, so a subscriber hearing the null
// action must not call back into the derived editor.
ActionEditor::~ActionEditor()
{
    endSource();
}

// Supplies what the target lists need: cache and page for OtherSequences, the sequence for
// LabelSteps. None is owned here. Without them those lists are empty and no start or jump target
// can be chosen.
void ActionEditor::setContext(MotionCache* cache, int page, SequenceStep* sequence)
{
    cache_ = cache;
    page_ = page;
    sequence_ = sequence;
}

// The first field with the id wins, so a derived editor must not reuse kComment or an id of a base
// editor. The pointer refers to an element of fields_, so don't keep it while fields are being
// added.
const ActionEditor::Field* ActionEditor::FieldOf(int id) const
{
    const auto found =
        std::find_if(fields_.begin(), fields_.end(), [id](const Field& field) { return field.id == id; });
    return found != fields_.end() ? &*found : nullptr;
}

// Also requires the type, so the getters and accepters never call a lambda the field lacks: a text
// field has readText and takeText, not read and take. An id of the wrong type counts as not found.
const ActionEditor::Field* ActionEditor::FieldOf(int id, Field::Type type) const
{
    const Field* field = FieldOf(id);
    return field != nullptr && field->type == type ? field : nullptr;
}

bool ActionEditor::requiresParameter(int id)
{
    const Field* field = FieldOf(id);
    if (field == nullptr)
        return JOVDataEditor::requiresParameter(id);
    // A field without a condition is required. With one, the answer follows the action's present
    // state: the timeout duration, for example, is required only while the limiter is on.
    return !field->required || field->required();
}

bool ActionEditor::getEnumParam(int id, int& value)
{
    const Field* field = FieldOf(id, Field::Type::Choice);
    return field != nullptr ? field->read(value) : JOVDataEditor::getEnumParam(id, value);
}

bool ActionEditor::getIntParam(int id, int& value)
{
    const Field* field = FieldOf(id, Field::Type::Integer);
    return field != nullptr ? field->read(value) : JOVDataEditor::getIntParam(id, value);
}

bool ActionEditor::getStringParam(int id, QString& text)
{
    const Field* field = FieldOf(id, Field::Type::Text);
    return field != nullptr ? field->readText(text) : JOVDataEditor::getStringParam(id, text);
}

// Returns the field's own verdict. The lambda has written to the action by the time this returns,
// and some write even on refusal, as a target field does when it stores null.
bool ActionEditor::acceptEnumParam(int id, int value)
{
    const Field* field = FieldOf(id, Field::Type::Choice);
    return field != nullptr ? field->take(value) : JOVDataEditor::acceptEnumParam(id, value);
}

bool ActionEditor::acceptIntParam(int id, int value)
{
    const Field* field = FieldOf(id, Field::Type::Integer);
    return field != nullptr ? field->take(value) : JOVDataEditor::acceptIntParam(id, value);
}

bool ActionEditor::acceptStringParam(int id, const QString& text)
{
    const Field* field = FieldOf(id, Field::Type::Text);
    return field != nullptr ? field->takeText(text) : JOVDataEditor::acceptStringParam(id, text);
}

// Unlike the getters this does not fall back to the base class. A field without a list, such as
// kUseTimeout, gives false and no entries.
bool ActionEditor::getEnumEntries(int id, EnumEntries& entries)
{
    entries.clear();
    const Field* field = FieldOf(id, Field::Type::Choice);
    return field != nullptr && field->list && field->list(entries);
}

void ActionEditor::commitChange()
{
    // The cache of the session's drive takes precedence over the one from setContext, which serves
    // when there is no session or no drive.
    MotionCache* cache = cache_;
    if (session_ != nullptr && session_->GetDriveController() != nullptr)
        cache = &MotionCache::ForDrive(session_->GetDriveController());
    if (cache != nullptr)
        cache->SetModified(true);
    // Published after the modified mark is set, so a subscriber that looks at the cache already
    // sees the change. It is published even when there is no cache to mark.
    publish(&action_);
}

// Uses the description set by the editor, or else the name of the action's kind. A kind without a
// name gives an empty text, still with the result true.
bool ActionEditor::describeAction(QString& text)
{
    if (describe_) {
        text = describe_();
        return true;
    }
    const int kind = static_cast<int>(action_.KindCode());
    GetStepKindName(Step::CategoryOf(kind), kind, text);
    return true;
}

// Builds the field that picks one bit of a mask, either from a numbered list or from a list of
// events. The lambdas keep a reference to bits, so the list must outlive the editor; the lists
// defined above have static storage. The comparison functions matter only for event lists and may
// be left out, as CtrlBitEditor and TestEditor do.
ActionEditor::Field ActionEditor::BitField(int id, const BitList& bits, std::function<std::uint16_t()> mask,
                                           std::function<void(std::uint16_t)> setMask, std::function<int()> comparison,
                                           std::function<void(int)> setComparison) const
{
    if (bits.events.empty())
        return {.id = id,
                .read = [mask](int& value) { return LowestBit(mask(), value); },
                .take =
                    [setMask](int value) {
                        setMask(MaskOf(value));
                        return true;
                    },
                .list =
                    [this, &bits](EnumEntries& entries) {
                        // Counted when the list is asked for, not when the editor is built. With
                        // no drive the count is 0, and an input or output list comes out empty,
                        // while the mask lists still offer their 16 bits.
                        const int count = bits.signalKind != 0 ? SignalCount(bits.signalKind) : kMaskBits;
                        for (int n = 0; n < count; ++n)
                            entries.push_back(
                                {n, QStringLiteral("%1 %2").arg(QLatin1String(bits.name)).arg(n + bits.firstNumber)});
                        return true;
                    }};
    // An event's row: the event of the mask's lowest bit, and the comparison where the rows hold one.
    return {.id = id,
            .read =
                [&bits, mask, comparison](int& value) {
                    // Two steps lead from mask to row: lowest bit to event number, then event
                    // number to row. An empty mask, or a bit that stands for no event, means
                    // nothing is chosen yet.
                    int bit = 0;
                    int event = 0;
                    if (!LowestBit(mask(), bit) || !action::EventNumberOfBit(static_cast<unsigned>(bit), event))
                        return false;
                    const int compared = comparison ? comparison() : -1;
                    // A row with -1 matches on the event alone; others must match the comparison
                    // too. For event 80 with comparison 1 the first row fails (0 is not 1) and row
                    // 1, "Bridge Inactive", matches. Event 96 with comparison 1 matches no row, so
                    // nothing is shown as chosen.
                    for (std::size_t row = 0; row < bits.events.size(); ++row)
                        if (bits.events[row].event == event &&
                            (bits.events[row].comparison < 0 || bits.events[row].comparison == compared)) {
                            value = static_cast<int>(row);
                            return true;
                        }
                    return false;
                },
            .take =
                [&bits, setMask, setComparison](int value) {
                    unsigned bit = 0;
                    if (value < 0 || value >= static_cast<int>(bits.events.size()))
                        return true;
                    const EventRow& row = bits.events[static_cast<std::size_t>(value)];
                    if (!action::EventBitOfNumber(row.event, bit))
                        return true;
                    // The event is stored as its bit, not its number, because the action holds a
                    // 16-bit mask and numbers such as 80 or 96 would not fit as positions.
                    setMask(MaskOf(static_cast<int>(bit)));
                    // A row with -1 leaves the comparison as it is, for the Set/Clear field to
                    // decide.
                    if (row.comparison >= 0 && setComparison)
                        setComparison(row.comparison);
                    return true;
                },
            .list =
                [&bits](EnumEntries& entries) {
                    for (std::size_t row = 0; row < bits.events.size(); ++row) {
                        const EventRow& event = bits.events[row];
                        entries.push_back({static_cast<int>(row), event.text != nullptr
                                                                      ? QString::fromLatin1(event.text)
                                                                      : EventName(event.event)});
                    }
                    return true;
                }};
}

// Maps a two-way choice to the list values 1 for set and 0 for clear. When taking a value,
// anything but 1 counts as clear. The set function may refuse, and its result becomes the field's.
ActionEditor::Field ActionEditor::SetClearField(int id, std::function<bool()> isSet, std::function<bool(bool)> set)
{
    return {.id = id,
            .read =
                [isSet](int& value) {
                    value = isSet() ? 1 : 0;
                    return true;
                },
            .take = [set](int value) { return set(value == 1); },
            .list =
                [](EnumEntries& entries) {
                    AddSetClear(entries);
                    return true;
                }};
}

ActionEditor::Field ActionEditor::MillisecondsField(int id, int highest, const char* refusal,
                                                    std::function<double()> seconds,
                                                    std::function<void(double)> setSeconds,
                                                    std::function<bool()> required)
{
    return {.id = id,
            .type = Field::Type::Integer,
            .read =
                [seconds](int& value) {
                    // Adding 0.5 rounds to the nearest millisecond for the non-negative times used
                    // here. A plain cast cuts off, so a product just under 250 would be shown as
                    // 249.
                    value = static_cast<int>(seconds() * 1000.0 + 0.5);
                    return true;
                },
            .take =
                [this, highest, refusal, setSeconds](int value) {
                    // Zero is refused, so a step still holding 0.0 reads as 0 but can't be
                    // confirmed with that value. The bound itself is allowed: with highest at
                    // 65535, 65535 passes and 65536 is refused with the given text.
                    if (value <= 0 || value > highest) {
                        setMessage(QString::fromLatin1(refusal));
                        return false;
                    }
                    setSeconds(value / 1000.0);
                    return true;
                },
            .required = std::move(required)};
}

// Adds the pair "what to do" and "where to go". The action codes are 0 Error, 1 End, 2 Start
// Sequence, 3 Jump to and 4 Continue, and only 2 and 3 have a target. An empty required makes the
// first field always required.
void ActionEditor::AddThenFields(action::Test& test, int thenId, int targetId, bool withError, bool withContinue,
                                 const std::function<bool()>& required)
{
    AddField({.id = thenId,
              .read =
                  [&test](int& value) {
                      value = test.OutcomeAction();
                      return true;
                  },
              .take =
                  [this, &test](int value) {
                      test.SetOutcomeAction(value);
                      // A new action invalidates the old target, so the first candidate is taken
                      // in its place. The result is dropped because the action itself is valid
                      // even when it has no target.
                      AcceptThenTarget(test, 0);
                      return true;
                  },
              .list =
                  [this, withError, withContinue](EnumEntries& entries) {
                      ThenEntries(entries, withError, withContinue);
                      return true;
                  },
              .required = required});
    AddField({.id = targetId,
              .read = [this, &test](int& value) { return ThenTargetPosition(test, value); },
              .take = [this, &test](int value) { return AcceptThenTarget(test, value); },
              .list = [this, &test](EnumEntries& entries) { return ThenTargetEntries(test, entries); },
              .required =
                  [&test, required] {
                      // The target is required only when the pair as a whole is, and the chosen
                      // action leads to a sequence or a label.
                      return (!required || required()) && (test.OutcomeAction() == 2 || test.OutcomeAction() == 3);
                  }});
}

// The number of digital signals the drive has of this kind, or 0 without a session, drive or
// model.
int ActionEditor::SignalCount(int kind) const
{
    if (session_ == nullptr || session_->GetDriveController() == nullptr)
        return 0;
    // The control board's group holds the counts.
    if (auto* transfers = session_->GetTransferSet())
        transfers->EnsureTransfer(motion::drive::transfer::kControlBoardGroup);
    const auto model = session_->GetDriveModel0();
    return model != nullptr ? model->GetDigital().GetSignalSet().GetSignalCount(kind) : 0;
}

// The non-empty sequences of the page except the edited one, in number order. A place here is not
// a sequence number: when sequence 0 is edited and only 1 and 4 also hold items, place 0 is
// sequence 1 and place 1 is sequence 4.
std::vector<SequenceStep*> ActionEditor::OtherSequences() const
{
    std::vector<SequenceStep*> list;
    if (cache_ == nullptr || cache_->GetSequence(static_cast<unsigned>(page_)) == nullptr)
        return list;
    for (int n = 0; n < kPageSequences; ++n) {
        SequenceStep* sequence = cache_->GetStep(static_cast<unsigned>(page_), static_cast<unsigned>(n));
        if (sequence != nullptr && sequence != sequence_ && !sequence->Items().empty())
            list.push_back(sequence);
    }
    return list;
}

// The steps of the edited sequence that hold a valid label, in sequence order. A jump points to
// the step and not to its text, so renaming the label keeps the jump. Once the label is invalid,
// the step is no longer a candidate.
std::vector<Step*> ActionEditor::LabelSteps() const
{
    std::vector<Step*> list;
    if (sequence_ == nullptr)
        return list;
    for (const auto& item : sequence_->Items()) {
        const auto* holder = dynamic_cast<const ActionStep*>(item.get());
        const auto* label = holder != nullptr ? dynamic_cast<const action::StepLabel*>(holder->GetAction()) : nullptr;
        if (label != nullptr && label->IsValid())
            list.push_back(item.get());
    }
    return list;
}

QString ActionEditor::SequenceEntryText(const SequenceStep& sequence)
{
    return GetSequenceDisplayName(sequence);
}

QString ActionEditor::LabelText(const Step& step)
{
    const auto* holder = dynamic_cast<const ActionStep*>(&step);
    const auto* label = holder != nullptr ? dynamic_cast<const action::StepLabel*>(holder->GetAction()) : nullptr;
    return label != nullptr ? QString::fromStdString(label->Label()) : QString();
}

// False tells the caller that the chosen action has no target. For a start or a jump it is true
// even if the list is empty.
bool ActionEditor::ThenTargetEntries(const action::Test& test, EnumEntries& entries) const
{
    entries.clear();
    if (test.OutcomeAction() == 2)
        ListCandidates(OtherSequences(), &SequenceEntryText, entries);
    else if (test.OutcomeAction() == 3)
        ListCandidates(LabelSteps(), &LabelText, entries);
    return test.OutcomeAction() == 2 || test.OutcomeAction() == 3;
}

bool ActionEditor::ThenTargetPosition(const action::Test& test, int& position) const
{
    // Set first because PlaceOf leaves the position alone when it fails, so a missing target gives
    // 0 with the result false.
    position = 0;
    if (test.OutcomeAction() == 2)
        return PlaceOf<SequenceStep>(OtherSequences(), test.OutcomeStep(), position);
    if (test.OutcomeAction() == 3)
        return PlaceOf<Step>(LabelSteps(), test.OutcomeItem(), position);
    return false;
}

// Both targets are cleared before one is set, so a test never keeps a sequence and a label step
// together. Without a candidate at the place, both stay null and the choice is refused. Actions
// without a target accept only position 0.
bool ActionEditor::AcceptThenTarget(action::Test& test, int position)
{
    test.SetOutcomeStep(nullptr);
    test.SetOutcomeItem(nullptr);
    if (test.OutcomeAction() == 2)
        test.SetOutcomeStep(CandidateAt(OtherSequences(), position));
    else if (test.OutcomeAction() == 3)
        test.SetOutcomeItem(CandidateAt(LabelSteps(), position));
    else
        return position == 0;
    return test.OutcomeStep() != nullptr || test.OutcomeItem() != nullptr;
}

// A start or a jump is offered only when there is somewhere to go, so with no other filled
// sequence on the page "Start Sequence" is left out. The codes are fixed and not row numbers, so
// leaving out a row does not shift the others.
void ActionEditor::ThenEntries(EnumEntries& entries, bool withError, bool withContinue) const
{
    entries.clear();
    if (withError)
        entries.push_back({0, QStringLiteral("Error")});
    entries.push_back({1, QStringLiteral("End")});
    if (!OtherSequences().empty())
        entries.push_back({2, QStringLiteral("Start Sequence")});
    if (!LabelSteps().empty())
        entries.push_back({3, QStringLiteral("Jump to")});
    if (withContinue)
        entries.push_back({4, QStringLiteral("Continue")});
}

// Gives the text of the field's current choice, so that descriptions use the same words as the
// lists.
QString ActionEditor::EnumText(int id)
{
    QString text;
    getEnumText(id, text);
    return text;
}

// --- CtrlBitEditor

CtrlBitEditor::CtrlBitEditor(action::BitSetUnary& action, mfcext::mvc::IFormSession* session, const BitList& bits)
    : ActionEditor(action, session, bits.paneTemplateId), unary_(action)
{
    // A new action has no operation yet. It gets one with code 1, set, because the field below
    // changes an existing operation and refuses when there is none. Building the editor therefore
    // already changes the action.
    if (unary_.Operation() == nullptr)
        unary_.SetOperation(std::make_unique<action::BitSetModify>(1, 0));
    AddField(BitField(
        kBit, bits, [this] { return unary_.Bits(); }, [this](std::uint16_t mask) { unary_.SetBits(mask); }));
    // An operation other than 1 reads as "Clear", including codes that are neither set nor clear.
    // HoldsOtherOperation tells those apart.
    AddField(SetClearField(
        kSetClear, [this] { return unary_.Operation() != nullptr && unary_.Operation()->Operation() == 1; },
        [this](bool set) {
            auto* modify = unary_.Operation();
            if (modify == nullptr)
                return false;
            const int wanted = set ? 1 : 2;
            if (modify->Operation() != wanted) {
                modify->SetOperation(wanted);
                // Bit 0 of the flags follows the operation, on for clear and off for set, while
                // the other bits are kept: flags 4 become 5 on clear and 4 again on set. An
                // operation that already matches keeps its flags untouched.
                modify->SetFlags(wanted == 2 ? (modify->Flags() | 1) : (modify->Flags() & ~1));
            }
            return true;
        }));
    // A valid action reads like "Set Output 1". Until then the group and the name of the set stand
    // in, as in "Setup Output".
    SetDescription([this, &bits] {
        if (unary_.IsValid())
            return EnumText(kSetClear) + QLatin1Char(' ') + EnumText(kBit);
        QString group;
        GetStepGroupName(2, group);
        return group + QLatin1Char(' ') + QLatin1String(bits.name);
    });
}

// True when the operation is neither set (1) nor clear (2). A missing operation counts as 0 and
// gives true as well.
bool CtrlBitEditor::HoldsOtherOperation() const
{
    const int operation = unary_.Operation() != nullptr ? unary_.Operation()->Operation() : 0;
    return operation != 1 && operation != 2;
}

// --- TestEditor

TestEditor::TestEditor(action::BitSetTest& action, mfcext::mvc::IFormSession* session, const BitList& bits)
    : ActionEditor(action, session, bits.paneTemplateId)
{
    // Code 0 means the bit is set and 1 that it is clear. The Set/Clear field below changes this
    // comparison in place, so it has to exist before a choice is made.
    if (action.Comparison() == nullptr)
        action.SetComparison(std::make_unique<action::BitSetCompare>(0));
    // A test offers "Error" but not "Continue", the reverse of a wait's timeout action, and its
    // action is always required.
    AddThenFields(action, kThen, kTarget, true, false, {});
    AddField(BitField(
        kBit, bits, [&action] { return action.Bits(); }, [&action](std::uint16_t mask) { action.SetBits(mask); }));
    AddField(SetClearField(
        kSetClear, [&action] { return action.Comparison() != nullptr && action.Comparison()->Code() == 0; },
        [&action](bool set) {
            const int code = set ? 0 : 1;
            if (action.Comparison() != nullptr && action.Comparison()->Code() != code)
                action.Comparison()->SetCode(code);
            return true;
        }));
    SetDescription([this, &action, &bits] {
        QString kind;
        GetStepKindName(1, 15, kind);
        if (action.IsValid())
            return kind + QLatin1Char(' ') + EnumText(kBit) + QLatin1Char(' ') + EnumText(kSetClear);
        return kind + QLatin1Char(' ') + QLatin1String(bits.name);
    });
}

// --- WaitLimiterEditor

WaitLimiterEditor::WaitLimiterEditor(action::WaitLimiter& action, mfcext::mvc::IFormSession* session,
                                     int paneTemplateId)
    : ActionEditor(action, session, paneTemplateId)
{
    // The condition shared by the duration and the timeout action: with the limiter off, none of
    // the timeout fields needs a value.
    const auto limiterOn = [&action] { return action.LimiterOn(); };
    AddField({.id = kUseTimeout,
              .read =
                  [&action](int& value) {
                      value = action.LimiterOn() ? 1 : 0;
                      return true;
                  },
              .take =
                  [&action](int value) {
                      action.SetLimiterOn(value != 0);
                      // Switching the limiter either way resets the duration to 0, so the switch
                      // has to be set before the duration. In the other order the value entered is
                      // lost.
                      action.SetTimeout(0.0);
                      return true;
                  }});
    AddField(MillisecondsField(
        kDuration, kMaxTimeoutMs, "Valid range is 0 < Timeout < 65536 msec", [&action] { return action.Timeout(); },
        [&action](double seconds) {
            action.SetTimeout(seconds);
            // Entering a duration also turns the limiter on, so a stored timeout is never left
            // without effect.
            action.SetLimiterOn(true);
        },
        limiterOn));
    AddThenFields(action, kTimeoutAction, kTimeoutTarget, false, true, limiterOn);
}

// --- WaitBitEditor

WaitBitEditor::WaitBitEditor(action::BitSetWait& action, mfcext::mvc::IFormSession* session, const BitList& bits)
    : WaitLimiterEditor(action, session, bits.paneTemplateId)
{
    // A wait without a condition starts with comparison 0, set.
    if (action.Condition() == nullptr)
        action.SetCondition(std::make_unique<action::BitSetCompare>(0));
    // The comparison functions are handed over for every list, but BitField uses them only for
    // event lists. Choosing "Bridge Inactive" there stores the event's bit and comparison 1 in one
    // go.
    AddField(BitField(
        kBit, bits, [&action] { return action.Bits(); }, [&action](std::uint16_t mask) { action.SetBits(mask); },
        [&action] { return WaitComparison(action); }, [&action](int code) { SetWaitComparison(action, code); }));
    // For the event list the row already decides the comparison. A second field writing the same
    // comparison could contradict the chosen row.
    const bool setClear = !bits.RowsHoldComparison();
    if (setClear)
        AddField(SetClearField(
            kSetClear, [&action] { return WaitComparison(action) == 0; },
            [&action](bool set) {
                SetWaitComparison(action, set ? 0 : 1);
                return true;
            }));
    // Gives, for example, "Wait For Input 1 Set", or "Wait For Bridge Inactive" where the row
    // holds the comparison. An incomplete wait names only the set, as in "Wait For Input".
    SetDescription([this, &action, &bits, setClear] {
        QString kind;
        GetStepKindName(1, 11, kind);
        if (!action.IsValid())
            return kind + QLatin1Char(' ') + QLatin1String(bits.name);
        if (setClear)
            return kind + QLatin1Char(' ') + EnumText(kBit) + QLatin1Char(' ') + EnumText(kSetClear);
        return kind + QLatin1Char(' ') + EnumText(kBit);
    });
}

// --- WaitValueEditor

WaitValueEditor::WaitValueEditor(action::RegisterWait& action, mfcext::mvc::IFormSession* session)
    : WaitLimiterEditor(action, session, 1208), registerWait_(action)
{
    // Code 6 is none of the codes in kComparisons, so a new wait matches no row of the comparison
    // list until one is chosen.
    if (registerWait_.Comparison() == nullptr)
        registerWait_.SetComparison(std::make_unique<action::DataCompare>(6));
    AddField(
        {.id = kValue,
         .read =
             [&action](int& value) {
                 value = action.Selector();
                 return true;
             },
         .take =
             [&action](int value) {
                 action.SetSelector(value);
                 return true;
             },
         .list =
             [](EnumEntries& entries) {
                 // Pairs of selector value and signal id. SignalId maps the same selectors to the
                 // same signals, so a new entry has to be added in both places.
                 for (const auto& [value, signal] : {std::pair{1, 9}, std::pair{2, 5}}) {
                     const auto* record = SignalCategories::Instance().findSignal(signal);
                     entries.push_back({value, record != nullptr ? QString::fromStdString(record->name) : QString()});
                 }
                 return true;
             }});
    AddField({.id = kComparison,
              .read =
                  [&action](int& value) {
                      value = action.Comparison() != nullptr ? action.Comparison()->Code() : 6;
                      return true;
                  },
              .take =
                  [&action](int value) {
                      if (action.Comparison() != nullptr)
                          action.Comparison()->SetCode(value);
                      return true;
                  },
              .list =
                  [](EnumEntries& entries) {
                      for (const auto& comparison : kComparisons)
                          entries.push_back({comparison.code, QString::fromLatin1(comparison.text)});
                      return true;
                  }});
    SetDescription([this, &action] {
        QString kind;
        GetStepKindName(1, 11, kind);
        QString value;
        GetStepKindName(1, 13, value);
        return kind + QLatin1Char(' ') + (action.IsValid() ? EnumText(kValue) : value);
    });
}

// Maps the stored selector to the signal it compares, or 0 when none is chosen. Units and
// conversion depend on this id.
int WaitValueEditor::SignalId() const
{
    switch (registerWait_.Selector()) {
        case 1: return 9;  // "Position Measured"
        case 2: return 5;  // "Position Target"
        default: return 0;
    }
}

bool WaitValueEditor::IsPosition() const
{
    const int id = SignalId();
    if (id == 0)
        return false;
    const auto* signal = SignalCategories::Instance().findSignal(id);
    // A chosen signal that the categories don't know is treated as a position. Only with no
    // selection, or a known signal of another quantity, is the value left unconverted.
    return signal == nullptr || signal->quantityKind == SignalCategories::Position;
}

// Base units per count of the position feedback. Dividing a stored value by it gives counts, and
// multiplying counts by it gives the stored value.
double WaitValueEditor::SourceScale() const
{
    return BaseUnitsPerCount(const_cast<WaitValueEditor*>(this)->GetSession(), kPositionFeedbackSource);
}

// The compare value is in the drive's base units; the user-units translation converts counts (it
// applies the feedback's calibration itself), so a value passes through counts.
double WaitValueEditor::toDisplayUnits(int /*id*/, double value)
{
    if (!IsPosition())
        return value;
    const auto translation = TranslationOf(GetSession());
    // With 0.5 base units per count, a stored 10 becomes 20 counts, which the translation turns
    // into user units. With no translation the base value is shown as it is.
    return translation != nullptr ? translation->positionToUser(value / SourceScale()) : value;
}

// The inverse of toDisplayUnits: user units to counts, then counts times the scale to base units.
double WaitValueEditor::fromDisplayUnits(int /*id*/, double value)
{
    if (!IsPosition())
        return value;
    const auto translation = TranslationOf(GetSession());
    return translation != nullptr ? translation->positionFromUser(value) * SourceScale() : value;
}

// The text follows the choices in toDisplayUnits: user units where a translation applies to a
// position, otherwise the signal's own unit. With no signal chosen or known, it is the neutral
// "Unit".
bool WaitValueEditor::getUnits(int id, QString& text)
{
    if (id != kCompareValue)
        return false;
    if (SignalId() == 0) {
        text = QStringLiteral("Unit");
        return true;
    }
    if (const auto translation = TranslationOf(GetSession()); translation != nullptr && IsPosition()) {
        text = QString::fromStdString(translation->getPositionUnits());
        return true;
    }
    const auto* signal = SignalCategories::Instance().findSignal(SignalId());
    text = signal != nullptr ? QString::fromStdString(signal->unit) : QStringLiteral("Unit");
    return true;
}

bool WaitValueEditor::getDoubleParam(int id, double& value)
{
    if (id != kCompareValue)
        return false;
    if (!IsPosition()) {
        value = registerWait_.Value();
        return true;
    }
    const auto& format = motion::drive::config::FixedPointFormat::Get(true, 32, 0);
    // The stored value, the size of a count and the display size of one base unit go in together,
    // so the rounding can take the count's resolution into account. Converting 1.0 yields a usable
    // factor only while the user conversion is a pure scaling without an offset.
    value = format.RoundForDisplay(registerWait_.Value(), SourceScale(), toDisplayUnits(id, 1.0));
    return true;
}

bool WaitValueEditor::acceptDoubleParam(int id, double value)
{
    if (id != kCompareValue)
        return false;
    if (!IsPosition()) {
        registerWait_.SetValue(value);
        return true;
    }
    // The same format as in getDoubleParam. The two must agree, or a value would be shown on a
    // different grid from the one it was stored on.
    const auto& format = motion::drive::config::FixedPointFormat::Get(true, 32, 0);
    const double s = SourceScale();
    // d is the display size of one count, so value / d is in counts. With s at 0.5 and one base
    // unit shown as 4, d is 2: an entry of 7 is 3.5 counts, which is quantized and multiplied by
    // 0.5 to give the stored base value.
    const double d = toDisplayUnits(id, 1.0) * s;
    const double raw = value / d;
    // Both limits are excluded, and a NaN or infinite count fails the test too. The check comes
    // before quantizing, so a refused entry leaves the stored value unchanged.
    if (raw > format.GetMinimum() && raw < format.GetMaximum()) {
        registerWait_.SetValue(s * format.Quantize(raw));
        return true;
    }
    QString units;
    getUnits(id, units);
    // The limits are counts, so they are multiplied by d to appear in the units the user typed.
    setMessage(QString::asprintf("Value must be between %f and %f %s.", format.GetMinimum() * d,
                                 format.GetMaximum() * d, units.toUtf8().constData()));
    return false;
}

// --- WaitTimeEditor

WaitTimeEditor::WaitTimeEditor(action::WaitTime& action, mfcext::mvc::IFormSession* session)
    : ActionEditor(action, session, 141)
{
    action.SetOutcomeAction(4);  // a time wait always goes on
    AddField(MillisecondsField(
        kTime, kMaxWaitTimeMs, "Valid range is 0 < Wait Time < 16,777,216 msec", [&action] { return action.Time(); },
        [&action](double seconds) { action.SetTime(seconds); }));
    SetDescription([this, &action] {
        QString kind;
        GetStepKindName(1, 11, kind);
        if (!action.IsValid())
            return kind + QStringLiteral(" Time");
        // Read through the field, so the description shows the same rounded milliseconds as the
        // editor.
        int ms = 0;
        getIntParam(kTime, ms);
        return QStringLiteral("%1 %2 msec").arg(kind).arg(ms);
    });
}

// --- TargetStepEditor

TargetStepEditor::TargetStepEditor(action::SeqStart& action, mfcext::mvc::IFormSession* session)
    : ActionEditor(action, session, 151)
{
    AddField(TargetField<SequenceStep>(
        *this, kTarget, [this] { return OtherSequences(); }, &SequenceEntryText,
        [&action] { return action.TargetStep(); },
        [this, &action](SequenceStep* sequence) {
            // The page is stored along with the step, as the candidates come from this editor's
            // page alone. A null choice clears the step and leaves the page as it was.
            if (sequence != nullptr)
                action.SetTargetSequence(Page());
            action.SetTargetStep(sequence);
        }));
    SetDescription([this, &action] {
        QString text;
        GetStepKindName(1, 6, text);
        if (action.IsValid())
            text += QLatin1Char(' ') + EnumText(kTarget);
        return text;
    });
}

TargetStepEditor::TargetStepEditor(action::StepJump& action, mfcext::mvc::IFormSession* session)
    : ActionEditor(action, session, 154)
{
    // Candidates are steps of the edited sequence, so a jump can't leave it. Starting another
    // sequence is the job of the constructor above.
    AddField(TargetField<Step>(
        *this, kTarget, [this] { return LabelSteps(); }, &LabelText, [&action] { return action.Target(); },
        [&action](Step* target) { action.SetTarget(target); }));
    SetDescription([this, &action] {
        QString text;
        GetStepKindName(1, 10, text);
        // A target that lost its label is no longer a place to jump to.
        int position = 0;
        // Reading the field looks the target up among the current labels, so a stale target shows
        // only the kind's name.
        if (action.IsValid() && getEnumParam(kTarget, position))
            text += QLatin1Char(' ') + EnumText(kTarget);
        return text;
    });
}

// --- StepLabelEditor

StepLabelEditor::StepLabelEditor(action::StepLabel& action, mfcext::mvc::IFormSession* session)
    : ActionEditor(action, session, 153)
{
    AddField({.id = kLabel,
              .type = Field::Type::Text,
              .readText =
                  [&action](QString& text) {
                      text = QString::fromStdString(action.Label());
                      return true;
                  },
              .takeText =
                  [this, &action](const QString& text) {
                      const QString trimmed = text.trimmed();
                      // Checked after trimming, so a label of spaces alone is refused like an
                      // empty one. The trimmed text is also what gets counted and stored.
                      if (trimmed.isEmpty()) {
                          setMessage(QStringLiteral("Please enter a label"));
                          return false;
                      }
                      if (CountCharacters(trimmed) > kLabelCharacters) {
                          setMessage(QStringLiteral("The label must not exceed 50 characters."));
                          return false;
                      }
                      action.SetLabel(trimmed.toStdString());
                      return true;
                  }});
    SetDescription([&action] {
        QString text;
        GetStepKindName(1, 9, text);
        if (action.IsValid())
            text = QString::fromStdString(action.Label()) + QLatin1Char(' ') + text;
        return text;
    });
}

// --- Factory and name tables

namespace {

// The editor of an action of the kind.
template <class Editor, class Kind>
std::unique_ptr<ActionEditor> Made(Action& action, mfcext::mvc::IFormSession* session)
{
    // The cast is unchecked: it relies on the caller having matched Kind to the action's kind
    // code.
    return std::make_unique<Editor>(static_cast<Kind&>(action), session);
}

// The editor of a step over the bit list; null without a list (a set no editor edits).
template <class Editor, class Kind>
std::unique_ptr<ActionEditor> MadeWith(Kind& action, mfcext::mvc::IFormSession* session, const BitList* bits)
{
    // The action itself is not looked at when there is no list, so an action no editor fits is
    // left unchanged.
    return bits != nullptr ? std::make_unique<Editor>(action, session, *bits) : nullptr;
}

// The lists of the bit sets the waits, the if/then steps and the set/clear steps offer editors for.
const BitList* WaitBits(const action::BitSetWait& wait)
{
    // The numbers match the order in GetBitSetName: 0 Input, 2 User Bit, 3 Event. Selector 1,
    // Output, has no list here, so a wait on it gets no editor.
    switch (wait.Selector()) {
        case 0: return &kWaitInputs;
        case 2: return &kWaitUserBits;
        case 3: return &kWaitEventList;
        default: return nullptr;
    }
}

// The primary selector decides first. Only when it is neither 0 nor 3 does the secondary one
// count, so a test with primary 0 is an input test whatever its secondary selector holds.
const BitList* TestBits(const action::BitSetTest& test)
{
    if (test.PrimarySelector() == 0)
        return &kTestInputs;
    if (test.PrimarySelector() == 3)
        return &kTestEventList;
    return test.SecondarySelector() == 1 ? &kTestLogicBits : nullptr;
}

const BitList* ControlBits(const action::BitSetUnary& unary)
{
    switch (unary.Target()) {
        case 0: return &kControlOutputs;
        case 1: return &kControlLogicBits;
        default: return nullptr;
    }
}

}  // namespace

// Callers must expect null: for a null action, for a move, and for a bit set without a list. The
// caller owns the returned editor, but not the action or the session behind it.
std::unique_ptr<ActionEditor> CreateActionEditor(Action* action, mfcext::mvc::IFormSession* session)
{
    if (action == nullptr)
        return nullptr;
    switch (action->KindCode()) {
        case Action::kSeqStart: return Made<TargetStepEditor, action::SeqStart>(*action, session);
        case Action::kStepLabel: return Made<StepLabelEditor, action::StepLabel>(*action, session);
        case Action::kStepJump: return Made<TargetStepEditor, action::StepJump>(*action, session);
        case Action::kBitSetWait: {
            auto& wait = static_cast<action::BitSetWait&>(*action);
            return MadeWith<WaitBitEditor>(wait, session, WaitBits(wait));
        }
        case Action::kRegisterWait: return Made<WaitValueEditor, action::RegisterWait>(*action, session);
        case Action::kWaitTime: return Made<WaitTimeEditor, action::WaitTime>(*action, session);
        case Action::kBitSetTest: {
            auto& test = static_cast<action::BitSetTest&>(*action);
            return MadeWith<TestEditor>(test, session, TestBits(test));
        }
        case Action::kBitSetUnary: {
            auto& unary = static_cast<action::BitSetUnary&>(*action);
            return MadeWith<CtrlBitEditor>(unary, session, ControlBits(unary));
        }
        case 2: return nullptr;  // a move is edited by the index edit dialog
        // Other kinds get the plain editor, which offers the comment and takes its description
        // from the kind's name.
        default: return std::make_unique<ActionEditor>(*action, session);
    }
}

bool GetStepGroupName(int group, QString& text)
{
    switch (group) {
        case 0: text = QStringLiteral("Motion"); return true;
        case 1: text = QStringLiteral("Sequence"); return true;
        case 2: text = QStringLiteral("Setup"); return true;
        default: text.clear(); return false;
    }
}

// The kind must belong to the group: 6 is "Start" in group 1, but group 0 with kind 6 gives false.
// The text is cleared first, so a failed lookup never leaves an old name behind.
bool GetStepKindName(int group, int kind, QString& text)
{
    text.clear();
    const char* name = nullptr;
    if (group == 0) {
        switch (kind) {
            case 1: name = "Home"; break;
            case 2: name = "Index"; break;
            default: break;
        }
    } else if (group == 1) {
        switch (kind) {
            case 6: name = "Start"; break;
            case 7: name = "End"; break;
            case 9: name = "Label"; break;
            case 10: name = "Jump To"; break;
            case 11: name = "Wait For"; break;
            case 12: name = "Bit"; break;
            case 13: name = "Value"; break;
            case 14: name = "Time"; break;
            case 15: name = "If/Then"; break;
            default: break;
        }
    } else if (group == 2) {
        // True with an empty text, so a caller that needs something to show has to check the text
        // as well as the result.
        if (kind == 23)
            return true;  // known, without a name
        if (kind == 27)
            name = "Parameter Set";
    }
    if (name == nullptr)
        return false;
    text = QString::fromLatin1(name);
    return true;
}

bool GetBitSetName(int bitSet, QString& text)
{
    static constexpr std::array<const char*, 4> kNames{"Input", "Output", "User Bit", "Event"};
    // The range check comes before the cast to an unsigned index, where -1 would turn into a huge
    // number.
    if (bitSet < 0 || bitSet >= static_cast<int>(kNames.size())) {
        text.clear();
        return false;
    }
    text = QString::fromLatin1(kNames[static_cast<std::size_t>(bitSet)]);
    return true;
}

bool GetControlTargetName(int target, QString& text)
{
    switch (target) {
        case 0: text = QStringLiteral("Output"); return true;
        case 1: text = QStringLiteral("Logic Bit"); return true;
        default: text.clear(); return false;
    }
}

int CountCharacters(const QString& text)
{
    // Counts Unicode code points. QString::size() counts UTF-16 units, so a character outside the
    // basic plane, such as most emoji, would use up two of a label's 50 characters.
    return static_cast<int>(text.toUcs4().size());
}

QString GetSequenceDisplayName(const SequenceStep& sequence)
{
    return QString::fromStdString(motion::drive::programs::SequenceDisplayName(sequence));
}

}  // namespace jov::setup::qor::indexing
