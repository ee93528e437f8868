/*
 * Draws the host's ads over the game and turns the player's touches and keys into closing them.
 * Each frame update() compares the window size and the host's ad state with the nodes on hand,
 * then builds, drops or advances what differs, so the nodes can be rebuilt at will while the
 * AdCard in the host keeps the real countdown. A press on the close button, or a key, goes through
 * closeCard(), which clears the view before telling the host. The card's nodes all hang under
 * card_, and the pointers to them are valid only while it is set. Shapes and texts are placed by
 * the constants at the top, measured from the middle of the screen.
 */
#include "host/AdCardView.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"
#include "host/AdCard.h"
#include "host/DesktopHost.h"

namespace host {
namespace {

using eng::Color3B;
using eng::Color4F;
using eng::Rect;
using eng::Vec2;

constexpr float kPi = std::numbers::pi_v<float>;

// Splits 0xRRGGBB into channels of 0..1: 0x2f80ed gives 47/255, 128/255 and 237/255, about 0.18,
// 0.50 and 0.93.
constexpr Color4F rgb(unsigned hex, float alpha = 1) {
    return {((hex >> 16) & 0xff) / 255.f, ((hex >> 8) & 0xff) / 255.f, (hex & 0xff) / 255.f, alpha};
}
// The casts to uint8_t keep the low eight bits, so 0x2d3640 >> 8 = 0x2d36 becomes 0x36, the green.
constexpr Color3B rgb3(unsigned hex) {
    return {static_cast<uint8_t>(hex >> 16), static_cast<uint8_t>(hex >> 8), static_cast<uint8_t>(hex)};
}

constexpr Color4F kBackdrop{0, 0, 0, 0.78f};
constexpr Color4F kPanel = rgb(0xffffff);
constexpr Color4F kInterHeader = rgb(0x2f80ed);
constexpr Color4F kRewardHeader = rgb(0x8e44ad);
constexpr Color4F kRingTrack = rgb(0xe6ddf0);
constexpr Color4F kDone = rgb(0x27ae60);
constexpr Color4F kBadge = rgb(0xffd54f);
constexpr Color4F kStar = rgb(0xf5b301);
constexpr Color4F kBannerStrip = rgb(0xeef2f6);
constexpr Color4F kBannerEdge = rgb(0xc5cfda);
constexpr Color3B kTextDark = rgb3(0x2d3640);
constexpr Color3B kTextGrey = rgb3(0x7a8794);

constexpr const char* kTitleFont = "fonts/title.fnt";
constexpr const char* kTextFont = "fonts/Font15.fnt";  // plain white: tinted where it is used
constexpr const char* kBadgeFont = "fonts/label.fnt";

// The card in its own space, origin at the middle of the screen. Its top edge stays put, so the
// close button is in one place whatever the card; a rewarded card is taller for its countdown.
constexpr float kPanelHalfWidth = 270, kPanelTop = 410, kCorner = 24, kHeaderHeight = 100;
// 410 - 100 / 2 = 360, the line on which the title, the badge and the close button are centred.
constexpr float kHeaderMid = kPanelTop - kHeaderHeight / 2;
// Measured down from the middle: an interstitial panel is 410 + 350 = 760 high, a rewarded one 410
// + 440 = 850. The extra 90 make room for the ring and the line under it.
constexpr float kInterBottom = -350, kRewardBottom = -440;
constexpr Vec2 kClose{kPanelHalfWidth - 50, kHeaderMid};
constexpr float kCloseRadius = 26;
constexpr float kCloseReach = 44;  // the button answers a little outside its disc
// The keyboard's focus ring around the close button, as the game draws its own.
constexpr float kFocusRadius = kCloseRadius + 9, kFocusWidth = 5;
constexpr Color4F kFocusColour{1.0f, 0.84f, 0.25f, 1.0f};
constexpr Vec2 kPicture{0, 90};
constexpr float kPictureHalfWidth = 220, kPictureHalfHeight = 200;
// With the ring's outer edge at 48 + 10 / 2 = 53, it spans y from -358 to -252, between the stars
// at -212 and the line at -400.
constexpr Vec2 kRing{0, -305};
constexpr float kRingRadius = 48, kRingWidth = 10, kDiscRadius = 36;
constexpr int kRingSteps = 64;

Vec2 screenMiddle() {
    const eng::Size size = eng::Director::getInstance()->getWinSize();
    return {size.width / 2, size.height / 2};
}

// The angle is in radians, counter-clockwise from the right, so kPi / 2 points up.
Vec2 polar(const Vec2& centre, float radius, float angle) {
    return centre + Vec2(std::cos(angle), std::sin(angle)) * radius;
}

// A convex outline with quarter-circle corners, counter-clockwise.
std::vector<Vec2> roundedRect(const Rect& r, float radius) {
    constexpr int kSteps = 8;
    // Centres of the corner arcs in the order bottom right, top right, top left, bottom left. Arc
    // c starts at (c - 1) * 90 degrees, so the first runs from -90 to 0 and the last from 180 to
    // 270, which joins them into one outline of 4 * 9 = 36 points. The radius must not exceed half
    // the shorter side, or the arcs would cross.
    const Vec2 corners[4] = {{r.getMaxX() - radius, r.getMinY() + radius},
                             {r.getMaxX() - radius, r.getMaxY() - radius},
                             {r.getMinX() + radius, r.getMaxY() - radius},
                             {r.getMinX() + radius, r.getMinY() + radius}};
    std::vector<Vec2> points;
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i <= kSteps; ++i)
            points.push_back(polar(corners[c], radius, (c - 1 + static_cast<float>(i) / kSteps) * kPi / 2));
    return points;
}

// drawSolidRect takes two opposite corners, not an origin and a size.
void fillRect(eng::DrawNode* d, const Rect& r, const Color4F& color) {
    d->drawSolidRect(r.origin, {r.getMaxX(), r.getMaxY()}, color);
}

// A five-pointed star as a pentagon and five points, so every piece is convex.
void drawStar(eng::DrawNode* d, const Vec2& centre, float radius, const Color4F& color) {
    std::vector<Vec2> inner, outer;
    for (int i = 0; i < 5; ++i) {
        // Outer point i stands at 90 + 72 * i degrees and inner point i 36 degrees further on, so
        // each tip lies between inner points i - 1 and i.
        const float a = kPi / 2 + i * 2 * kPi / 5;
        outer.push_back(polar(centre, radius, a));
        inner.push_back(polar(centre, radius * 0.45f, a + kPi / 5));
    }
    d->drawSolidPoly(inner, color);
    // (i + 4) % 5 is i - 1 wrapped round: the top tip, i = 0, at 90 degrees joins inner point 4 at
    // 54 degrees and inner point 0 at 126.
    for (int i = 0; i < 5; ++i) d->drawTriangle(inner[(i + 4) % 5], outer[i], inner[i], color);
}

// The advertiser's picture: a gift on a hill under the sun.
void drawProduct(eng::DrawNode* d, const Vec2& c) {
    const float left = c.x - kPictureHalfWidth, right = c.x + kPictureHalfWidth;
    const float bottom = c.y - kPictureHalfHeight;
    fillRect(d, Rect(left, bottom, 2 * kPictureHalfWidth, 2 * kPictureHalfHeight), rgb(0xcdebff));
    d->drawDot(c + Vec2(140, 120), 56, rgb(0xffe9a8));
    d->drawDot(c + Vec2(140, 120), 40, rgb(0xffd54f));
    // The hill: the top of a wide circle, cut by the picture's sides.
    const Vec2 hillCentre(c.x, bottom - 600);
    constexpr float kHillRadius = 680;
    // The angle at which the circle meets the picture's sides: asin(220 / 680), about 19 degrees
    // either way from the top. The crest stands 680 - 600 = 80 above the picture's bottom and the
    // sides about 43. The points run from right to left, with i = 8 at the crest, so the outline
    // closes along the bottom without crossing itself.
    const float edge = std::asin(kPictureHalfWidth / kHillRadius);
    std::vector<Vec2> hill{{right, bottom}};
    for (int i = 0; i <= 16; ++i)
        hill.push_back(polar(hillCentre, kHillRadius, kPi / 2 - edge + edge * i / 8));
    hill.push_back({left, bottom});
    d->drawSolidPoly(hill, rgb(0x7bc67e));
    // The gift: box, lid, ribbon and bow.
    fillRect(d, Rect(c.x - 90, c.y - 150, 180, 130), rgb(0xe74c3c));
    fillRect(d, Rect(c.x - 102, c.y - 20, 204, 40), rgb(0xc0392b));
    fillRect(d, Rect(c.x - 15, c.y - 150, 30, 170), rgb(0xf4c430));
    d->drawDot(c + Vec2(-28, 40), 24, rgb(0xf4c430));
    d->drawDot(c + Vec2(28, 40), 24, rgb(0xf4c430));
    d->drawDot(c + Vec2(-28, 40), 10, rgb(0xd4a017));
    d->drawDot(c + Vec2(28, 40), 10, rgb(0xd4a017));
    d->drawDot(c + Vec2(0, 28), 13, rgb(0xe0b020));
}

// Adds the label one level above the shapes drawn at the parent's level 0. An anchor of {0, 0.5}
// makes the text start at the given point instead of being centred on it. The result is null when
// the font is missing, so a caller that keeps it has to check.
eng::Label* addText(eng::Node* parent, const char* font, const std::string& text, const Vec2& at, float scale,
                    const Color3B& color, const Vec2& anchor = {0.5f, 0.5f}) {
    eng::Label* label = eng::Label::createWithBMFont(font, text);
    if (!label) return nullptr;  // the label has logged the missing font
    label->setAnchorPoint(anchor);
    label->setPosition(at);
    label->setScale(scale);
    label->setColor(color);
    parent->addChild(label, 1);
    return label;
}

}  // namespace

AdCardView* AdCardView::create(DesktopHost& host) {
    return eng::createAutoreleased<AdCardView>(host);
}

// Touches claimed by touchBegan() are swallowed, which is what keeps them from the game under the
// ads.
bool AdCardView::init(DesktopHost& host) {
    host_ = &host;
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](eng::Touch* t, eng::Event*) { return touchBegan(t); };
    listener->onTouchEnded = [this](eng::Touch* t, eng::Event*) { touchEnded(t); };
    listener->onTouchCancelled = [this](eng::Touch* t, eng::Event*) {
        // A cancelled touch gives up its press and can no longer close the card.
        if (t == closePress_) closePress_ = nullptr;
    };
    eng::Director::getInstance()->getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

Rect AdCardView::bannerRect() {
    return Rect(0, 0, eng::Director::getInstance()->getWinSize().width, kBannerHeight);
}

// In screen space, unlike kClose, which is relative to the card's middle. The square is 88 wide
// around a disc of 52.
Rect AdCardView::closeButtonRect() {
    const Vec2 at = screenMiddle() + kClose;
    return Rect(at.x - kCloseReach, at.y - kCloseReach, 2 * kCloseReach, 2 * kCloseReach);
}

// The order matters: a new size first throws away the old layout and sets builtFor_, which
// buildBanner() and buildCard() then read. A card dropped for a resize is rebuilt in the same
// call, and its countdown goes on from where it was because the seconds live in the host's AdCard.
void AdCardView::update(float dt) {
    const eng::Size size = eng::Director::getInstance()->getWinSize();
    if (size.width != builtFor_.width || size.height != builtFor_.height) {
        // Everything is laid out for the visible size; the host's state rebuilds it.
        if (banner_) banner_->removeFromParent();
        banner_ = nullptr;
        removeCard();
        builtFor_ = size;
    }
    if (!banner_ && host_->isBannerShown()) buildBanner();

    AdCard* card = host_->adCard();
    // The nodes go when the host has no card any more, or when it now has one of the other kind,
    // whose layout differs.
    if (card_ && (!card || (card->kind() == AdCard::Kind::Rewarded) != cardRewarded_)) removeCard();
    if (!card) return;
    // The frame that builds the card does not count: its dt covers time before the card was on
    // screen.
    if (card_)
        card->advance(dt);
    else
        buildCard(*card);
    showCountdown(*card);
}

bool AdCardView::touchBegan(eng::Touch* touch) {
    const Vec2 at = touch->getLocation();
    if (card_) {
        // The card covers the whole screen: no touch reaches the game under it.
        closePress_ = closeButtonRect().containsPoint(at) ? touch : nullptr;
        return true;
    }
    // Without a card only the banner strip takes touches, and they do nothing more there.
    return banner_ && bannerRect().containsPoint(at);
}

void AdCardView::touchEnded(eng::Touch* touch) {
    // Closing needs the same touch to go down and come up on the button. If the card was rebuilt
    // in between, removeCard() has cleared closePress_ and the release is ignored.
    if (!card_ || touch != closePress_) return;
    closePress_ = nullptr;
    if (!closeButtonRect().containsPoint(touch->getLocation())) return;
    closeCard();
}

void AdCardView::closeCard() {
    // The nodes and pointers go first, so that the view already counts as having no card while the
    // host runs the game's callbacks.
    removeCard();
    host_->closeAdCard();
}

// focusRing_ doubles as the permission for Enter and Space: before the ring is up they are taken
// but do nothing. Escape closes at any time, and the host pays only if the card was watched to the
// end.
bool AdCardView::pressKey(const std::string& key) {
    if (!card_) return false;
    if (key == "Escape" || ((key == "Return" || key == "Space") && focusRing_)) closeCard();
    return true;
}

// Does nothing when the ring is already there, so showCountdown() may call it every frame once the
// reward is earned.
void AdCardView::ringClose() {
    if (focusRing_ || !card_) return;
    auto* ring = eng::DrawNode::create();
    ring->drawCircle(kClose, kFocusRadius, 48, kFocusWidth, kFocusColour);
    ring->setName("keyFocus");
    card_->addChild(ring, 2);
    focusRing_ = ring;
}

void AdCardView::buildBanner() {
    const float width = builtFor_.width;
    banner_ = eng::Node::create();
    banner_->setName("adBanner");
    addChild(banner_, 0);
    eng::DrawNode* strip = eng::DrawNode::create();
    fillRect(strip, Rect(0, 0, width, kBannerHeight), kBannerStrip);
    fillRect(strip, Rect(0, kBannerHeight - 2, width, 2), kBannerEdge);
    // The square spans 24..88 by 18..82, which puts its middle at (56, 50), where the badge text
    // goes.
    strip->drawSolidPoly(roundedRect(Rect(24, 18, 64, 64), 12), kInterHeader);
    banner_->addChild(strip);
    addText(banner_, kBadgeFont, "AD", {56, 50}, 1, Color3B::white());
    addText(banner_, kTextFont, "Your banner ad here", {108, 60}, 1, rgb3(0x34495e), {0, 0.5f});
    addText(banner_, kTextFont, "Sponsored", {108, 32}, 0.75f, kTextGrey, {0, 0.5f});
}

void AdCardView::buildCard(const AdCard& card) {
    cardRewarded_ = card.kind() == AdCard::Kind::Rewarded;
    const Vec2 middle = screenMiddle();
    card_ = eng::Node::create();
    card_->setName("adCard");
    card_->setPosition(middle);
    addChild(card_, 1);

    eng::DrawNode* d = eng::DrawNode::create();
    card_->addChild(d);
    // The card's origin is the middle of the screen, so the backdrop starts at minus half the size
    // to reach the lower left corner.
    fillRect(d, Rect(-middle.x, -middle.y, builtFor_.width, builtFor_.height), kBackdrop);
    const float bottom = cardRewarded_ ? kRewardBottom : kInterBottom;
    const Rect panel(-kPanelHalfWidth, bottom, 2 * kPanelHalfWidth, kPanelTop - bottom);
    d->drawSolidPoly(roundedRect(panel, kCorner), kPanel);
    // The header: rounded at the top only, its lower corners squared off inside the panel.
    const Color4F header = cardRewarded_ ? kRewardHeader : kInterHeader;
    d->drawSolidPoly(
        roundedRect(Rect(panel.getMinX(), kPanelTop - kHeaderHeight, panel.size.width, kHeaderHeight),
                    kCorner),
        header);
    // Covers the lowest 24 units of the header, as high as the corner radius, and so fills both
    // rounded lower corners.
    fillRect(d, Rect(panel.getMinX(), kPanelTop - kHeaderHeight, panel.size.width, kCorner), header);
    d->drawSolidPoly(roundedRect(Rect(-kPanelHalfWidth + 22, kHeaderMid - 17, 56, 34), 8), kBadge);
    d->drawDot(kClose, kCloseRadius, rgb(0xffffff, 0.22f));
    // The sign flips the slope: 1 draws the cross's rising stroke and -1 the falling one.
    for (float s : {1.f, -1.f})
        d->drawSegment(kClose + Vec2(-11, -11 * s), kClose + Vec2(11, 11 * s), 3, kPanel);
    drawProduct(d, kPicture);
    for (int i = 0; i < 5; ++i) drawStar(d, {-96.f + 34 * i, -212}, 14, kStar);

    addText(card_, kTitleFont, cardRewarded_ ? "Rewarded video" : "Advertisement", {0, kHeaderMid}, 0.8f,
            Color3B::white());
    addText(card_, kTextFont, "AD", {-kPanelHalfWidth + 50, kHeaderMid}, 0.9f, rgb3(0x5a4300));
    addText(card_, kTextFont, "Your product here", {0, -160}, 1.2f, kTextDark);
    addText(card_, kTextFont, "4.8", {92, -212}, 0.85f, kTextGrey);
    if (!cardRewarded_) {
        addText(card_, kTextFont, "Sponsored - tap the cross to close", {0, -290}, 0.8f, kTextGrey);
        // An interstitial has no reward to lose, so its close button takes the keyboard at once.
        // ring_ stays null on this path, which makes showCountdown() return straight away.
        ringClose();
        return;
    }
    // The ring has a node of its own because it is cleared and redrawn every frame, while the rest
    // of the card is drawn once.
    ring_ = eng::DrawNode::create();
    card_->addChild(ring_, 1);
    digit_ = addText(card_, kTitleFont, "", kRing, 1, Color3B::white());
    if (digit_) digit_->setName("countdown");
    countdownLine_ = addText(card_, kTextFont, "", {0, -400}, 0.85f, kTextDark);
    // No real count is -1, so the showCountdown() that follows in the same update() fills in both
    // empty texts.
    digitShown_ = -1;
}

// All these nodes sit under card_, so their pointers must not outlive it. Calling it with no card
// up is harmless.
void AdCardView::removeCard() {
    if (card_) card_->removeFromParent();
    card_ = nullptr;
    ring_ = nullptr;
    focusRing_ = nullptr;
    digit_ = countdownLine_ = nullptr;
    closePress_ = nullptr;
}

void AdCardView::showCountdown(const AdCard& card) {
    if (!ring_) return;
    const bool done = card.watched();
    const float part = static_cast<float>(card.watchedPart());
    // The ring fills clockwise from the top as the seconds run.
    ring_->clear();
    ring_->drawCircle(kRing, kRingRadius, kRingSteps, kRingWidth, kRingTrack);
    // Rounded up, so the smallest progress already shows one piece. At 0 there are no steps, the
    // loop is skipped and nothing is divided by zero. Halfway gives 32 pieces, running from 90
    // degrees at the top down to -90 at the bottom.
    const int steps = static_cast<int>(std::ceil(kRingSteps * part));
    // The track's width lies half on each side of its radius: 43 to 53.
    const float inner = kRingRadius - kRingWidth / 2, outer = kRingRadius + kRingWidth / 2;
    for (int i = 0; i < steps; ++i) {
        const float from = kPi / 2 - 2 * kPi * part * i / steps;
        const float to = kPi / 2 - 2 * kPi * part * (i + 1) / steps;
        ring_->drawSolidPoly({polar(kRing, inner, from), polar(kRing, outer, from), polar(kRing, outer, to),
                              polar(kRing, inner, to)},
                             done ? kDone : kRewardHeader);
    }
    ring_->drawDot(kRing, kDiscRadius, done ? kDone : kRewardHeader);
    // From here on closing pays, so the close button gets its ring, and a tick takes the place of
    // the digit.
    if (done) {
        ringClose();
        ring_->drawSegment(kRing + Vec2(-15, 0), kRing + Vec2(-5, -11), 4, kPanel);
        ring_->drawSegment(kRing + Vec2(-5, -11), kRing + Vec2(16, 13), 4, kPanel);
    }

    const int shown = card.countdownShown();
    // The texts change only with the whole second. The count is rounded up, so it reaches 0 just
    // when the card is watched, and the last change also hides the digit and swaps the line.
    if (shown == digitShown_) return;
    digitShown_ = shown;
    if (digit_) {
        digit_->setString(std::to_string(shown));
        digit_->setVisible(!done);
    }
    if (countdownLine_)
        countdownLine_->setString(done ? "Reward earned - close to collect"
                                       : "Watch to the end for your reward");
}

}  // namespace host
