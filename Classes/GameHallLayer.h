#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/BoardDice.h"
#include "Classes/BoardRoom.h"
#include "Classes/InputHolds.h"
#include "Classes/MergeChain.h"
#include "Classes/PieceEntry.h"
#include "engine/core/Scene.h"
#include "engine/events/EventListener.h"
#include "engine/scene/SceneBinding.h"
#include "engine/scene/SceneMembers.h"

class DiceShape;
class HallBoard;
class HallCoins;
class HallDuck;
class HallEnd;
class HallKeys;
class HallSave;
class HallScore;
class HallSettings;
class HallSign;
class HallStats;
class HallTasks;
class HallTouches;
class HallTutorial;
enum class GAME_MODEL;
class Station;

namespace eng {
class FiniteTimeAction;
class Sprite;
}  // namespace eng

// The hall: the play screen, made from the "GameHallLayer" scene file (type "GameStartLayer"). It
// is the game state's boardNode, the parent of the stations, the dice on the board, the piece in
// the tray and the landing prompts, and it owns the rules of dealing, dragging and placing.
class GameHallLayer : public eng::Layer,
                      public eng::SceneMemberAssigner,
                      public eng::SceneSelectorResolver,
                      public eng::SceneLoadedListener {
  public:
    static GameHallLayer* create();
    GameHallLayer();
    // The scene members the hall keeps, by name.
    static const std::vector<std::string>& memberNames();
    ~GameHallLayer() override;
    bool init() override;

    // The hall's sections, each owning its own state.
    HallBoard& board() const { return *board_; }
    HallCoins& coins() const { return *coins_; }
    HallDuck& duck() const { return *duck_; }
    HallEnd& end() const { return *end_; }
    HallKeys& keys() const { return *keys_; }
    HallSave& save() const { return *save_; }
    HallScore& score() const { return *score_; }
    HallSettings& settings() const { return *settings_; }
    HallSign& sign() const { return *sign_; }
    HallStats& stats() const { return *stats_; }
    HallTasks& tasks() const { return *tasks_; }
    HallTouches& touches() const { return *touches_; }
    HallTutorial& tutorial() const { return *tutorial_; }
    // A screen from its scene file, named and put on the hall at z; null (logged) when it cannot be read.
    eng::Node* openScreen(const char* file, const char* name, int z);

    // Scene-file binding: the named members the rules use; then the set-up, in its fixed order.
    bool assignMember(eng::Ref* target, const std::string& name, eng::Node* node) override;
    void onNodeLoaded(eng::Node* node) override;
    // A bound member, or null when the scene file has none of that name.
    eng::Node* member(const std::string& name) const;
    bool isMember(const eng::Node* node) const;
    // The hall's button handlers by selector name (kHallSelectors); empty for any other name.
    eng::Control::Handler resolveSelector(eng::Ref* target, const std::string& name) override;

    // The station of that tag, or null.
    Station* getStationByTag(int tag) const;

    // Dealing.
    // kind 0 chooses one die or two; 1, 2 or an item kind forces it. entry goes to the piece.
    void createRandomChoice(int kind, PieceEntry entry = PieceEntry::SlideIn);
    void removeChoiceAndSaveInfo(int kind, PieceEntry entry);
    // The next piece after a drop or a hand-back, unless the tray already holds one (an item armed
    // or a gift taken meanwhile), which a deal must never cover.
    void dealNextPiece();
    // The kind to build for a requested kind, or 0 when the board is full.
    int getDiceShapetype(int kind);

    // Landing.
    // A die at world point p lands on the empty station s: at most 46 points across, from 67
    // below to 37 above the station's centre.
    bool indectInclude(const Station* station, const eng::Vec2& p) const;
    bool indectIncludeTwo(const Station* station, const eng::Vec2& first, const eng::Vec2& second,
                          const std::string& orientation) const;
    static int convertType(const std::string& orientation);
    void clearPrompt();
    // Lands the prompt sprite of that name on the station.
    void addPrompt(const char* name, const Station* station);
    // indectIncludeTwo for a turn state's station offset (convertType of its name).
    bool pairFitsAt(const Station* station, const eng::Vec2& first, const eng::Vec2& second,
                    int offset) const;
    // Places the piece whose first die is at `first` (and second die at `second`, or x = 0 for a
    // single or item piece). False when it fits nowhere there.
    bool canLayOn(DiceShape* piece, const eng::Vec2& first, const eng::Vec2& second);

    // Gives a die on the board the magic box's look: no shadow, a spin, then an endless idle turn.
    static void showMagicBox(eng::Node* die);

    // Where the tray's piece sits: the nShape member's position + (0, -5).
    eng::Vec2 trayPosition() const;
    DiceShape* getPiece() const;

    // No item's effect runs.
    bool effectsIdle() const { return effectsIdle_; }

    // ------------ merge resolution
    // A drop's chain from its landed die (and a pair's other die), running until it ends; the
    // placement runs its first check with resolveMerge.
    std::shared_ptr<MergeChain> startChain(eng::Node* first, eng::Node* second);
    // The merge check of a chain: the group of three or more equal dice around its first die
    // merges, and the check runs again on the new die 0.3 s later; a pair's other die is examined
    // once the first chain ends. The chain then ends with its praise word.
    void resolveMerge(const std::shared_ptr<MergeChain>& chain);
    // The move has settled: the game in play is stored.
    void storeSettledGame();
    // The chains and an item effect's steps still running belong to a game that is over: they
    // settle nothing.
    void forgetUnsettledMove();
    // The chains still running, oldest first.
    const std::vector<std::shared_ptr<MergeChain>>& runningChains() const { return chains_; }
    // The group search of the rules' model from `die`: the dice of its value that touch it, directly
    // or through each other, join the chain's group (in the model's depth-first order).
    void checkDeleteStation(MergeChain& chain, eng::Node* die);
    // Merges the chain's group into `start`: its dice fly to it and vanish, the score grows by their
    // values and a die of the next value takes the station; a group of 7s sets off the magic box.
    void clearDeleteVec(MergeChain& chain, eng::Node* start);
    // The die is on the board (in boardDice).
    bool isOnBoard(const eng::Node* die) const;
    // The sprite of the die lying on the station, or null.
    eng::Node* dieAt(int tag) const;
    // Praises a chain: from two merges on, a praise word flies off from p in `parent` and pays coins;
    // the chain's count starts again from 0.
    void createIncentiveWord(MergeChain& chain, const eng::Vec2& p, eng::Node* parent);
    // Clears the die on station `tag`, if any, with its break: its coin pays 10, its station empties
    // and it bursts into shards. Nothing at all happens for an empty station.
    void clearOneDiceEffect(int tag);
    // Places one shard of a burst over `die`: random size, turn and corner, three rand() draws.
    void initSuikuai(eng::Sprite* shard, const eng::Node* die);
    // A die a magic box blasts, as the board held it.
    struct BlastVictim {
        eng::RefPtr<eng::Node> sprite;
        BoardDice::Die die;
    };
    // The dice a magic box on station boxTag blasts: the box first, then its eight neighbours that
    // hold a die.
    std::vector<BlastVictim> boomSpriteVec(eng::Node* box, int boxTag);
    // The blast of the magic box: every victim is linked from `from`, glows, and bursts 2 s later;
    // victims score nothing and their coins are lost.
    void clearMagicFunc(const eng::Vec2& from, eng::Node* box, int boxTag);
    // The magic-box help screen ("MagicBoxHelp"), 0.5 s later, in normal play.
    void playMagicHelp();
    // The break sound may play now: it plays at most once per 0.5 s.
    bool breakSoundDue() const { return breakSoundReady; }

    // ------------ item bar
    // "ItemUse": slides the bar in or out (0.3 s), unless a popup is up or it is already sliding.
    void ItemUseCall(eng::Ref* sender, eng::Control::EventType event);
    // "ItemUse1".."ItemUse3": arm item 1..3 into the tray (another armed item is refunded), or open
    // its shop when none is left. Ignored while a popup is up, while the bar slides and when that
    // item is already in the tray; refused with a shake of the gift while a duck's gift is there.
    void ItemUseCall1(eng::Ref* sender, eng::Control::EventType event);
    void ItemUseCall2(eng::Ref* sender, eng::Control::EventType event);
    void ItemUseCall3(eng::Ref* sender, eng::Control::EventType event);
    // Item `slot` (1..3) into the tray, as its button does; with none in stock, the shop opens.
    void armItem(int slot, eng::Control::EventType event);
    // Stores the three counts and redraws the slots; atStart only says the hall is starting.
    void reFreshPropLayer(bool atStart);
    // One slot: with a count its badge and idle animation, at 0 a grey icon under the "+" badge.
    void updatePropLayer(int count, eng::Node* label, eng::Sprite* icon, eng::FiniteTimeAction* animation);
    void stopAllItemAnimation();
    // The flash on slot 1..3 when an item arrives; any other slot only refreshes the bar.
    void changeOneOne(int slot);
    // An armed item (103..105) released over the open bar goes back into its stock and a new piece is
    // dealt. False when the piece or the point does not qualify.
    bool handBackItem(DiceShape* piece, const eng::Vec2& p);
    // The armed item (103..105) in the tray goes back into its stock, stored at once; it shrinks
    // away and a new piece is dealt.
    void giveBackItem(DiceShape* piece);
    // The whole bar (member itemBar) shown or hidden; task play plays without items.
    void setItemBarShown(bool shown);
    // The item shop ("Tip") for the game state's shopItemKind, over a blur; unless a popup is up.
    void addTipLayer();
    // The sliding part of the bar (the parent of item1), or null; whether it is out, and sliding.
    eng::Node* itemSlide() const { return itemSlide_.get(); }
    bool itemBarOpen() const { return itemBarOpen_; }
    bool itemBarMoving() const { return itemBarMoving_; }

    // ------------ item effects
    // Runs the effect of the item piece just placed on station `tag` (kind 100..105): the missile's targets
    // go into the move record, the move is sent, and the piece's effect clears the dice it reaches.
    void checkItemEffect(eng::Node* piece, int tag, int kind);
    // Up to eight occupied stations drawn at random (the missile's own among them), from a generator
    // of its own.
    std::vector<int> missileFindTarget();
    // The bomb's blast from its station (tag): flash, knock-back, ripple, then the eight neighbours.
    void boom3x3(eng::Node* piece, int tag);
    // One die's knock-back: strength s at integer distance d, v the offset in die sizes.
    void boomMove(eng::Node* die, float d, const eng::Vec2& v, int s);
    // The knock-back strength for a die at integer distance d from the blast (0: untouched).
    static int boomStrength(float d);
    // The arms (0 up, 1 down, 2 right, 3 left) that would point off the board from station `name`.
    static std::vector<int> noShowArmArr(const std::string& name);

    // The first magic box shows its help, once in a player's life, unless the duck guide is up.
    void showMagicHelpOnce();

    // ------------ remote values
    // The host's four tuning values into the game state, in this order: "CoinPercent",
    // "ShowGradeScore", "BuyItemNum", "RwdAddCoinNum"; each answer is kept as it is.
    static void getRoCfg();

  private:
    bool effectsIdle_ = true;  // cleared while an item's effect runs
    eng::RefPtr<eng::Node> itemSlide_;
    bool itemBarOpen_ = true;
    bool itemBarMoving_ = false;

    void startCustonListener();
    void listenTo(const char* name, void (*handle)(GameHallLayer&, eng::EventCustom*));
    void initUI();
    // A board die for value v at world point p, flying to station s and landing there.
    eng::Sprite* dropDie(int value, const eng::Vec2& p, const Station* s, bool landingSound);
    bool layOnSingle(DiceShape* piece, const eng::Vec2& first);
    bool layOnPair(DiceShape* piece, const eng::Vec2& first, const eng::Vec2& second);
    void afterPlacement();

    // ------------ items
    // The end of an item's effect: input comes back and the duck may be tapped again.
    void endItemEffect();
    // Runs `call`, a step of an item's effect, on the hall `seconds` from now.
    void later(float seconds, std::function<void()> call);
    // One timed step of an item's effect is done; the item's move settles once none is left.
    void effectStepDone();
    void settleItemMove();
    // A placed item piece's own animation once its station is cleared; it removes itself at the end.
    void playItemPieceAnimation(eng::Node* piece, const BoardDice::Die& item);
    void playCrushAnimation(eng::Node* piece, bool column);
    void playArmAnimation(eng::Node* piece, int tag);
    void playBombAnimation(eng::Node* piece, int tag);
    void playMissileAnimation(eng::Node* piece, int tag);
    // Column or row breaker: the line's clears, the unlock with the clear of its last station.
    void clearLine(int tag, bool column);
    // A spent arm or missile launcher plays `animation` while it falls off the board over everything;
    // input comes back as the fall starts.
    eng::FiniteTimeAction* fallAway(eng::Node* piece, eng::FiniteTimeAction* animation);
    void launchMissile(const eng::Vec2& at);
    void fireMissiles(const std::vector<int>& targets);
    void boomFlash(const eng::Vec2& p);

    // ------------ merge resolution
    // The chain's praise, and it leaves the running chains; the last one to end settles the move.
    void endChain(const std::shared_ptr<MergeChain>& chain);
    // The merge of a group of 7s (`dice` what the board held of each): the others fly into `box`, on
    // station boxTag, which blasts 0.15 s later.
    void mergeMagicBoxes(const MergeChain& chain, eng::Node* box, int boxTag,
                         const std::vector<eng::RefPtr<eng::Node>>& group,
                         const std::vector<BoardDice::Die>& dice);
    // A merged die flies into `to`, hides, and leaves the scene 0.6 s later.
    static void flyIntoMerge(eng::Node* die, const eng::Vec2& to);
    // The die of the next value on the merging station (centre `at`), with its drop-in glow.
    eng::Node* addMergedDie(int tag, int value, size_t groupSize, const eng::Vec2& at);
    // Nine shards of `die` (of that value) on the hall at z, starting `delay` s from now, 0.02 s apart.
    void shatter(const eng::Node* die, int value, int z, float delay);

    InputHolds::Hold itemEffectHold;  // held while an item's effect runs; the effect lets go at its end
    // A placed item's move is unsettled until its effect has ended and every step it timed (its
    // clears, a missile's hits, which may come after input is back) has run.
    bool itemMoveUnsettled = false;
    int effectStepsToCome = 0;
    bool breakSoundReady = true;
    // The landing prompts on the hall now, so a finger's move clears them without a search by name.
    std::vector<eng::RefPtr<eng::Node>> prompts_;
    std::vector<std::shared_ptr<MergeChain>> chains_;
    eng::SceneMembers members_{memberNames()};
    std::vector<eng::RefPtr<eng::EventListenerCustom>> listeners_;
    std::unique_ptr<HallBoard> board_;
    std::unique_ptr<HallCoins> coins_;
    std::unique_ptr<HallDuck> duck_;
    std::unique_ptr<HallEnd> end_;
    std::unique_ptr<HallKeys> keys_;
    std::unique_ptr<HallSave> save_;
    std::unique_ptr<HallScore> score_;
    std::unique_ptr<HallSettings> settings_;
    std::unique_ptr<HallSign> sign_;
    std::unique_ptr<HallStats> stats_;
    std::unique_ptr<HallTasks> tasks_;
    std::unique_ptr<HallTouches> touches_;
    std::unique_ptr<HallTutorial> tutorial_;
};
