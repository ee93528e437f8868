#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/events/EventListener.h"
#include "engine/scene/SceneBinding.h"

class DiceShape;
class Station;

namespace eng {
class Sprite;
class Touch;
}  // namespace eng

// The hall: the play screen, made from the "GameHallLayer" scene file (type "GameStartLayer"). It
// is the game state's boardNode, the parent of the stations, the dice on the board, the piece in
// the tray and the landing prompts, and it owns the rules of dealing, dragging and placing.
class GameHallLayer : public eng::Layer, public eng::SceneMemberAssigner, public eng::SceneLoadedListener {
  public:
    static GameHallLayer* create();
    // The scene members the hall keeps, by name.
    static const std::vector<std::string>& memberNames();
    ~GameHallLayer() override;
    bool init() override;

    // Scene-file binding: the named members the rules use; then the set-up, in its fixed order.
    bool assignMember(eng::Ref* target, const std::string& name, eng::Node* node) override;
    void onNodeLoaded(eng::Node* node) override;
    // A bound member, or null when the scene file has none of that name.
    eng::Node* member(const std::string& name) const;
    bool isMember(const eng::Node* node) const;

    // Board and stations.
    void loadStations();
    Station* getStationByTag(int tag) const;
    // A station of key "%02d" of n exists and is empty.
    bool isfind(int n) const;
    void setHasFriendKey();
    // 0: no empty station; 1: empty stations but no two side by side (and the value assist, while
    // it has uses left); 2: a pair fits somewhere. Fewer than 7 empty stations sets lowSpaceFlag.
    int checkBlankStation();

    // Dealing.
    // kind 0 chooses one die or two; 1, 2 or an item kind forces it. entry goes to the piece.
    void createRandomChoice(int kind, int entry);
    void removeChoiceAndSaveInfo(int kind, int entry);
    // The kind to build for a requested kind, or 0 when the board is full.
    int getDiceShapetype(int kind);
    // Sets the game state's forcedSingleValue to a value that completes three at an empty station.
    void findCanAliveNum();

    // Landing.
    // A die at world point p lands on the empty station s: at most 46 points across, from 67
    // below to 37 above the station's centre.
    bool indectInclude(const Station* station, const eng::Vec2& p) const;
    bool indectIncludeTwo(const Station* station, const eng::Vec2& first, const eng::Vec2& second,
                          const std::string& orientation) const;
    static int convertType(const std::string& orientation);
    void clearPrompt();
    // Places the piece whose first die is at `first` (and second die at `second`, or x = 0 for a
    // single or item piece). False when it fits nowhere there.
    bool canLayOn(DiceShape* piece, const eng::Vec2& first, const eng::Vec2& second);

    // The tray piece's touch handlers.
    bool onPieceTouchBegan(eng::Touch* touch, DiceShape* piece);
    void onPieceTouchMoved(eng::Touch* touch, DiceShape* piece);
    void onPieceTouchEnded(eng::Touch* touch, DiceShape* piece);

    // Restores the saved game's board and counters, then hands the board to the replay record.
    void loadFromFile();
    // A die of value v on the station with tag t, as a restored game or a task board has it; null
    // when there is no such station.
    eng::Sprite* placeRestoredDice(int t, int v);

    // Where the tray's piece sits: the nShape member's position + (0, -5).
    eng::Vec2 trayPosition() const;
    DiceShape* getPiece() const;

    bool lowSpaceFlag = false;
    int assistLeft = 3;  // value assists left for this hall; never refilled
    bool hasDragged = false;
    bool liftedFirst = false;
    bool liftedSecond = false;
    bool effectsIdle = true;  // cleared while an item's effect runs
    // The merge check's starting dice and working lists, set by a placement.
    eng::RefPtr<eng::Node> firstResolveDie, secondResolveDie;
    std::vector<eng::RefPtr<eng::Node>> deleteVec, searchedVec;

  private:
    void startCustonListener();
    void initUI();
    // Gives a die on the board the magic box's look: no shadow, a spin, then an endless idle turn.
    static void showMagicBox(eng::Node* die);
    // A board die for value v at world point p, flying to station s and landing there.
    eng::Sprite* dropDie(int value, const eng::Vec2& p, const Station* s, bool landingSound);
    bool layOnSingle(DiceShape* piece, const eng::Vec2& first);
    bool layOnPair(DiceShape* piece, const eng::Vec2& first, const eng::Vec2& second);
    // The value of the board die lying on station `tag`, 0 when none does.
    int boardValueAt(int tag) const;
    void afterPlacement();
    // Lands the prompt sprite of that name on the station.
    void addPrompt(const char* name, const Station* station);

    std::map<std::string, eng::RefPtr<eng::Node>> members_;
    std::vector<eng::RefPtr<eng::EventListenerCustom>> listeners_;
};
