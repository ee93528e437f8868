#pragma once
#include <string>

#include "Classes/PieceEntry.h"
#include "engine/nodes/Sprite.h"

// The one piece in the tray: one die, two joined dice, or an item piece. It is the child
// "choiceNodeExit" of the hall, with the dice "nodeTop" (and "nodeDown" for a pair) as children.
// Its own picture is invisible; the picture's bounds are where a touch takes the piece.
class DiceShape : public eng::Sprite {
  public:
    // The piece's kind (shapeType), by the numbers the game keeps: the dump's tray kind, the
    // replay's steps and a saved gift's "Top" carry them as they are.
    enum Kind : int {
        kSingle = 1,
        kPair = 2,
        kColumnBreaker = 100,  // the duck's gifts
        kMagicBoxItem = 101,
        kRowBreaker = 102,
        kArm = 103,  // the bar's items 1, 2 and 3
        kBomb = 104,
        kMissile = 105,
        kFirstItem = kColumnBreaker,
        kLastItem = kMissile,
    };
    static constexpr int kMagicBox = 7;  // the highest die value
    // Centre of the piece in its own space, where a single or item die sits.
    static constexpr float kCentreX = 100, kCentreY = 131;

    // kind: 1 one die, 2 two dice, 100..105 an item piece; anything else builds one die.
    static DiceShape* create(int kind);
    using eng::Sprite::init;
    bool init(int kind);

    // Builds the dice and their drop into the tray (an item piece by its entry), then takes the
    // invisible touch picture.
    void initChoiceWithType(PieceEntry entry);
    // Turns a settled pair one step clockwise, when turning is allowed.
    void roTaMove();
    void stopNowAction();

    eng::Sprite* getTopDice() const { return getChildByName<eng::Sprite*>("nodeTop"); }
    eng::Sprite* getDownDice() const { return getChildByName<eng::Sprite*>("nodeDown"); }
    Kind getShapeType() const { return shapeType_; }
    int getTopColorType() const { return topColorType_; }
    int getDownColorType() const { return downColorType_; }
    bool getCanRoti() const { return canRoti_; }
    bool isSettled() const { return settled_; }
    std::string getNowRotiType() const { return nowRotiType_; }
    bool isPair() const { return shapeType_ == kPair; }
    static bool isItemKind(int kind) { return kind >= kFirstItem && kind <= kLastItem; }
    // The duck's gifts: the column breaker, the magic box and the row breaker.
    static bool isGiftKind(int kind) { return kind >= kColumnBreaker && kind <= kRowBreaker; }

    // The coin draw when a piece has settled; second is null for a single die.
    static void setCoin(eng::Node* first, eng::Node* second);

    // A die value from the C generator for the current score: low scores (up to 300) deal small
    // values, higher scores follow the value table (7 only once a 7 was made in this game).
    static int lowScoreFunc();
    static int highScoreFunc();
    // Both reseed the C generator with the wall clock's whole seconds at the points the deal
    // needs, which couples the kind and the first value at low scores.
    static void reseed();

  private:
    void initChoiceSprite();
    void createDiceWithItems(int kind, PieceEntry entry);
    // Chooses topColorType, downColorType and possibly the kind, consuming the forced values.
    void chooseValues();
    static int drawValue();

    Kind shapeType_ = kSingle;
    int topColorType_ = 1;
    int downColorType_ = 2;
    bool settled_ = false;
    bool canRoti_ = false;
    std::string nowRotiType_ = "Left";
};
