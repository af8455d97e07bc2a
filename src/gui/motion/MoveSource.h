#pragma once

#include <vector>

namespace jov::motion::drive::programs::index {
class Move;
}

namespace jov::setup::qor::indexing {

using Move = motion::drive::programs::index::Move;

class MoveSource;

// Hears the move a source now holds; the move is not the listener's and may be null (the motion
// programs were read again, or nothing is being edited).
class IMoveSubscriber {
public:
    virtual ~IMoveSubscriber() = default;
    virtual void OnMoveChanged(MoveSource* source, Move* move) = 0;
};

// Publishes the move a window edits to the windows that redraw it. User-interface thread only.
class MoveSource {
public:
    MoveSource() = default;
    virtual ~MoveSource();
    MoveSource(const MoveSource&) = delete;
    MoveSource& operator=(const MoveSource&) = delete;

    // Writes what the source still holds back where it belongs; readers of the motion cache call
    // it through CommitMoveSources before they read.
    virtual void Commit() {}
    // The listener face of an object that is both, so that it never hears itself.
    virtual IMoveSubscriber* GetOwnSubscriber() { return nullptr; }

    // Adds the listener (once) and tells it the current move at once.
    void Subscribe(IMoveSubscriber* listener);
    void Unsubscribe(IMoveSubscriber* listener);
    void Publish();
    void SetMove(Move* move);
    // Passes on a change that `source` made (an embedded pane of this one).
    void PublishFor(MoveSource* source, Move* move);

    Move* GetMove() const { return move_; }
    const std::vector<IMoveSubscriber*>& Subscribers() const { return subscribers_; }

private:
    Move* move_ = nullptr;
    std::vector<IMoveSubscriber*> subscribers_;
};

// The process's move sources and global listeners: every global listener hears every registered
// source. Registering what is registered, or removing what is absent, does nothing.
void RegisterMoveSource(MoveSource* source);
void UnregisterMoveSource(MoveSource* source);
void AddMoveListener(IMoveSubscriber* listener);
void RemoveMoveListener(IMoveSubscriber* listener);
// Commits every registered source in registry order: an index still being edited reaches the
// motion cache before anyone reads it.
void CommitMoveSources();
// Every global listener hears once that no move is current.
void PublishNoMove();
// Every global listener hears the source's current move once; the source is left unregistered.
void BroadcastMove(MoveSource* source);

// Hears that the inputs of a move calculation changed.
class ICalcSubscriber {
public:
    virtual ~ICalcSubscriber() = default;
    virtual void OnCalcChanged() = 0;
};

class CalcSource {
public:
    CalcSource() = default;
    // Tells its listeners once more, then forgets them.
    virtual ~CalcSource();
    CalcSource(const CalcSource&) = delete;
    CalcSource& operator=(const CalcSource&) = delete;

    // Adds the listener (once) and tells it at once.
    void Subscribe(ICalcSubscriber* listener);
    void Unsubscribe(ICalcSubscriber* listener);
    void Publish();

private:
    std::vector<ICalcSubscriber*> subscribers_;
};

}  // namespace jov::setup::qor::indexing
