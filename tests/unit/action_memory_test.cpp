// Its own test program: it counts the heap's allocations by replacing the global operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/actions/Actions.h"
#include "unit/core_fixture.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};
}  // namespace

// A sanitizer's build keeps its own operators, which must see every block.
#if !defined(__SANITIZE_ADDRESS__)
void* operator new(size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, size_t) noexcept {
    std::free(block);
}
#endif

namespace {

using namespace eng;

class ActionMemoryTest : public CoreTest {};

// Every move makes, runs and drops a handful of actions; once the free lists are filled, a move
// takes nothing from the heap, in its making, its frames nor its end.
TEST_F(ActionMemoryTest, AMoveOnceTheListsAreFilledTakesNothingFromTheHeap) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitizer's build gives every action its own block";
#endif
    Node* die = addNode();
    Node* other = addNode();
    int landed = 0;
    auto move = [&] {
        die->runAction(Sequence::create(
            MoveBy::create(0.1f, {0, -20}), CallFunc::create([&landed] { ++landed; }),
            Spawn::create(ScaleTo::create(0.1f, 1.2f), FadeOut::create(0.15f)), DelayTime::create(0.05f),
            Repeat::create(Sequence::create(RotateBy::create(0.05f, 90), DelayTime::create(0.01f)), 2)));
        other->runAction(TargetedAction::create(die, MoveBy::create(0.2f, {5, 0})));
        framesUntilIdle(die);
        framesUntilIdle(other);
        frames(1);  // what ended is released at the frame's end
    };
    // The first moves fill the lists (and the containers the engine keeps between frames).
    move();
    move();
    ASSERT_EQ(landed, 2);
    allocations = 0;
    counting = true;
    move();
    counting = false;
    EXPECT_EQ(landed, 3);
    EXPECT_EQ(allocations.load(), 0);
}

}  // namespace
