#pragma once
#include <string>
#include <vector>

#include "Classes/BoardDiceInfo.h"
#include "Classes/OneStepData.h"
#include "Classes/ReplayFacts.h"

// The in-memory record of the running game, step by step. The inherited fields are the current step,
// being filled; nowStepUpload() moves it to the finished steps. Nothing of it is stored: it is sent
// as one compact JSON text when a game ends or is restarted.
class UserReplayTool : public OneStepData {
  public:
    static UserReplayTool* getInstance();
    UserReplayTool(const UserReplayTool&) = delete;
    UserReplayTool& operator=(const UserReplayTool&) = delete;

    // Appends a copy of the current step to the finished steps and starts a fresh one.
    void nowStepUpload();
    // {"OneGameDataArray":[...]} over the finished steps, with no space or newline anywhere.
    std::string getGameReplayData() const;
    // Forgets the finished steps; the current step stays as it is.
    void clearGameReplayData();
    size_t finishedStepCount() const { return steps_.size(); }
    const std::vector<OneStepData>& finishedSteps() const { return steps_; }

    // What the kept replay holds beside the record, one entry per finished step.
    const std::vector<ReplayFacts>& finishedFacts() const { return facts_; }
    // The score and board a piece finds as it lands: noted for the step being filled.
    void noteBoard(int score, float duckPercent, std::vector<BoardDiceInfo> board, int piece);
    // The seed the shared random engine took as the piece landed.
    void noteSeed(uint32_t seed) { currentFacts_.seed = seed; }
    // Game seconds since the record's first step (the clock stops in the background).
    double elapsed() const;
    // A task begins: its steps are the ones from here on, its times counted from now.
    void noteTaskStart();
    size_t taskFirstStep() const { return taskFrom_; }
    double taskStartTime() const { return taskTime_; }
    // The compact JSON text of these steps, as getGameReplayData() makes it.
    static std::string recordText(const std::vector<OneStepData>& steps);

    // Deletes every newline and every space character.
    static void trim(std::string& text);

    // Writers of a placed piece. Each starts the move afresh (no broken dice yet); the placement
    // sends the step once the move is complete.
    void setSingleStep(int value, int tag, bool coin);  // a single die, or an item piece by kind
    void setPairStep(int topValue, int downValue, int tag, const std::string& roteType, bool fstCoin,
                     bool sndCoin);
    void addBrokenDice(int tag);  // a missile target

    // Writers that send the step at once.
    void uploadSnapshot(int coinNum, int bestScore, const int (&itemCounts)[3],
                        const std::vector<BoardDiceInfo>& board);
    void uploadItemBought(int price, const std::string& caption);
    void uploadRewardCoin(int coins);
    void uploadRescue(int pattern);
    void uploadInActive();
    void uploadActive();
    // The offered piece's values when a game ends or restarts; a value of 0 (no die) is not written.
    void uploadOfferedPiece(int topValue, int downValue);

  private:
    UserReplayTool() = default;

    std::vector<OneStepData> steps_;
    std::vector<ReplayFacts> facts_;
    ReplayFacts currentFacts_;
    double startTime_ = 0;  // the Director's time at the first finished step
    size_t taskFrom_ = 0;
    double taskTime_ = 0;
};
