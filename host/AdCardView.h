#pragma once
#include <string>

#include "engine/core/Node.h"

namespace eng {
class DrawNode;
class Label;
class Touch;
}  // namespace eng

namespace host {

class AdCard;
class DesktopHost;

// The host's ads as a desktop player sees them in a window: a banner strip along the bottom edge
// and, while the host has a card up, a full-screen card with its close button and, for a rewarded
// card, the countdown. It is meant to be the Director's overlay, so it draws over any scene, takes
// touches before the game and runs on host time: the countdown goes on while the card keeps the
// game in the background.
class AdCardView : public eng::Node {
  public:
    // The banner's height in design points: the hall keeps this strip free, below the tray.
    static constexpr float kBannerHeight = 100;

    static AdCardView* create(DesktopHost& host);
    using eng::Node::init;
    bool init(DesktopHost& host);

    bool isCardShown() const { return card_ != nullptr; }
    bool isBannerShown() const { return banner_ != nullptr; }
    // In design points, for the visible size now.
    static eng::Rect bannerRect();
    static eng::Rect closeButtonRect();

    // Follows the host: the banner once shown, the card while it is up, the countdown in real time.
    void update(float dt) override;
    // A key while a card is up (true: the card took it, as it takes every key then). Esc skips the
    // card; Enter or Space press its close, ringed, once it may be closed without loss (at once for
    // an interstitial, when the reward is earned for a rewarded one).
    bool pressKey(const std::string& key);
    // The close button has the keyboard's focus.
    bool isCloseFocused() const { return focusRing_ != nullptr; }

  private:
    bool touchBegan(eng::Touch* touch);
    void touchEnded(eng::Touch* touch);
    void buildBanner();
    void buildCard(const AdCard& card);
    void removeCard();
    void showCountdown(const AdCard& card);
    void closeCard();
    void ringClose();

    DesktopHost* host_ = nullptr;
    eng::Size builtFor_;
    eng::Node* banner_ = nullptr;  // children of this view, or null
    eng::Node* card_ = nullptr;
    bool cardRewarded_ = false;
    eng::DrawNode* ring_ = nullptr;  // the rewarded card's countdown ring, digit and line
    eng::Label* digit_ = nullptr;
    eng::Label* countdownLine_ = nullptr;
    int digitShown_ = -1;
    eng::Node* focusRing_ = nullptr;    // around the close button while Enter closes the card
    eng::Touch* closePress_ = nullptr;  // the touch that went down on the close button
};

}  // namespace host
