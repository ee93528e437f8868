#pragma once
#include <optional>
#include <string>
#include <vector>

#include "Classes/BoardDice.h"
#include "Classes/BoardDiceInfo.h"
#include "Classes/InputHolds.h"
#include "Classes/ItemInfo.h"
#include "Classes/SaveRecord.h"
#include "Classes/TaskDiceData.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/Types.h"
#include "engine/scene/SceneAnimationManager.h"

class Station;

// Normal play or a task of the calendar.
enum class GAME_MODEL { Normal = 0, Task = 1 };

// The one state object every screen reads and writes: the running game's numbers, the board's
// stations and dice, the hall's board node (where the game's timers run), the flags that keep
// screens out of each other's way and the remote values. Main thread only.
class GameState : public eng::Ref {
  public:
    static GameState* getInstance();

    // Pending piece values from the saved game, consumed by the next offered piece; 0 = none.
    int forcedTopValue = 0;
    int forcedDownValue = 0;
    bool forcedSingleKind = false;     // the pending values are a single's: no second die is drawn
    std::string forcedTurn;            // the pending pair's orientation; empty: as dealt
    int gameTime = 0;                  // whole seconds of the current game (the "saveTime" timer)
    std::string usedItemList;          // comma-joined item uses of the current game
    eng::RefPtr<eng::Node> boardNode;  // the hall's board: parent of stations, dice, piece and popups
    eng::RefPtr<eng::SceneAnimationManager> popupAnimation;  // plays the open popup's "in"/"out"
    eng::Vec2 pieceSlots[4];                                 // a piece's die places in its four turn states
    eng::Vec2 boardOrigin;                                   // origin of the station grid
    eng::Vec2 duckBarPos;                                    // world position of the duck meter bar
    int score = 0;
    bool isNewBest = false;
    int tutorialStep = -1;      // first-run tutorial counter; -1 = no tutorial running
    int forcedSingleValue = 0;  // value for the next single die; 0 = none
    // What chance decided in a recorded game, handed back when it is played again; each is used once.
    int forcedCoins = -1;  // the next piece's coins: bit 0 first die, bit 1 second; -1 drawn
    std::optional<std::vector<int>> forcedMissileTargets;  // the next missile's targets
    int forcedRescuePattern = -1;                          // the next continue's pattern; -1 drawn
    int forcedTaskStartScore = 0;                          // the next task's start score; 0 drawn
    std::optional<uint32_t> forcedMoveSeed;  // the seed the next landing piece gives the shared engine
    bool rotationEnabled = true;
    ShopKind shopItemKind = ShopKind::Arm;  // the item the shop was opened for
    eng::Vec2 itemIconPos[3];               // world positions of the three item buttons
    int itemCounts[3] = {0, 0, 0};
    // The end of a game holds input from the full board until the rescue or the new game; the duck
    // lesson holds it until the duck is tapped.
    InputHolds::Hold gameEndHold, duckLessonHold;
    float duckPercent = 0;           // duck meter, 0..100
    std::vector<Station*> stations;  // in load order; owned by boardNode
    BoardDice boardDice;             // the dice on the board, in order of arrival, and their sprites
    bool sevenAllowed = false;       // a 7 was made in this game
    bool duckGuideShowing = false;
    bool signLayerShowing = false;
    bool rescueUsed = false;  // the continue offer was shown in this game
    bool taskAutoOpenReady = false;
    int coinNum = 0;
    GAME_MODEL gameModel = GAME_MODEL::Normal;
    int taskGoalCount = 0;
    int taskCollected1 = 0;
    int taskCollected2 = 0;
    int taskGoalValue1 = 0;
    int taskGoalValue2 = 0;  // 0 = the task has one goal
    int taskIndex = 0;       // 0..2 within its day
    int taskStartScore = 0;
    std::vector<TaskDiceData> taskBoard;
    int taskNumber = 0;              // 1..3
    float rewardCoinProgress = 100;  // reward-coin offer, refilled by the "timer" timer
    bool coinsEnabled = true;
    // Remote values: "BuyItemNum", "CoinPercent", "RwdAddCoinNum", "ShowGradeScore".
    int buyItemNum = 1;
    int coinChance = 10;
    int rewardAddCoinNum = 1000;
    int gradeScoreThreshold = 1000;

    static constexpr int kMaxCoins = 99999;
    // Scores stay far below the int limit, so adding to one can never wrap.
    static constexpr int kMaxScore = 999'999'999;

    // Some input hold is held (see InputHolds): the hall's buttons and the piece refuse input.
    static bool inputLocked() { return InputHolds::getInstance()->any(); }

    // Takes every die off the board and empties the list; zeroes the task counters.
    void clearBoard();
    void resetTaskData();
    // Starts a new game: the hall answers "reCreate" ("restart" from the settings, else "over").
    void restartGame(bool fromSettings);

    int getCoinNum() const { return coinNum; }
    // Adds delta (a change, not a total), capped at kMaxCoins; redraws and stores the count.
    void setCoinNum(int delta);
    // Adds merged points to the score, saturating at kMaxScore.
    void addMergePoints(int points);
    // Coins a move earns (a merged coin die, a chain's praise): credited at once like setCoinNum, and
    // counted as the unsettled move's, so a save meanwhile stores the count that goes with its game.
    void earnCoins(int amount);

    // The unsettled move: from a piece's landing until its last cascade step (or a rescue until its
    // last cleared die); moves that overlap count as one. Until it has settled, a save stores
    // `stored` - the game before the move with the piece back in the tray, or the rescue's outcome -
    // and the coin count that goes with it: coinNum + coinsToCome - the coins earned meanwhile.
    void beginMove(SaveRecord stored, int coinsToCome = 0);
    // The tray changed during the move (an item armed or handed back, a gift taken): its save keeps
    // the tray as it is now, with the counts already stored for it.
    void keepTrayInMove();
    // One part of the unsettled move has settled; true when it was the last, and the coins that go
    // with the game in play are stored (the caller then stores the game).
    bool settleMove();
    // A new game: the unsettled move is forgotten; its coins stay earned.
    void abandonMove();
    bool moveUnsettled() const { return unsettledParts_ > 0; }
    // The game in play as a save record: score, tray piece, duck meter and the board's dice.
    SaveRecord currentRecord() const;

    // The game clock on boardNode: "saveTime", +1 s every second for ever.
    void startSchedule();
    // Stops the clock, zeroes it and the used-item list, and starts it again.
    void restartSchedule();
    int getGameTime() const { return gameTime; }
    // The reward-coin timer on boardNode: "timer", every 0.1 s the offer fills by 0.1 up to 100.
    void restartTimerSchedule();

    void additemList(const std::string& entry);

    // Whether the game in play is saved, and why: on while a game is in play, off from the loss of a
    // normal game until the next game or a rescue, so that a lost game never comes back.
    void setSaving(bool on, const char* reason);
    bool savingOn() const { return savingOn_; }
    const std::string& savingReason() const { return savingReason_; }
    // The saved game. saveInfoToFile() is the guarded save, the answer to "saveToFile": nothing
    // while saving is off, the tutorial runs or a task is played. saveOneObj() writes "DiceInfo" at
    // once: the game in play, or while a move is unsettled the game that goes with it.
    void saveInfoToFile();
    void saveOneObj();
    // Values of the offered piece's dice ("choiceNodeExit" on boardNode), 0 when absent.
    int SaveTopDice() const;
    int SaveDownDice() const;
    // The data half of restoring the saved game: reads "DiceInfo", applies its score, pending piece
    // values and duck meter, and returns its dice, each for a free station. HallSave::load() puts those
    // dice on the board as die sprites (with coin and the 7's look) and then calls
    // boardInfoToReplaySv(); it comes with the hall, which owns the die sprites.
    std::vector<SaveRecord::Dice> restoreSavedCounters();
    // Hands the coins, best score, item counts and board to the replay record as one step.
    void boardInfoToReplaySv();

    // Reports the game just finished ("game_over") or restarted ("game_restart"): the offered
    // piece goes into the replay record as a last step, the whole record and the game's coins, play
    // time and used items go out as one analytics event, the game is kept to be watched again
    // (with `finalScore`), and the record is emptied.
    void reportGameRecord(const std::string& event, int finalScore);
    // The board's dice as the replay record lists them.
    std::vector<BoardDiceInfo> boardInfo() const;

    // Utilities: the signed decimal at the start of s (after white space), 0 when there is none;
    // the distance truncated to an int; the angle from a to b in degrees.
    static long stolByme(const std::string& s);
    static int getDistance(const eng::Vec2& a, const eng::Vec2& b);
    static float getAngleForPoints(const eng::Vec2& a, const eng::Vec2& b);

  private:
    GameState() = default;
    void storeCoins();

    bool savingOn_ = true;
    std::string savingReason_ = "a game is in play";
    int unsettledParts_ = 0;
    SaveRecord unsettledRecord_;
    int unsettledCoins_ = 0;  // stored coins = coinNum + this, while a move is unsettled

    // The piece in the tray ("choiceNodeExit" on boardNode), or null.
    eng::Node* offeredPiece() const;
    // The value of the piece's die of that name, 0 when there is none.
    static int offeredValue(const eng::Node* piece, const char* name);
    // Timers need the hall's board node; without it nothing is scheduled.
    bool hasBoardNode(const char* timer) const;
};
