#pragma once
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace eng {

class Action;
class Node;

// Runs the actions of every node. Actions are retained while running; a target is retained while
// its actions step so a callback that removes it cannot pull the node out from under the loop.
class ActionManager {
public:
    ~ActionManager();
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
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
    };
    struct TargetActions {
        Node* target = nullptr;
        bool paused = false;
        std::vector<Entry> actions;
    };
    TargetActions* find(const Node* target) const;
    void kill(TargetActions& t, size_t i);
    void compact();

    std::vector<std::unique_ptr<TargetActions>> targets_;
    std::unordered_map<const Node*, TargetActions*> index_;
    std::vector<Action*> graveyard_;  // stopped during a frame, released at its end
    int updating_ = 0;
};

}  // namespace eng
