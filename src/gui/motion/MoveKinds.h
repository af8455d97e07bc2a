#pragma once

#include <QString>

#include <memory>

namespace jov::mfcext::mvc {
class IFormSession;
}
namespace jov::motion::drive::programs::index {
class Move;
}

namespace jov::setup::qor::indexing {

class MoveCalculator;
class MoveEditor;

// Move kinds of the motion programs.
enum MoveKind : int { kHomeMove = 0, kIndexMove = 1, kJogMove = 2, kHaltMove = 3 };

// The kind's name ("Home", "Index", "Jog", "Halt"; empty for others) and how many entries it has
// (16 indexes, none for the rest); true only for the index kind.
bool GetMoveKindName(int kind, QString& text, int& count);
// "Absolute", "Relative", "Rotary", "Registration"; false (empty text) for other types.
bool GetIndexTypeName(int type, QString& text);

// The editor of the move's kind and index type, bound to the move, initialised and unmodified;
// null for a move without one.
std::unique_ptr<MoveEditor> CreateMoveEditor(motion::drive::programs::index::Move* move,
                                             mfcext::mvc::IFormSession& session);
// The calculator of the move holding it; null for a move without one (a rotary index, a home).
std::unique_ptr<MoveCalculator> CreateMoveCalculator(motion::drive::programs::index::Move* move,
                                                     mfcext::mvc::IFormSession* session);

}  // namespace jov::setup::qor::indexing
