/*
 * Links each registered move source with the global listeners, whichever of the two arrives first,
 * and passes moves from source to listener. Subscribing tells the listener at once, so joining the
 * registry is itself a notification, which the broadcast functions build on. Notifications run
 * over copies of the lists, since a callback may change the originals. The registry and the
 * subscriber lists hold plain pointers and own nothing. Calculation sources follow the same
 * pattern without a registry.
 */
#include "gui/motion/MoveSource.h"

#include <algorithm>

namespace jov::setup::qor::indexing {

namespace {

struct MoveRegistry {
    std::vector<MoveSource*> sources;
    std::vector<IMoveSubscriber*> listeners;
};

// Built on first use, so a source or listener set up during static initialisation still finds it
// ready.
MoveRegistry& TheMoveRegistry()
{
    static MoveRegistry registry;
    return registry;
}

template <class T>
bool Contains(const std::vector<T*>& list, const T* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

template <class T>
void EraseFirst(std::vector<T*>& list, const T* item)
{
    if (const auto found = std::find(list.begin(), list.end(), item); found != list.end())
        list.erase(found);
}

}  // namespace

MoveSource::~MoveSource()
{
    // A source that goes while registered would leave the listeners' invariant with a dangling entry.
    auto& sources = TheMoveRegistry().sources;
    std::erase(sources, this);
}

void MoveSource::Subscribe(IMoveSubscriber* listener)
{
    // The duplicate test also lets registration from either side ask for the same pair twice
    // without a second notification.
    if (listener == nullptr || listener == GetOwnSubscriber() || Contains(subscribers_, listener))
        return;
    subscribers_.push_back(listener);
    listener->OnMoveChanged(this, move_);
}

void MoveSource::Unsubscribe(IMoveSubscriber* listener)
{
    EraseFirst(subscribers_, listener);
}

void MoveSource::Publish()
{
    PublishFor(this, move_);
}

void MoveSource::SetMove(Move* move)
{
    move_ = move;
    Publish();
}

void MoveSource::PublishFor(MoveSource* source, Move* move)
{
    move_ = move;
    // A listener may unsubscribe itself (or another) while it is told: walk a copy.
    const std::vector<IMoveSubscriber*> listeners = subscribers_;
    // The second look at the live list skips a listener removed by an earlier callback, which may
    // no longer exist.
    for (IMoveSubscriber* listener : listeners)
        if (Contains(subscribers_, listener))
            listener->OnMoveChanged(source, move);
}

void RegisterMoveSource(MoveSource* source)
{
    auto& registry = TheMoveRegistry();
    if (source == nullptr || Contains(registry.sources, source))
        return;
    // The source is stored before listeners are told, so a listener added from within a callback
    // finds it too.
    registry.sources.push_back(source);
    const std::vector<IMoveSubscriber*> listeners = registry.listeners;
    for (IMoveSubscriber* listener : listeners)
        source->Subscribe(listener);
}

void UnregisterMoveSource(MoveSource* source)
{
    auto& registry = TheMoveRegistry();
    if (source == nullptr)
        return;
    // The live list can be walked here because unsubscribing calls no listener.
    for (IMoveSubscriber* listener : registry.listeners)
        source->Unsubscribe(listener);
    std::erase(registry.sources, source);
}

void AddMoveListener(IMoveSubscriber* listener)
{
    auto& registry = TheMoveRegistry();
    if (listener == nullptr || Contains(registry.listeners, listener))
        return;
    registry.listeners.push_back(listener);
    const std::vector<MoveSource*> sources = registry.sources;
    for (MoveSource* source : sources)
        source->Subscribe(listener);
}

void RemoveMoveListener(IMoveSubscriber* listener)
{
    auto& registry = TheMoveRegistry();
    for (MoveSource* source : registry.sources)
        source->Unsubscribe(listener);
    std::erase(registry.listeners, listener);
}

void CommitMoveSources()
{
    const std::vector<MoveSource*> sources = TheMoveRegistry().sources;
    // A commit may remove or destroy other sources; their destructor takes them off the registry,
    // and this test then skips them.
    for (MoveSource* source : sources)
        if (Contains(TheMoveRegistry().sources, source))
            source->Commit();
}

void PublishNoMove()
{
    // The temporary source holds a null move and dies on return, so a listener must not keep its
    // pointer.
    MoveSource none;
    BroadcastMove(&none);
}

void BroadcastMove(MoveSource* source)
{
    RegisterMoveSource(source);
    UnregisterMoveSource(source);
}

CalcSource::~CalcSource()
{
    // The list is still filled here, so listeners can unsubscribe normally during this last call.
    Publish();
    subscribers_.clear();
}

void CalcSource::Subscribe(ICalcSubscriber* listener)
{
    if (listener == nullptr || Contains(subscribers_, listener))
        return;
    subscribers_.push_back(listener);
    listener->OnCalcChanged();
}

void CalcSource::Unsubscribe(ICalcSubscriber* listener)
{
    EraseFirst(subscribers_, listener);
}

void CalcSource::Publish()
{
    const std::vector<ICalcSubscriber*> listeners = subscribers_;
    for (ICalcSubscriber* listener : listeners)
        if (Contains(subscribers_, listener))
            listener->OnCalcChanged();
}

}  // namespace jov::setup::qor::indexing
