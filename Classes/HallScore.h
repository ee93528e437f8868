#pragma once
#include <vector>

class GameHallLayer;
struct MergeChain;
class NumberScroller;

// The hall's score digits, the merge debris flying into the jar, the jar's figure and the board's jolt.
class HallScore {
  public:
    explicit HallScore(GameHallLayer& hall) : hall_(hall) {}
    // The four score digits at the members ge, shi, bai, qian (units first in digits()) and the
    // best score label.
    void initScore();
    // Points just gained (negative or 0 only refresh): redraws the digits and feeds the duck meter.
    void scoreChangeFunc(int delta);
    // Redraws the digits from the game state's score 0.2 s later (normal play only).
    void addScore();
    // The merged dice of a group of n dice of value `value` break into fragments that fly from the
    // chain's merge point into the jar, drawn around its z; this also starts the score update of the
    // merge (score - the chain's scoreBefore).
    void moveDiceToTrash(const MergeChain& chain, int n, int value);
    // The jar figure for the score (steps of 50, a celebration every 300).
    void manFunc();
    // A short damped jolt of the whole board, ending exactly where it started, 0.77 s later.
    void shockNodes();
    // The counters, the duck and the jar of a mode just entered or a restored game.
    void showRestoredCounters();
    // The digits of this score at once: its last four digits, or 9999 on fire from 9999 up.
    void showScoreDigits(int score);
    // Units, tens, hundreds, thousands.
    const std::vector<NumberScroller*>& digits() const { return digits_; }

  private:
    GameHallLayer& hall_;
    std::vector<NumberScroller*> digits_;
};
