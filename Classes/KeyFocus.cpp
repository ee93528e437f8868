#include "Classes/KeyFocus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/nodes/DrawNode.h"

namespace {

// A screen's main action, the first of these it has; without any, its first button.
constexpr const char* kMainSelectors[] = {
    "okBtn",         // the sign-in: claim
    "Restart1",      // the end screen: play again
    "ybtn",          // the shop: buy; the coin offer: watch the video
    "jili",          // the continue offer: watch the video
    "itemchoose",    // the duck's picker: take the gift
    "jumpToGG",      // the rating prompt: rate
    "Restart",       // a lost task: try again
    "btn1btn",       // the calendar: the day's first task
    "restartNo",     // the new-game question: keep playing
    "onCloseClick",  // the house interstitial: close
    "close",         // the settings panel: back to the game
};

// Its close or cancel button, the first found wins.
constexpr const char* kCloseSelectors[] = {"close", "xbtn", "closeitemchoose", "xjili",    "closeKeyHelp",
                                           "xBtn",  "Back", "onCloseClick",    "restartNo"};

// Buttons whose centres lie within this many points of height read as one row.
constexpr float kRowHeight = 40;
// The ring: a dark band under a bright one, a little outside the button.
constexpr float kRingOutset = 8, kRingBright = 3, kRingDark = 5.5f;
const eng::Color4F kRingColour(1.0f, 0.84f, 0.25f, 1.0f), kRingShade(0.08f, 0.1f, 0.25f, 0.6f);
constexpr int kRingZ = 1000;

eng::Vec2 centreOf(const eng::Control* control) {
    const eng::Size& size = control->getContentSize();
    return control->convertToWorldSpace({size.width / 2, size.height / 2});
}

bool pressable(const eng::Control* control) {
    return control && control->getParent() && control->canTakeTouches();
}

void collect(eng::Node* node, std::vector<eng::Control*>& out) {
    if (!node->isVisible()) return;
    if (auto* control = dynamic_cast<eng::Control*>(node);
        control && control->hasHandlers() && control->canTakeTouches())
        out.push_back(control);
    for (eng::Node* child : node->getChildren()) collect(child, out);
}

eng::Control* withSelector(const std::vector<eng::Control*>& buttons, const char* selector) {
    // The last drawn, as a touch would find it.
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it)
        if ((*it)->isBoundTo(selector)) return *it;
    return nullptr;
}

template <size_t N>
eng::Control* firstOf(const std::vector<eng::Control*>& buttons, const char* const (&selectors)[N]) {
    for (const char* selector : selectors)
        if (eng::Control* found = withSelector(buttons, selector)) return found;
    return nullptr;
}

eng::DrawNode* ringFor(const eng::Control* control) {
    eng::DrawNode* ring = eng::DrawNode::create();
    const eng::Size& size = control->getContentSize();
    const float x0 = -kRingOutset, y0 = -kRingOutset, x1 = size.width + kRingOutset,
                y1 = size.height + kRingOutset;
    const eng::Vec2 corners[] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (auto [radius, colour] : {std::pair{kRingDark, kRingShade}, std::pair{kRingBright, kRingColour}})
        for (int i = 0; i < 4; ++i) ring->drawSegment(corners[i], corners[(i + 1) % 4], radius, colour);
    ring->setName("keyFocus");
    return ring;
}

}  // namespace

std::vector<eng::Control*> KeyFocus::buttonsOf(eng::Node* screen) {
    std::vector<eng::Control*> buttons;
    if (screen) collect(screen, buttons);
    std::stable_sort(buttons.begin(), buttons.end(), [](const eng::Control* a, const eng::Control* b) {
        const eng::Vec2 pa = centreOf(a), pb = centreOf(b);
        const long rowA = std::lround(-pa.y / kRowHeight), rowB = std::lround(-pb.y / kRowHeight);
        return rowA != rowB ? rowA < rowB : pa.x < pb.x;
    });
    return buttons;
}

bool KeyFocus::click(eng::Control* control) {
    if (!control) return false;
    eng::RefPtr<eng::Control> keep(control);
    control->sendEvent(eng::Control::EventType::TouchDown);
    control->sendEvent(eng::Control::EventType::TouchUpInside);
    return true;
}

void KeyFocus::follow(eng::Node* screen) {
    if (screen == screen_.get() && (!screen || pressable(focused_.get()))) return;
    if (screen != screen_.get()) focused_ = nullptr;
    screen_ = screen;
    if (!screen) {
        focus(nullptr);
        return;
    }
    const std::vector<eng::Control*> buttons = buttonsOf(screen);
    eng::Control* main = firstOf(buttons, kMainSelectors);
    focus(main ? main : buttons.empty() ? nullptr : buttons.front());
}

void KeyFocus::focus(eng::Control* control) {
    if (ring_) ring_->removeFromParent();
    ring_ = nullptr;
    focused_ = control;
    if (!control) return;
    ring_ = ringFor(control);
    control->addChild(ring_.get(), kRingZ);
}

std::string KeyFocus::focusedSelector() const {
    if (!focused_) return "";
    const std::vector<std::string> selectors = focused_->getSelectors();
    return selectors.empty() ? focused_->getName() : selectors.front();
}

void KeyFocus::pressKey(const std::string& key) {
    if (!screen_) return;
    if (key == "Return" || key == "Space") {
        if (pressable(focused_.get())) click(focused_.get());
    } else if (key == "Escape") {
        click(firstOf(buttonsOf(screen_.get()), kCloseSelectors));
    } else if (key == "Tab") {
        moveBy(1);
    } else if (key == "shift+Tab") {
        moveBy(-1);
    } else if (key == "Left" || key == "Right" || key == "Up" || key == "Down") {
        moveTowards(key == "Left"    ? eng::Vec2(-1, 0)
                    : key == "Right" ? eng::Vec2(1, 0)
                    : key == "Up"    ? eng::Vec2(0, 1)
                                     : eng::Vec2(0, -1));
    }
}

// Tab's way: along the reading order, round from the last to the first.
void KeyFocus::moveBy(int step) {
    const std::vector<eng::Control*> buttons = buttonsOf(screen_.get());
    if (buttons.empty()) return;
    const auto at = std::find(buttons.begin(), buttons.end(), focused_.get());
    const long count = static_cast<long>(buttons.size());
    const long from = at == buttons.end() ? (step > 0 ? -1 : 0) : at - buttons.begin();
    focus(buttons[static_cast<size_t>(((from + step) % count + count) % count)]);
}

// An arrow's way: the nearest button that way, the straight line counting more than the side step;
// with none there the focus stays.
void KeyFocus::moveTowards(const eng::Vec2& way) {
    if (!pressable(focused_.get())) return moveBy(way.x + way.y > 0 ? 1 : -1);
    const eng::Vec2 from = centreOf(focused_.get());
    eng::Control* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (eng::Control* button : buttonsOf(screen_.get())) {
        const eng::Vec2 d = centreOf(button) - from;
        const float ahead = d.x * way.x + d.y * way.y, aside = std::fabs(d.x * way.y - d.y * way.x);
        if (button == focused_.get() || ahead <= 1) continue;
        const float score = ahead + 2 * aside;
        if (score < bestScore) {
            bestScore = score;
            best = button;
        }
    }
    if (best) focus(best);
}
