/*
 * Recycles small action blocks through free lists and gives actions their basic start, stop and
 * seek behaviour. take() pops a block from the list that the rounded size selects and give()
 * pushes it back, so both must be told the same size. The lists are per thread, so they need no
 * lock.
 */
#include "engine/actions/Action.h"

#include <algorithm>

namespace eng {

namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
constexpr size_t kGrain = 16, kLargest = 512;
struct FreeBlock {
    FreeBlock* next;
};
thread_local FreeBlock* freeBlocks[kLargest / kGrain];

size_t rounded(size_t size) {
    return (std::max<size_t>(size, 1) + kGrain - 1) / kGrain * kGrain;
}
}  // namespace

void* ActionMemory::take(size_t size) {
    if (!kPooled || size > kLargest) return ::operator new(size);
    const size_t whole = rounded(size);
    // Sizes 33 to 48 all round to 48 and share list 2, so a block found there fits each of them.
    FreeBlock*& head = freeBlocks[whole / kGrain - 1];
    if (!head) return ::operator new(whole);
    FreeBlock* block = head;
    head = block->next;
    return block;
}

void ActionMemory::give(void* block, size_t size) noexcept {
    if (!block) return;
    if (!kPooled || size > kLargest) {
        ::operator delete(block);
        return;
    }
    FreeBlock*& head = freeBlocks[rounded(size) / kGrain - 1];
    head = new (block) FreeBlock{head};
}

void* Action::operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return ActionMemory::take(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void Action::startWithTarget(Node* target) {
    originalTarget_ = target;
    target_ = target;
}

void Action::stop() {
    target_ = nullptr;
}

void FiniteTimeAction::advanceTo(double time) {
    if (timeReached(time, duration_)) {
        update(1);
        return;
    }
    // Half a second into a two-second action gives update(0.25); the test keeps a zero duration
    // out of the division.
    update(duration_ > 0 ? static_cast<float>(std::clamp(time / duration_, 0.0, 1.0)) : 0.0f);
}

}  // namespace eng
