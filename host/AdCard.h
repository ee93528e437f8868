#pragma once

namespace host {

// A full-screen ad card as the player sees it in a window: an interstitial can be closed at once;
// a rewarded card counts down and pays only when it was watched to the end. The window layer
// advances it in real time while it is on screen and closes it on the player's click.
class AdCard {
  public:
    enum class Kind { Interstitial, Rewarded };

    AdCard(Kind kind, double rewardedSeconds)
        : kind_(kind), length_(kind == Kind::Rewarded ? rewardedSeconds : 0), remaining_(length_) {}

    Kind kind() const { return kind_; }
    void advance(double seconds) { remaining_ = remaining_ > seconds ? remaining_ - seconds : 0; }
    // Seconds still to watch, as the countdown shows them (rounded up).
    int countdownShown() const;
    // How much of the countdown has run, 0..1 (1 when there is none).
    double watchedPart() const { return length_ > 0 ? 1 - remaining_ / length_ : 1; }
    bool watched() const { return remaining_ <= 0; }
    // Closing now pays the reward.
    bool pays() const { return kind_ == Kind::Rewarded && watched(); }

  private:
    Kind kind_;
    double length_;
    double remaining_;
};

}  // namespace host
