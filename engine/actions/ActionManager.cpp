/*
 * Keeps one record of running actions per node and steps them each frame. targets_ owns the
 * records and index_ finds them by node address. Removal only marks an entry dead and hands its
 * reference to graveyard_; flush() later drops the entries and releases the actions, and does
 * nothing while an update is running. This keeps records and indices stable while callbacks add,
 * remove or pause actions in mid-step.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"

namespace eng {
namespace {
unsigned long currentFrame() {
    Director* director = Director::peekInstance();
    return director ? director->getTotalFrames() : 0;
}
}  // namespace

// Dead entries are skipped because their reference is already in the graveyard and would be
// released twice. The containers are emptied before the releases, so a node destroyed by one finds
// no record when it calls forgetTarget.
ActionManager::~ActionManager() {
    std::vector<Action*> remaining;
    remaining.swap(graveyard_);
    for (auto& t : targets_)
        for (auto& e : t->actions)
            if (e.alive) remaining.push_back(e.action);
    targets_.clear();
    index_.clear();
    for (Action* a : remaining) a->release();
}

ActionManager::TargetActions* ActionManager::find(const Node* target) const {
    auto it = index_.find(target);
    return it == index_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    TargetActions*& slot = index_[target];
    if (!slot) {
        if (spareTargets_.empty()) {
            targets_.push_back(std::make_unique<TargetActions>());
        } else {
            targets_.push_back(std::move(spareTargets_.back()));
            spareTargets_.pop_back();
        }
        // index_ can hold a raw pointer because the record sits behind a unique_ptr and stays put
        // when targets_ grows or is compacted.
        slot = targets_.back().get();
        slot->target = target;
        // Applies only to a new record; a target that already has one keeps its current pause
        // state.
        slot->paused = paused;
    }
    action->retain();
    slot->actions.push_back({action, true, currentFrame()});
    action->startWithTarget(target);
}

// A second call for the same entry does nothing, so each retain is matched by one release. The
// entry is marked dead before stop() runs, so a removal made from inside stop() passes over it.
void ActionManager::kill(TargetActions& t, size_t i, bool stop) {
    Action* action = t.actions[i].action;
    if (!t.actions[i].alive) return;
    t.actions[i].alive = false;
    hasDead_ = true;
    graveyard_.push_back(action);
    if (stop) action->stop();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    if (TargetActions* t = find(action->getOriginalTarget())) {
        for (size_t i = 0; i < t->actions.size(); ++i)
            if (t->actions[i].alive && t->actions[i].action == action) {
                kill(*t, i, true);
                break;
            }
    }
    flush();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (TargetActions* t = find(target))
        for (size_t i = 0; i < t->actions.size(); ++i) kill(*t, i, true);
    flush();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (TargetActions* t = find(target)) {
        for (size_t i = 0; i < t->actions.size(); ++i)
            if (t->actions[i].alive && t->actions[i].action->getTag() == tag) {
                kill(*t, i, true);
                break;
            }
    }
    flush();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    if (TargetActions* t = find(target))
        for (size_t i = 0; i < t->actions.size(); ++i)
            if (t->actions[i].alive && t->actions[i].action->getTag() == tag) kill(*t, i, true);
    flush();
}

void ActionManager::forgetTarget(Node* target) {
    TargetActions* t = find(target);
    if (!t) return;
    // Unlinked first, so a new node allocated at the same address gets its own record. An update
    // in progress may still hold this one; the null target makes it skip the record.
    index_.erase(target);
    t->target = nullptr;
    // Set here because kill() sets it only for live entries, and a record without any must be
    // collected too.
    hasDead_ = true;
    for (size_t i = 0; i < t->actions.size(); ++i) kill(*t, i, false);
    flush();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (TargetActions* t = find(target))
        for (auto& e : t->actions)
            if (e.alive && e.action->getTag() == tag) return e.action;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    TargetActions* t = find(target);
    if (!t) return 0;
    return std::count_if(t->actions.begin(), t->actions.end(), [](const Entry& e) { return e.alive; });
}

// Has no effect on a target without a record; addAction takes the pause state for that case.
void ActionManager::pauseTarget(Node* target) {
    if (TargetActions* t = find(target)) t->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (TargetActions* t = find(target)) t->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    TargetActions* t = find(target);
    return t && t->paused;
}

void ActionManager::update(float dt) {
    ++updating_;
    unsigned long frame = currentFrame();
    // Targets and actions added during this update wait for the next frame. The snapshot borrows
    // the kept buffer; a nested update makes its own.
    std::vector<std::pair<TargetActions*, size_t>> work = std::move(work_);
    work.clear();
    for (auto& t : targets_) work.emplace_back(t.get(), t->actions.size());
    for (auto [t, count] : work) {
        if (t->paused || !t->target) continue;
        RefPtr<Node> target(t->target);
        // Indexing is needed because a callback may add actions and reallocate the list. The pause
        // flag is tested again each time, so a step that pauses its target holds back the
        // remaining actions.
        for (size_t i = 0; i < count && !t->paused; ++i) {
            // An action added in frame 120 is passed over for the rest of that frame and first
            // steps in 121.
            if (!t->actions[i].alive || t->actions[i].frame == frame) continue;
            Action* action = t->actions[i].action;
            action->step(dt);
            // The step may have removed the action (or every action of the target).
            if (t->actions[i].alive && action->isDone()) kill(*t, i, true);
        }
    }
    work_ = std::move(work);
    --updating_;
    flush();
}

void ActionManager::flush() {
    if (updating_) return;
    compact();
    // Releasing may destroy nodes, which forget their actions and flush again: drain until empty.
    releaseInBatches(graveyard_, graveyardSpare_);
}

void ActionManager::compact() {
    if (!hasDead_) return;
    hasDead_ = false;
    for (auto& t : targets_) {
        auto& a = t->actions;
        a.erase(std::remove_if(a.begin(), a.end(), [](const Entry& e) { return !e.alive; }), a.end());
    }
    // Survivors slide forward in order: with A, B, C and B emptied, C takes B's place and the tail
    // is erased. Emptied records lose their pause state and go to the spares, where clear() leaves
    // their lists' capacity for reuse.
    auto keep = targets_.begin();
    for (auto& t : targets_) {
        if (!t->actions.empty() && t->target) {
            *keep++ = std::move(t);
            continue;
        }
        // A forgotten record must not erase by address, since that key may now belong to a newer
        // node.
        if (t->target) index_.erase(t->target);
        t->actions.clear();
        t->target = nullptr;
        t->paused = false;
        spareTargets_.push_back(std::move(t));
    }
    targets_.erase(keep, targets_.end());
}

}  // namespace eng
