#pragma once
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace eng {
class LoadingBar;
class Node;
class Sprite;
}  // namespace eng

// The first-run lesson, driven by the game state's tutorialStep (4 at the first start, lowered by
// the piece generator for every scripted piece, -1 once over). It dims the board with the hall's
// child "newone", locks every station but the step's free ones, shows the hand ("hand") and the
// tip card ("Tipparent"). It keeps nothing itself: the hall makes a new one for every step, and
// every node it manages lives on the hall (the game state's boardNode) under those names, so other
// screens can take them away by name. Without a hall it does nothing (with a log line).
class NewPlayerLead : public eng::Ref {
  public:
    // The duck lesson's rim over its spotlight's edge, on the hall beside "holesClipper".
    static constexpr const char* kHoleRimName = "holesRim";

    static NewPlayerLead* create();
    bool init() { return true; }

    // The step for the current counter: a new cover with the step's holes and the tray lifted over
    // it, then the step's stations, hand and tip card; counter 0 ends the lesson.
    void newOneLead(eng::Node* tray, eng::LoadingBar* duckBar);
    // The pair of the counter-1 step was turned upright: the holes come back and the hand drags to
    // the lower free station.
    void turnLead();
    // Every station but a and b is locked (taken); a and b are free.
    void leadPutLim(int a, int b);
    // Every station with no die on it is free again.
    void clearNewLead();
    // A new open hand "hand" on the hall, anchored at its fingertip (top-left), for the hand effects.
    eng::Sprite* handPre();
    // A new tip card "Tipparent" on the hall at `position`, z: the "TIP" header over `picture`,
    // popping in.
    void addTip(const std::string& picture, int z, const eng::Vec2& position);
    // A hand that taps once at `position` (its fingertip), at z, with the duck's call when asked.
    void clickAction(const eng::Vec2& position, bool withSound, int z);
    // The duck lesson: input locks, and 1.3 s later the screen darkens but for a hole around the
    // duck, with a tip card and a tap on the duck. Tapping the duck takes it away.
    void newOneLeadDuck(eng::Node* duck);

  private:
    void endLead();
};
