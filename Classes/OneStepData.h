#pragma once
#include <string>
#include <vector>

#include "Classes/BoardDiceInfo.h"

// One step of the replay record. Which of the fields matter depends on the kind of step (see
// UserReplayTool::getGameReplayData); "-1" marks a text that was not set.
struct OneStepData {
    std::string FstType = "-1";  // value of the first (top) die placed, or an item piece's kind
    std::string SndType = "-1";  // value of a pair's second die
    std::string FstPos = "-1";   // station tag where the first die landed
    std::string SndPos = "-1";   // station tag of the second die
    bool FstCoin = false;
    bool SndCoin = false;
    std::string RoteType = "-1";         // a pair's turn state: "Top", "Right", "Down" or "Left"
    std::vector<BoardDiceInfo> BoardIf;  // board snapshot
    std::string startCoinNum = "-1";     // coins at the snapshot
    std::string bestScore = "-1";        // stored best score at the snapshot
    std::string propInfo = "-1";         // the three item counts, "%d,%d,%d"
    bool InActive = false;               // the app went to the background
    bool Active = false;                 // the app came back to the foreground
    bool IsRescue = false;
    std::string RescueType = "-1";       // the continue's pattern number
    std::string BuyCoinNum = "-1";       // coins received from the reward-coin offer
    std::string SpdCoinNum = "-1";       // coins spent on an item
    std::string PropType = "-1";         // the shop's caption of what was bought
    std::vector<std::string> BrokenArr;  // "%02d" tags of the dice a missile destroyed
};
