/*
 * Turns a move's kind number and record class into display names, a bound editor or a calculator.
 * Both factories check for a null move, then read MoveType(), then settle the exact type: by
 * dynamic_cast for editors, by GetKind() for index calculators. A move that matches nothing gives
 * a null pointer, so callers must test the result. The two name lookups work from the number alone
 * and need no move.
 */
#include "gui/motion/MoveKinds.h"

#include "gui/motion/MoveCalculators.h"
#include "gui/motion/MoveEditors.h"
#include "programs/Moves.h"

namespace jov::setup::qor::indexing {

namespace {

using motion::drive::programs::index::Index;

constexpr int kIndexEntries = 16;

// Each editor class hides its base's Bind with one for its own record type, and Bind is not
// virtual. The editor is therefore held as Editor until it is bound, and becomes a MoveEditor only
// on return.
template <class Editor, class Record>
std::unique_ptr<MoveEditor> BoundEditor(Record* record, mfcext::mvc::IFormSession& session)
{
    auto editor = std::make_unique<Editor>(session);
    editor->initialize();
    editor->Bind(record);
    return editor;
}

template <class Calculator>
std::unique_ptr<MoveCalculator> Holding(Move* move, mfcext::mvc::IFormSession* session)
{
    auto calculator = std::make_unique<Calculator>(session);
    calculator->SetMove(move);
    return calculator;
}

}  // namespace

bool GetMoveKindName(int kind, QString& text, int& count)
{
    // Cleared first so that only the index case has to set it: kJogMove gives "Jog", 0 and false,
    // kIndexMove gives "Index", 16 and true.
    count = 0;
    switch (kind) {
        case kHomeMove: text = QStringLiteral("Home"); break;
        case kIndexMove:
            text = QStringLiteral("Index");
            count = kIndexEntries;
            break;
        case kJogMove: text = QStringLiteral("Jog"); break;
        case kHaltMove: text = QStringLiteral("Halt"); break;
        default: text.clear(); break;
    }
    return kind == kIndexMove;
}

bool GetIndexTypeName(int type, QString& text)
{
    // The range check below must match these four entries: 3 gives "Registration", while -1 and 4
    // give empty text and false without touching the array.
    static const char* const names[] = {"Absolute", "Relative", "Rotary", "Registration"};
    text = type >= 0 && type < 4 ? QString::fromLatin1(names[type]) : QString();
    return !text.isEmpty();
}

std::unique_ptr<MoveEditor> CreateMoveEditor(Move* move, mfcext::mvc::IFormSession& session)
{
    namespace index = motion::drive::programs::index;
    if (move == nullptr)
        return nullptr;
    // The kind number alone does not prove the class. A record that says jog but is not a Jog gets
    // no editor, rather than one bound to the wrong type.
    if (move->MoveType() == kJogMove) {
        if (auto* jog = dynamic_cast<motion::drive::programs::Jog*>(move))
            return BoundEditor<JogEditor>(jog, session);
        return nullptr;
    }
    if (move->MoveType() != kIndexMove)
        return nullptr;
    if (auto* absolute = dynamic_cast<index::AbsoluteIndex*>(move))
        return BoundEditor<AbsoluteIndexEditor>(absolute, session);
    if (auto* relative = dynamic_cast<index::RelativeIndex*>(move))
        return BoundEditor<RelativeIndexEditor>(relative, session);
    if (auto* rotary = dynamic_cast<index::RotaryIndex*>(move))
        return BoundEditor<RotaryIndexEditor>(rotary, session);
    if (auto* registration = dynamic_cast<index::RegistrationIndex*>(move))
        return BoundEditor<RegistrationIndexEditor>(registration, session);
    return nullptr;
}

std::unique_ptr<MoveCalculator> CreateMoveCalculator(Move* move, mfcext::mvc::IFormSession* session)
{
    if (move == nullptr)
        return nullptr;
    if (move->MoveType() == kJogMove)
        return Holding<JogCalculator>(move, session);
    const auto* index = dynamic_cast<Index*>(move);
    if (move->MoveType() != kIndexMove || index == nullptr)
        return nullptr;
    switch (index->GetKind()) {
        case Index::kAbsolute: return Holding<AbsoluteIndexCalculator>(move, session);
        case Index::kRelative: return Holding<RelativeIndexCalculator>(move, session);
        case Index::kRegistration: return Holding<RegistrationIndexCalculator>(move, session);
        default: return nullptr;
    }
}

}  // namespace jov::setup::qor::indexing
