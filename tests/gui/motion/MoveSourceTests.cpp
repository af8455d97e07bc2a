// The publication of the move being edited: sources, listeners and the process's registry.
#include "gui/motion/MoveSource.h"
#include "programs/Moves.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace jov::setup::qor::indexing {
namespace {

using motion::drive::programs::index::RelativeIndex;

// Holds one notification as two borrowed pointers. The defaulted comparison goes by address, so a
// different move with equal contents would not match.
struct HeardMove {
    MoveSource* source;
    Move* move;
    bool operator==(const HeardMove&) const = default;
};

class RecordingListener : public IMoveSubscriber {
public:
    void OnMoveChanged(MoveSource* source, Move* move) override { heard.push_back({source, move}); }
    std::vector<HeardMove> heard;
};

// A window that publishes and listens (an edit pane).
class SourceAndListener : public MoveSource, public RecordingListener {
public:
    // Naming itself here is what lets Subscribe recognise the pane as its own listener and leave
    // it out.
    IMoveSubscriber* GetOwnSubscriber() override { return this; }
};

class CommittingSource : public MoveSource {
public:
    explicit CommittingSource(std::vector<int>& order, int id) : order_(order), id_(id) {}
    void Commit() override { order_.push_back(id_); }

private:
    // A reference, so several sources append to one vector and their relative order shows. The
    // vector must outlive them.
    std::vector<int>& order_;
    int id_;
};

TEST(MoveSourceTest, SubscribersHearEachMoveOnceInOrderAndNeverThemselves)
{
    RelativeIndex index(3);
    MoveSource source;
    RecordingListener first;
    RecordingListener second;
    source.Subscribe(&first);
    source.Subscribe(&second);
    source.Subscribe(&first);  // already there: not told again
    // Subscribing replays the current move at once, here null because none is set yet.
    EXPECT_EQ(first.heard, (std::vector<HeardMove>{{&source, nullptr}}));

    source.SetMove(&index);
    EXPECT_EQ(first.heard.back(), (HeardMove{&source, &index}));
    EXPECT_EQ(second.heard.back(), (HeardMove{&source, &index}));

    MoveSource embedded;
    // Source's own listeners are told, but the notification names embedded as the sender.
    source.PublishFor(&embedded, &index);
    EXPECT_EQ(second.heard.back(), (HeardMove{&embedded, &index}));

    source.Unsubscribe(&first);
    source.Unsubscribe(&first);  // absent: nothing
    source.Publish();
    // First heard the subscription, SetMove and PublishFor, which makes 3. Second also heard the
    // last Publish, which makes 4.
    EXPECT_EQ(first.heard.size(), 3u);
    EXPECT_EQ(second.heard.size(), 4u);

    SourceAndListener pane;
    pane.Subscribe(&pane);
    EXPECT_TRUE(pane.Subscribers().empty());
    EXPECT_TRUE(pane.heard.empty());
}

TEST(MoveSourceTest, GlobalListenersHearEveryRegisteredSourceInRegistryOrder)
{
    RelativeIndex a(0), b(1), c(2);
    MoveSource first, second, third;
    // The moves are set before registration, so the listener added later can be given them in its
    // replay.
    first.SetMove(&a);
    second.SetMove(&b);
    third.SetMove(&c);
    for (MoveSource* source : {&first, &second, &third})
        RegisterMoveSource(source);

    RecordingListener listener;
    AddMoveListener(&listener);
    EXPECT_EQ(listener.heard, (std::vector<HeardMove>{{&first, &a}, {&second, &b}, {&third, &c}}));

    RegisterMoveSource(&second);  // registered already: nobody hears anything
    EXPECT_EQ(listener.heard.size(), 3u);
    UnregisterMoveSource(&second);
    second.Publish();
    EXPECT_EQ(listener.heard.size(), 3u);  // it left the registry and its listeners

    listener.heard.clear();
    PublishNoMove();
    // One call with a null move arrives although two sources are still registered. The assertion
    // stops the test before heard[0] is read from an empty vector.
    ASSERT_EQ(listener.heard.size(), 1u);
    EXPECT_EQ(listener.heard[0].move, nullptr);

    MoveSource late;
    late.SetMove(&b);
    listener.heard.clear();
    // Global listeners hear a source that was never registered, for this one call only.
    BroadcastMove(&late);
    EXPECT_EQ(listener.heard, (std::vector<HeardMove>{{&late, &b}}));
    late.Publish();
    EXPECT_EQ(listener.heard.size(), 1u);  // not left registered

    RemoveMoveListener(&listener);
    first.Publish();
    EXPECT_EQ(listener.heard.size(), 1u);
    // The registry belongs to the process while the sources are locals, so the remaining two are
    // taken out before they are destroyed.
    UnregisterMoveSource(&first);
    UnregisterMoveSource(&third);
}

TEST(MoveSourceTest, CommitRunsOnEveryRegisteredSourceInRegistryOrder)
{
    std::vector<int> order;
    CommittingSource one(order, 1), two(order, 2);
    // Registered in reverse of the ids, so the expected {2, 1} can only come from registry order.
    RegisterMoveSource(&two);
    RegisterMoveSource(&one);
    CommitMoveSources();
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    UnregisterMoveSource(&two);
    UnregisterMoveSource(&one);
    CommitMoveSources();
    EXPECT_EQ(order.size(), 2u);
}

class CountingCalcListener : public ICalcSubscriber {
public:
    void OnCalcChanged() override { ++calls; }
    int calls = 0;
};

TEST(MoveSourceTest, CalculationListenersHearOnSubscribeOnPublishAndWhenTheSourceGoes)
{
    // Declared before the sources so that it outlives them: a source calls its remaining listeners
    // when it is destroyed.
    CountingCalcListener listener;
    {
        CalcSource source;
        source.Subscribe(&listener);
        source.Subscribe(&listener);
        // The repeated Subscribe adds no second call.
        EXPECT_EQ(listener.calls, 1);
        source.Publish();
        EXPECT_EQ(listener.calls, 2);
    }
    // Leaving the block destroyed the source, which gave the third call.
    EXPECT_EQ(listener.calls, 3);
    CalcSource other;
    other.Subscribe(&listener);
    other.Unsubscribe(&listener);
    other.Publish();
    // Only the subscription to other adds a call, 3 + 1 = 4. Its Publish comes after Unsubscribe
    // and is not heard.
    EXPECT_EQ(listener.calls, 4);
}

}  // namespace
}  // namespace jov::setup::qor::indexing
