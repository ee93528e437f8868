#pragma once
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/actions/Action.h"

namespace eng {

class Node;

// Runs the actions of every node. Actions are retained while running; a target is retained while
// its actions step so a callback that removes it cannot pull the node out from under the loop.
// An action first steps in the first frame that begins after it was run: one run by a timer or by
// another action's callback waits for the next frame, so it ends its duration after that moment.
// Removing a running action stops it; stopped actions are released at the end of the frame.
class ActionManager {
  public:
    ~ActionManager();
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    // The target is being destroyed: its actions are dropped without being stopped, since stopping
    // may touch the target.
    void forgetTarget(Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    void update(float dt);

  private:
    struct Entry {
        Action* action;
        bool alive;
        unsigned long frame;  // the Director's frame count when added
    };
    struct TargetActions {
        Node* target = nullptr;  // null once forgotten
        bool paused = false;
        std::vector<Entry> actions;
    };
    TargetActions* find(const Node* target) const;
    // Marks the entry dead (stopping its action if asked); the release waits for flush().
    void kill(TargetActions& t, size_t i, bool stop);
    // Outside update: drops dead entries and releases dead actions.
    void flush();
    // Drops dead entries and forgotten targets; a no-op unless something died since the last one.
    void compact();

    std::vector<std::unique_ptr<TargetActions>> targets_;
    std::unordered_map<const Node*, TargetActions*, std::hash<const Node*>, std::equal_to<const Node*>,
                       ActionAllocator<std::pair<const Node* const, TargetActions*>>>
        index_;
    std::vector<Action*> graveyard_, graveyardSpare_;
    std::vector<std::unique_ptr<TargetActions>> spareTargets_;  // emptied, with their lists' room
    int updating_ = 0;
    bool hasDead_ = false;
    // The frame's snapshot of targets, kept between frames so a frame allocates nothing.
    std::vector<std::pair<TargetActions*, size_t>> work_;
};

}  // namespace eng
