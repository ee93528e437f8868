#pragma once
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/Types.h"

// One drop's merge chain and everything it keeps between its steps: the dice it starts from, the
// group it is merging, how long it has run and what the running merge started from. Each drop owns
// its chain, so any number of chains run at once without touching each other.
struct MergeChain {
    eng::RefPtr<eng::Node> first;   // the die the next check starts from
    eng::RefPtr<eng::Node> second;  // a pair's other die, checked once the first's chain ends
    bool pair = false;
    bool secondDone = false;  // the pair's second die has been examined
    // The running check's group: the dice of the start's value that merge with it, start first.
    std::vector<eng::RefPtr<eng::Node>> group;
    int count = 0;        // merges so far; a group of four or more counts 3
    int scoreBefore = 0;  // the score when the current merge started
    eng::Vec2 point;      // the merging station's centre
    int z = 0;            // the local z of the merge's starting die
};
