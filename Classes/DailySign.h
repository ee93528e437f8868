#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Classes/InputHolds.h"
#include "Classes/ItemInfo.h"
#include "Classes/KeyScreen.h"
#include "engine/core/Scene.h"
#include "engine/scene/SceneBinding.h"
#include "engine/scene/SceneMembers.h"

namespace eng {
class Sprite;
}

// The sign-in reward kinds. Day 7's first reward may also be 0, which grants as DuckEnergy20.
enum class SpecialProps {
    DuckEnergy20 = 1,
    DuckEnergy50 = 2,
    DuckEnergy80 = 3,
    Item1 = static_cast<int>(ShopKind::Arm),
    Item2 = static_cast<int>(ShopKind::Bomb),
    Item3 = static_cast<int>(ShopKind::Missile)
};

// One day of a sign-in week: "day_1".."day_7", taken or not, its reward kind and, on day 7 only, the
// second reward kind (0 on other days).
struct signData {
    std::string name;
    bool isSign = false;
    int type = 0;
    int type_1 = 0;

    bool operator==(const signData&) const = default;
};

// The weekly sign-in (scene file "SignLayer", type "SignLayer"), opened by the hall once a day. A
// week runs Monday to Sunday; each day has a reward drawn when the week is first made, stored under
// "signArry%d/%d" once its first reward is claimed. The day's covered box is knocked open and the
// reward flies to the duck meter or the item bar. Claimed by OK, by the close button or after 10 s.
class DailySign : public eng::Layer,
                  public eng::SceneMemberAssigner,
                  public eng::SceneSelectorResolver,
                  public eng::SceneLoadedListener,
                  public KeyScreen {
  public:
    // Claimed: the box opens and the reward flies, until the layer is gone.
    bool goingAway() const override { return !canClaim_; }
    static constexpr int kDays = 7;
    static constexpr int64_t kSecondsPerDay = 86400;  // a UTC day, leap seconds aside
    using Week = std::vector<signData>;

    // The week's settings key for a moment (UTC seconds): "signArry<year>/<week>" with the ISO 8601
    // week-year and week (1..53), so every Monday-to-Sunday week has a key of its own.
    static std::string getWeekKey(int64_t utcSeconds);
    // The key earlier builds gave that moment's week: the calendar year and a number the week
    // containing 1 January shared with the week after it.
    static std::string getFormerWeekKey(int64_t utcSeconds);
    // The former key under which this week's record may still be stored, or nothing when that key
    // also named the week before.
    static std::optional<std::string> formerKeyOfThisWeek(int64_t utcSeconds);
    // Today's index in the week for a moment: 1 Monday .. 7 Sunday (UTC).
    static int todayIndex(int64_t utcSeconds);
    // A new random week (the engine's shared generator).
    static Week createWeekData();
    // The week stored under `key` as its text holds it, or nothing when the text is not a week: not
    // JSON, no array of seven days under the key, a member of the wrong type or a kind that is no
    // reward of its day.
    static std::optional<Week> loadWeekData(const std::string& text, const std::string& key);
    // The stored text of a week: {key: [{"day", "isSign", "type", "type_1"} x 7]}, pretty printed.
    static std::string dataToString(const std::string& key, const Week& week);
    // The duck meter boost of a kind, as the text "changePercent" carries: "80", "50" or "20".
    static std::string getAddPercent(int kind);

    bool init() override;
    bool assignMember(eng::Ref* target, const std::string& name, eng::Node* node) override;
    eng::Control::Handler resolveSelector(eng::Ref* target, const std::string& name) override;
    // Reads today's week, hides, and 0.5 s later shows itself if today is not yet taken; otherwise it
    // stays hidden and lets the task calendar open by itself.
    void onNodeLoaded(eng::Node* node) override;

    // Dresses the boxes: every day's reward icon, covers on the days not taken, the 10 s claim and,
    // the first time ever, the pointing hand 3 s later.
    void initUI();
    // A reward icon: the kind's picture at scale 0.35, nudged for the items, with its "percent"
    // overlay for the duck boosts.
    static void changeNodeSpr(eng::Node* node, int kind);
    // "okBtn", "xBtn": both claim today's reward.
    void okBtn(eng::Ref* sender, eng::Control::EventType event);
    void xBtn(eng::Ref* sender, eng::Control::EventType event);
    // Takes today's reward once: input comes back and the box opens; later calls do nothing.
    void claim();
    // Knocks today's box open and stores the week with today taken.
    void ActionRemove();
    // Today's rewards are the player's as the box opens: counted and stored in the same frame as
    // the day taken, so leaving while they fly loses nothing; the flights only show them.
    void grant();
    void saveToLocal();
    // The layer hides and today's rewards come forward over a dark board, then fly (flyCall).
    void getItemLayer();
    void flyCall(eng::Sprite* icon, eng::Sprite* second);
    // A star shows a duck boost reaching the duck meter: "duckMove", then "changePercent".
    void flyToTop(eng::Sprite* icon, int kind);
    // The item goes to its button on the bar: "reFreshItemBoard".
    void flyToBottom(eng::Sprite* icon, int kind);
    // Adds and stores one of the item of a kind (4, 5, 6) and aims its flight at the item's button.
    void recordNewItem(int kind);

    const Week& week() const { return week_; }
    int getToday() const { return today_; }
    const std::string& weekKey() const { return weekKey_; }
    // Today's reward may still be claimed.
    bool canClaim() const { return canClaim_; }
    eng::Node* member(const std::string& name) const { return members_.get(name); }

  private:
    // The icon and the cover of day 1..7 (the icon of 8 is day 7's second reward).
    eng::Node* icon(int day) const;
    eng::Node* cover(int day) const;
    // A pulsing rim around today's tile, behind the tiles, so the player sees which box opens.
    void markToday();
    // A copy of today's icon (or of the second one) over the board, coming forward with its glow.
    eng::Sprite* presentCopy(eng::Node* source, const eng::Vec2& to);
    // One reward has landed; after the last the blur, the dark board and the layer go.
    void landed();

    Week week_;
    int today_ = 1;
    std::string weekKey_;
    bool canClaim_ = true;
    int flying_ = 0;
    eng::Vec2 itemTarget_;  // world position of the item button the item flies to
    eng::RefPtr<eng::Node> dark_;
    InputHolds::Hold hold_;
    eng::SceneMembers members_{{"xtop", "xdown", "ytop", "ydown", "swallowNodeP", "itemNodeP", "parent"}};
};
