/*
 * Runs the daily sign-in: it loads or draws a week of seven rewards, shows the week, and pays out
 * today's. Loading fixes the week, its key and today's index, and the layer appears half a second
 * later if today is unclaimed. Both buttons and a ten-second timer end in claim(), which grants
 * and stores the reward before any animation starts. The box then opens, copies of the reward come
 * forward on the board, and each flies to its place. landed() counts the arrivals and removes the
 * layer after the last one.
 */
#include "Classes/DailySign.h"

#include <ctime>

#include "Classes/AudioCtrl.h"
#include "Classes/FrameBackdrop.h"
#include "Classes/GameHallShared.h"
#include "Classes/GameState.h"
#include "Classes/ItemInfo.h"
#include "Classes/NewPlayerLead.h"
#include "Classes/SettingsKeys.h"
#include "Classes/SpecialEfficiency.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/nodes/MotionStreak.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Json.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/scene/SceneAnimationManager.h"
#include "rapidjson/prettywriter.h"
#include "rapidjson/stringbuffer.h"

namespace {

using gamehall::worldOf;

// How each reward kind looks: its picture, the overlay naming a duck boost, and the nudge that
// centres an item's picture in its box.
struct RewardLook {
    const char* icon;
    const char* overlay;  // or null
    eng::Vec2 nudge;
};
constexpr RewardLook kLooks[] = {
    {"r_daoju1.png", "r_daoju3.png", {0, 0}},  // 1: duck +20 (0 shows and grants as this)
    {"r_daoju1.png", "r_daoju2.png", {0, 0}},  // 2: duck +50
    {"r_daoju1.png", "r_daoju4.png", {0, 0}},  // 3: duck +80
    {"r_daoju8.png", nullptr, {-5, 10}},       // 4: item 1
    {"r_daoju9.png", nullptr, {-5, 10}},       // 5: item 2
    {"r_daoju10.png", nullptr, {-5, 15}},      // 6: item 3
};
constexpr int numberOf(SpecialProps kind) {
    return static_cast<int>(kind);
}
constexpr int kFirstReward = numberOf(SpecialProps::DuckEnergy20),
              kLastReward = numberOf(SpecialProps::Item3);
bool isRewardKind(int kind) {
    return kind >= kFirstReward && kind <= kLastReward;
}
// A kind outside 1..6 falls back to the first look, which is how day 7's kind 0 gets the +20
// picture. Kind 5 reads index 4. The table must therefore keep the order of the kind numbers.
const RewardLook& lookOf(int kind) {
    return kLooks[(isRewardKind(kind) ? kind : kFirstReward) - 1];
}
bool isItemKind(int kind) {
    return kind >= numberOf(SpecialProps::Item1) && kind <= numberOf(SpecialProps::Item3);
}
// Day 7's first reward: 0 (granted as the smallest boost) or a duck boost.
bool isLastDayFirstKind(int kind) {
    return kind >= 0 && kind <= numberOf(SpecialProps::DuckEnergy80);
}

constexpr float kIconScale = 0.35f;
const eng::Vec2 kOverlayAt{45, 4};

constexpr float kShowAfter = 0.5f;
constexpr float kAutoClaim = 10;
constexpr float kHandAfter = 3;
// The hand's fingertip lies 75 points right of and below its corner: so it taps the claim button's
// right half with the whole hand above the line under the button.
const eng::Vec2 kHandFromCentre{10, -68};
constexpr int kHandZ = 20002;
const eng::Vec2 kTileAboveCover{0, 12};  // a day's tile sits 12 points above its cover
constexpr float kTodayPulseSeconds = 0.6f;
// The blur is given 199, the dark sheet 200 and the reward copies 202, so the copies stay bright
// while what lies beneath is dimmed.
constexpr int kBlurZ = 199;

// The box opening.
constexpr int kShakeMoves = 12;
constexpr float kShakeStep = 0.07f, kShakeWidth = 2;
constexpr float kTiltWait = 0.2f, kTiltSeconds = 0.2f, kTilt = -25;
constexpr float kPlateFade = 0.1f, kFallSeconds = 0.5f;
const eng::Vec2 kFallBy{90, -420};
constexpr float kPulseScale = 1.2f;
constexpr float kBeforeBounce = 1.2f, kAfterBounce = 0.3f;
// Equals the twelve pulse steps plus kBeforeBounce, 12 x 0.07 + 1.2 = 2.04, so that day 7's second
// icon bounces together with the first. A change to kShakeMoves, kShakeStep or kBeforeBounce has
// to be carried over here.
constexpr float kSecondIconWait = 2.04f;
constexpr float kSwallowInSeconds = 0.6f;
constexpr int kEffectZ = 10;

// The rewards coming forward and flying.
constexpr int kDarkZ = 200, kCopyZ = 202;
constexpr uint8_t kDarkOpacity = 150;
constexpr float kForwardSeconds = 0.7f;
constexpr float kDay7Apart = 120;
constexpr float kGlowScale = 0.6f;
constexpr float kStarSeconds = 1, kStarScale = 0.9f;
const eng::Vec2 kDuckBarAim{-78, 5};
constexpr float kBend = 200;
constexpr int kJitter = 50;
constexpr float kStreakFade = 0.2f;

// Scale to 0.4, 0.3 and back to the icon's 0.35: the box's reward shows itself.
eng::FiniteTimeAction* iconBounce() {
    return eng::Sequence::create(eng::ScaleTo::create(0.2f, 0.4f), eng::ScaleTo::create(0.1f, 0.3f),
                                 eng::ScaleTo::create(0.1f, kIconScale));
}

eng::Vec2 centreOf(const eng::Node* node) {
    const eng::Size& size = node->getContentSize();
    return {size.width / 2, size.height / 2};
}

// Multiplies the node's own scale by that of each ancestor: an icon at 0.35 under a parent at 2
// gives 0.7. presentCopy divides two such products to carry a size from one parent to another.
float worldScale(const eng::Node* node) {
    float scale = 1;
    for (; node; node = node->getParent()) scale *= node->getScale();
    return scale;
}

eng::Node* childAt(const eng::Node* parent, int index) {
    if (!parent || index < 0 || index >= static_cast<int>(parent->getChildren().size())) return nullptr;
    return parent->getChildren()[static_cast<size_t>(index)];
}

// The reward kind's picture with its overlay, for a fresh sprite or one of the boxes' icons.
void dress(eng::Sprite* sprite, int kind) {
    const RewardLook& look = lookOf(kind);
    sprite->setTexture(look.icon);
    // Takes off the overlay of an earlier dressing first, so a sprite changed from a duck boost to
    // an item does not keep its percentage.
    sprite->removeChildByName("percent");
    if (!look.overlay) return;
    eng::Sprite* overlay = eng::Sprite::create(look.overlay);
    overlay->setPosition(kOverlayAt);
    sprite->addChild(overlay, 1, "percent");
}

eng::EventDispatcher& events() {
    return eng::Director::getInstance()->getEventDispatcher();
}

}  // namespace

// ---------------------------------------------------------------- the week

std::string DailySign::getWeekKey(int64_t utcSeconds) {
    // The ISO 8601 week: numbered in the year of its Thursday, so the week across a new year is one
    // week and no two weeks share a number.
    const int d = todayIndex(utcSeconds);
    // Monday is d = 1 and moves three days forward, Sunday is d = 7 and moves three days back, so
    // all seven days reach the same Thursday. When 1 January is a Friday, d = 5 steps back one day
    // and the key carries the old year.
    const std::time_t thursday = static_cast<std::time_t>(utcSeconds + (4 - d) * kSecondsPerDay);
    std::tm utc{};
    gmtime_r(&thursday, &utc);
    return SettingsKeys::signArry(utc.tm_year + 1900, utc.tm_yday / 7 + 1);
}

// Finds records already stored under the former numbering, so its arithmetic has to keep giving
// the same numbers. For a Monday with y = 11 and d = 1, r is 3 and w = (11 + 4 - 1) / 7 = 2. The
// Sunday after it has y = 17 and d = 7, and 20 / 7 is again 2.
std::string DailySign::getFormerWeekKey(int64_t utcSeconds) {
    const std::time_t now = static_cast<std::time_t>(utcSeconds);
    std::tm utc{};
    gmtime_r(&now, &utc);
    const int d = todayIndex(utcSeconds);
    const int y = utc.tm_yday;
    const int r = (y - d) % 7;  // negative while y < d
    const int w = (y + (r != 0 ? 7 - r : 0) - 1) / 7;
    return SettingsKeys::signArry(utc.tm_year + 1900, w);
}

std::optional<std::string> DailySign::formerKeyOfThisWeek(int64_t utcSeconds) {
    const std::string former = getFormerWeekKey(utcSeconds);
    // The week after the one holding 1 January had the same former key: a record there may be the
    // week before's, whose taken days would hide this week's.
    if (former == getFormerWeekKey(utcSeconds - kDays * kSecondsPerDay)) return std::nullopt;
    return former;
}

// Monday is 1 and Sunday 7, where tm_wday has Sunday as 0. The day is taken in UTC, so it changes
// at midnight UTC whatever the device's time zone.
int DailySign::todayIndex(int64_t utcSeconds) {
    const std::time_t now = static_cast<std::time_t>(utcSeconds);
    std::tm utc{};
    gmtime_r(&now, &utc);
    return utc.tm_wday == 0 ? kDays : utc.tm_wday;
}

DailySign::Week DailySign::createWeekData() {
    Week week;
    for (int day = 1; day <= kDays; ++day) {
        signData entry{"day_" + std::to_string(day)};
        if (day < kDays) {
            entry.type = eng::Random::uniformInt(kFirstReward, kLastReward);
        } else {
            // Day 7 pays twice, a duck boost and an item. The boost's range starts at 0, which
            // looks and grants like 1, so both numbers mean +20.
            entry.type = eng::Random::uniformInt(0, numberOf(SpecialProps::DuckEnergy80));
            entry.type_1 =
                eng::Random::uniformInt(numberOf(SpecialProps::Item1), numberOf(SpecialProps::Item3));
        }
        week.push_back(entry);
    }
    return week;
}

// All or nothing: text that does not parse, a missing key, a count other than seven, a field of
// the wrong type or a kind out of range gives nullopt, and the caller keeps its freshly drawn
// week. Callers can then index the result by day without further checks.
std::optional<DailySign::Week> DailySign::loadWeekData(const std::string& text, const std::string& key) {
    rapidjson::Document doc;
    std::string problem;
    if (!eng::parseJson(text, doc, problem) || !doc.IsObject()) return std::nullopt;
    auto days = doc.FindMember(key.c_str());
    if (days == doc.MemberEnd() || !days->value.IsArray() || days->value.Size() != kDays) return std::nullopt;
    Week week;
    for (const rapidjson::Value& stored : days->value.GetArray()) {
        if (!stored.IsObject()) return std::nullopt;
        auto name = stored.FindMember("day");
        auto taken = stored.FindMember("isSign");
        auto type = stored.FindMember("type");
        auto second = stored.FindMember("type_1");
        const auto end = stored.MemberEnd();
        if (name == end || taken == end || type == end || second == end || !name->value.IsString() ||
            !taken->value.IsBool() || !type->value.IsInt() || !second->value.IsInt())
            return std::nullopt;
        week.push_back(
            {name->value.GetString(), taken->value.GetBool(), type->value.GetInt(), second->value.GetInt()});
    }
    // Only kinds the week could have drawn: each of them has a picture and a grant.
    for (int day = 1; day <= kDays; ++day) {
        // The rules differ by day: 0 is refused on days 1 to 6 but accepted as day 7's first kind,
        // and type_1 is checked on day 7 alone, the one day that uses it.
        const signData& entry = week[static_cast<size_t>(day - 1)];
        const bool fits = day < kDays ? isRewardKind(entry.type)
                                      : isLastDayFirstKind(entry.type) && isItemKind(entry.type_1);
        if (!fits) return std::nullopt;
    }
    return week;
}

// Writes what loadWeekData reads, so the four field names and their types must change in both
// together. type_1 is written for every day because the reader refuses an entry without it.
std::string DailySign::dataToString(const std::string& key, const Week& week) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key(key.c_str());
    w.StartArray();
    for (const signData& entry : week) {
        w.StartObject();
        w.Key("day");
        w.String(entry.name.c_str());
        w.Key("isSign");
        w.Bool(entry.isSign);
        w.Key("type");
        w.Int(entry.type);
        w.Key("type_1");
        w.Int(entry.type_1);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return buffer.GetString();
}

// Returned as text because the "changePercent" event carries it that way; grant() turns it into a
// number. The default covers kinds 0 and 1. Items are sorted out by the callers before they get
// here.
std::string DailySign::getAddPercent(int kind) {
    switch (static_cast<SpecialProps>(kind)) {
        case SpecialProps::DuckEnergy80:
            return "80";
        case SpecialProps::DuckEnergy50:
            return "50";
        default:
            return "20";
    }
}

// Stores the whole week under weekKey_, even when it was read under the former key, so the next
// load finds it at the first attempt.
void DailySign::saveToLocal() {
    week_[static_cast<size_t>(today_ - 1)].isSign = true;
    writeSetting(TextSetting{weekKey_.c_str(), ""}, dataToString(weekKey_, week_));
}

// ---------------------------------------------------------------- the layer

bool DailySign::init() {
    return eng::Layer::init();
}

bool DailySign::assignMember(eng::Ref*, const std::string& name, eng::Node* node) {
    return members_.assign(name, node);
}

eng::Control::Handler DailySign::resolveSelector(eng::Ref*, const std::string& name) {
    if (name == "okBtn") return [this](eng::Ref* s, eng::Control::EventType e) { okBtn(s, e); };
    if (name == "xBtn") return [this](eng::Ref* s, eng::Control::EventType e) { xBtn(s, e); };
    return {};
}

void DailySign::onNodeLoaded(eng::Node*) {
    // The clock is read once, so the key, the day and the former key agree even around midnight.
    // They stay fixed while the layer is open: a claim made after midnight still takes the day
    // that was shown.
    const int64_t now = eng::WallClock::get().nowSeconds();
    // Drawn before the stored text is looked at, so week_ has seven entries whatever the setting
    // holds. The draw is written only by a claim, so a week without one is drawn afresh at the
    // next load.
    week_ = createWeekData();
    weekKey_ = getWeekKey(now);
    today_ = todayIndex(now);
    std::string storedKey = weekKey_;
    std::string stored = readSetting(TextSetting{weekKey_.c_str(), ""});
    // A week stored by an earlier build under its own number is still this week's record; the next
    // claim stores it under this week's key.
    if (std::optional<std::string> former = formerKeyOfThisWeek(now); stored.empty() && former) {
        // The key changes along with the text because it is used twice: as the setting's name and
        // as the name of the member inside the stored JSON.
        storedKey = *former;
        stored = readSetting(TextSetting{storedKey.c_str(), ""});
    }
    if (!stored.empty()) {
        if (std::optional<Week> week = loadWeekData(stored, storedKey))
            week_ = *week;
        else
            // Today's reward is offered from a new week rather than none at all.
            LOG_WARN("sign-in: the stored week %s cannot be read; a new week is drawn", storedKey.c_str());
    }
    setVisible(false);
    scheduleOnce(
        [this](float) {
            GameState* state = GameState::getInstance();
            if (week_[static_cast<size_t>(today_ - 1)].isSign) {
                // Nothing to show today: the duck's guide need not wait for the sign-in.
                state->taskAutoOpenReady = true;
                state->signLayerShowing = false;
                return;
            }
            // This blur comes off in landed(), so every path of the reward flight has to end
            // there, including those where a sprite or the item is missing.
            SpecialEfficiency::instance()->addSpriteBlurer(kBlurZ);
            setVisible(true);
            // Held until claim() releases it, which the buttons and the timer all reach.
            hold_ = InputHolds::getInstance()->take("sign-in");
            if (eng::SceneAnimationManager* timelines = eng::SceneAnimationManager::of(this))
                timelines->runAnimationsForSequenceNamed("in");
            initUI();
        },
        kShowAfter, "showSign");
}

// The children of "itemNodeP" stand in day order, and an eighth one, asked for as kDays + 1, is
// day 7's second reward. Null when the scene file has fewer.
eng::Node* DailySign::icon(int day) const {
    return childAt(member("itemNodeP"), day - 1);
}

eng::Node* DailySign::cover(int day) const {
    return childAt(member("swallowNodeP"), day - 1);
}

void DailySign::changeNodeSpr(eng::Node* node, int kind) {
    auto* sprite = dynamic_cast<eng::Sprite*>(node);
    if (!sprite) return;
    dress(sprite, kind);
    sprite->setScale(kIconScale);
    // The nudge is added to the position the node already has, so a second call on the same node
    // would shift it again. initUI calls this once per icon.
    sprite->setPosition(sprite->getPosition() + lookOf(kind).nudge);
}

void DailySign::initUI() {
    for (int day = 1; day <= kDays; ++day) {
        const signData& entry = week_[static_cast<size_t>(day - 1)];
        changeNodeSpr(icon(day), entry.type);
        if (day == kDays) changeNodeSpr(icon(kDays + 1), entry.type_1);
        // A claimed day loses its cover and shows its reward. Any other day, a missed one
        // included, keeps the cover and hides the icon, so the reward is not seen before the
        // claim.
        if (eng::Node* box = entry.isSign ? cover(day) : icon(day)) box->setVisible(false);
        if (day == kDays && !entry.isSign)
            if (eng::Node* second = icon(kDays + 1)) second->setVisible(false);
    }
    markToday();
    // Without an answer the reward is claimed by itself after ten seconds. claim() cancels this
    // timer by its key.
    scheduleOnce([this](float) { claim(); }, kAutoClaim, "dailysign");
    if (readSetting(SettingsKeys::showedHand)) return;
    // Set when the hand is scheduled, not when it appears, so a player who claims within the three
    // seconds will not be shown it another time.
    writeSetting(SettingsKeys::showedHand, true);
    scheduleOnce(
        [](float) {
            // The board is looked up when the timer fires, and without one no hand is made.
            eng::Node* board = GameState::getInstance()->boardNode.get();
            if (board) NewPlayerLead::create()->clickAction(centreOf(board) + kHandFromCentre, false, kHandZ);
        },
        kHandAfter, "dailysignHand");
}

void DailySign::markToday() {
    // The covers' node lies on the tiles' one, at its origin; the rim goes behind the tiles.
    eng::Node* box = cover(today_);
    eng::Node* tiles = box && box->getParent() ? box->getParent()->getParent() : nullptr;
    if (!tiles) return;
    eng::Sprite* rim = eng::Sprite::create(today_ == kDays ? "sign_today7.png" : "sign_today.png");
    // The cover's position is relative to the covers' node, while the rim becomes a child of the
    // tiles' node one level up, so both offsets are added.
    rim->setPosition(box->getParent()->getPosition() + box->getPosition() + kTileAboveCover);
    tiles->addChild(rim, -1, "today");
    rim->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::FadeTo::create(kTodayPulseSeconds, 110), eng::FadeTo::create(kTodayPulseSeconds, 255))));
}

void DailySign::okBtn(eng::Ref*, eng::Control::EventType event) {
    // The callback holds a reference, so the layer still exists if the button effect finishes
    // after it has left the scene.
    eng::RefPtr<DailySign> self(this);
    SpecialEfficiency::instance()->BtnEffect(event, member("ytop"), member("ydown"),
                                             [self] { self->claim(); });
}

// Closing claims too: the reward is paid just as with the other button, and there is no way to
// dismiss the layer without it.
void DailySign::xBtn(eng::Ref*, eng::Control::EventType event) {
    eng::RefPtr<DailySign> self(this);
    SpecialEfficiency::instance()->BtnEffect(event, member("xtop"), member("xdown"),
                                             [self] { self->claim(); });
}

void DailySign::claim() {
    // Two buttons and a timer lead here and the layer stays alive during the animation. The flag
    // is cleared before anything is granted, so a second press or a late timer pays nothing.
    if (!canClaim_) return;
    canClaim_ = false;
    hold_.release();
    unschedule("dailysign");
    ActionRemove();
    // The hand goes also when the time ran out: it would stay on the board, faded, under its name.
    if (eng::Node* board = GameState::getInstance()->boardNode.get()) board->removeChildByName("hand");
    unschedule("dailysignHand");
    GameState::getInstance()->signLayerShowing = false;
}

void DailySign::ActionRemove() {
    eng::Node* today = icon(today_);
    eng::Node* box = cover(today_);
    if (today) today->setVisible(true);
    if (today_ == kDays)
        if (eng::Node* second = icon(kDays + 1)) {
            second->setVisible(true);
            second->runAction(eng::Sequence::create(eng::DelayTime::create(kSecondIconWait), iconBounce()));
        }
    // Granted and recorded before the animation begins: leaving the game in the middle of it
    // neither loses the reward nor offers the same day again. What follows only shows a reward the
    // player already has.
    grant();
    saveToLocal();
    if (!box || !box->getParent()) {
        LOG_WARN("sign-in: the scene file has no cover for day %d; the reward comes at once", today_);
        getItemLayer();
        return;
    }
    eng::Node* covers = box->getParent();
    const eng::Vec2 at = box->getPosition();
    eng::ParticleSystem* in = eng::ParticleSystem::create("swallowIn.plist");
    if (in) {
        in->setPosition(at);
        in->setAutoRemoveOnFinish(true);
        covers->addChild(in, kEffectZ);
        // The inward swirl runs for 0.6 s, then stops emitting and hands over to the outward one
        // at the same spot. The raw pointer stays valid because the particle node itself runs the
        // action that uses it.
        in->runAction(eng::Sequence::create(
            eng::DelayTime::create(kSwallowInSeconds), eng::CallFunc::create([in] {
                in->stopSystem();
                eng::ParticleSystem* out = eng::ParticleSystem::create("swallowOut.plist");
                if (!out || !in->getParent()) return;
                out->setPosition(in->getPosition());
                out->setAutoRemoveOnFinish(true);
                in->getParent()->addChild(out, kEffectZ);
            })));
    }
    eng::Sprite* plate = eng::Sprite::create(today_ == kDays ? "r_biaoqian_9.png" : "r_biaoqian_8.png");
    plate->setPosition(at);
    // One step below the cover, so the plate shows only once the cover moves. It fades out when
    // the cover has tilted.
    covers->addChild(plate, box->getLocalZOrder() - 1);

    std::vector<eng::FiniteTimeAction*> shake;
    // The moves alternate +2 and -2 points, and an even number of them brings the cover back to
    // where it started. The fall below is computed from that position, so an odd kShakeMoves would
    // make it jump.
    for (int i = 0; i < kShakeMoves; ++i)
        shake.push_back(eng::MoveBy::create(kShakeStep, {i % 2 == 0 ? kShakeWidth : -kShakeWidth, 0}));
    std::vector<eng::FiniteTimeAction*> pulse;
    // Alternates 1.2 and 1; with twelve steps the last one, i = 11, leaves the cover at its normal
    // scale.
    for (int i = 0; i < kShakeMoves; ++i)
        pulse.push_back(eng::ScaleTo::create(kShakeStep, i % 2 == 0 ? kPulseScale : 1));

    const eng::Vec2 fallTo = at + kFallBy;
    // The end point is 90 right and 420 down. The first control point lies 45 right and 40 up, the
    // second 135 right and 220 down, so the cover hops a little and swings out to the right before
    // it drops.
    const eng::BezierConfig fall{fallTo, at + eng::Vec2(kFallBy.x / 2, 40),
                                 fallTo + eng::Vec2(kFallBy.x / 2, 200)};
    // Takes 0.84 + 0.2 + 0.2 + 0.5 = 1.74 s. The cover is hidden at the end, not removed, because
    // the sequence started on it below is still running.
    box->runAction(eng::Sequence::create(
        eng::Sequence::create(shake), eng::DelayTime::create(kTiltWait),
        eng::RotateTo::create(kTiltSeconds, kTilt), eng::CallFunc::create([plate] {
            plate->runAction(
                eng::Sequence::create(eng::FadeOut::create(kPlateFade), eng::RemoveSelf::create()));
            AudioCtrl::playEffect("banzidiao.mp3");
        }),
        eng::EaseSineIn::create(eng::BezierTo::create(kFallSeconds, fall)), eng::Hide::create()));

    eng::RefPtr<DailySign> self(this);
    eng::RefPtr<eng::Node> shown(today);
    // Runs beside the sequence above and times the rest: pulses until 0.84 s, the icon's bounce at
    // 2.04 s, after the cover has gone, and getItemLayer at 2.74 s. The 0.4 is the length of
    // iconBounce, 0.2 + 0.1 + 0.1.
    box->runAction(eng::Sequence::create(eng::Sequence::create(pulse), eng::DelayTime::create(kBeforeBounce),
                                         eng::CallFunc::create([shown] {
                                             if (shown) shown->runAction(iconBounce());
                                         }),
                                         eng::DelayTime::create(0.4f + kAfterBounce),
                                         eng::CallFunc::create([self] { self->getItemLayer(); })));
}

// ---------------------------------------------------------------- the rewards

eng::Sprite* DailySign::presentCopy(eng::Node* source, const eng::Vec2& to) {
    eng::Node* board = GameState::getInstance()->boardNode.get();
    eng::Sprite* copy = eng::Sprite::create();
    if (!board || !copy) return nullptr;
    const signData& entry = week_[static_cast<size_t>(today_ - 1)];
    dress(copy, source == icon(kDays + 1) ? entry.type_1 : entry.type);
    copy->setPosition(source ? board->convertToNodeSpace(worldOf(source)) : to);
    // Dividing by the board's scale makes the copy start at the size the icon has on screen,
    // although its parent is another one. It then grows to 1 while moving to its place. Without a
    // source it starts there at full size.
    copy->setScale(source ? worldScale(source) / worldScale(board) : 1);
    if (eng::Sprite* glow = eng::Sprite::create("guangguang.png")) {
        // The glow is a child of the copy and is scaled with it: 0.6 / 0.35 is about 1.71, which
        // looks like 0.6 while the copy is at 0.35 and grows to 1.71 with it.
        glow->setScale(kGlowScale / kIconScale);
        glow->setPosition(centreOf(copy));
        if (eng::ParticleSystem* stars = eng::ParticleSystem::create("getItemStar.plist")) {
            stars->setPosition(centreOf(glow));
            glow->addChild(stars, 1);
        }
        copy->addChild(glow, -1, "glow");
    }
    board->addChild(copy, kCopyZ);
    copy->runAction(eng::Spawn::create(eng::MoveTo::create(kForwardSeconds, to),
                                       eng::ScaleTo::create(kForwardSeconds, 1)));
    return copy;
}

void DailySign::getItemLayer() {
    // Hidden but kept in the scene, since the layer still runs the action that starts the flights.
    // The copies are children of the board and so remain visible.
    setVisible(false);
    eng::Node* board = GameState::getInstance()->boardNode.get();
    if (!board) {
        LOG_WARN("sign-in: no hall; the reward is stored but not shown");
        removeFromParent();
        return;
    }
    if (eng::Sprite* dark = eng::Sprite::create("board_blackBox0.png")) {
        dark->setOpacity(kDarkOpacity);
        dark->setPosition(centreOf(board));
        board->addChild(dark, kDarkZ, FrameBackdrop::kDimmerName);
        dark_ = dark;
    }
    AudioCtrl::playEffect("signGet.mp3");
    const eng::Vec2 centre = centreOf(board);
    eng::Sprite* first = nullptr;
    eng::Sprite* second = nullptr;
    if (today_ == kDays) {
        first = presentCopy(icon(kDays), centre - eng::Vec2(kDay7Apart, 0));
        second = presentCopy(icon(kDays + 1), centre + eng::Vec2(kDay7Apart, 0));
    } else {
        first = presentCopy(icon(today_), centre);
    }
    eng::RefPtr<DailySign> self(this);
    eng::RefPtr<eng::Sprite> a(first), b(second);
    // Starts the flights when the copies have finished coming forward, as both last
    // kForwardSeconds. The references may be null; the flight methods then count as landed at
    // once.
    runAction(
        eng::Sequence::create(eng::DelayTime::create(kForwardSeconds),
                              eng::CallFunc::create([self, a, b] { self->flyCall(a.get(), b.get()); })));
}

void DailySign::flyCall(eng::Sprite* first, eng::Sprite* second) {
    const signData& entry = week_[static_cast<size_t>(today_ - 1)];
    if (today_ == kDays) {
        // The count is set before either flight starts: a missing sprite lands inside the call,
        // and with a count of 1 that would remove the layer while the second reward was still to
        // fly.
        flying_ = 2;
        flyToTop(first, entry.type);
        flyToBottom(second, entry.type_1);
        return;
    }
    flying_ = 1;
    if (isItemKind(entry.type)) {
        flyToBottom(first, entry.type);
    } else {
        flyToTop(first, entry.type);
    }
}

void DailySign::grant() {
    const signData& entry = week_[static_cast<size_t>(today_ - 1)];
    GameState* state = GameState::getInstance();
    // On days 1 to 6 the second kind is -1 and is skipped. Kind 0 is a real reward and passes the
    // test, adding 20. The duck's percentage stops at kDuckFull, and the state is saved once after
    // both rewards.
    for (const int kind : {entry.type, today_ == kDays ? entry.type_1 : -1}) {
        if (kind < 0) continue;
        if (isItemKind(kind)) {
            recordNewItem(kind);
        } else {
            state->duckPercent =
                std::min<float>(gamehall::kDuckFull, state->duckPercent + std::stof(getAddPercent(kind)));
        }
    }
    state->saveInfoToFile();
}

void DailySign::recordNewItem(int kind) {
    const ItemInfo* item = ItemInfo::ofShopKind(static_cast<ShopKind>(kind));
    if (!item) return;
    item->add(1);
    // Slots count from 1, the positions from 0. One target is enough because a claim holds at most
    // one item: a single reward on days 1 to 6, and only the second one on day 7.
    itemTarget_ = GameState::getInstance()->itemIconPos[item->slot - 1];
}

void DailySign::flyToTop(eng::Sprite* icon, int kind) {
    eng::Node* board = GameState::getInstance()->boardNode.get();
    eng::RefPtr<DailySign> self(this);
    const std::string percent = getAddPercent(kind);
    // The percentage itself was added in grant(); these events are sent when the star arrives.
    // landed() comes last because it may take the layer out of the scene.
    auto arrive = [self, percent] {
        events().dispatchCustomEvent("duckMove");
        events().dispatchCustomEvent("changePercent", percent);
        self->landed();
    };
    if (!board || !icon) {
        arrive();
        return;
    }
    const eng::Vec2 from = icon->getPosition();
    const eng::Vec2 to = board->convertToNodeSpace(GameState::getInstance()->duckBarPos + kDuckBarAim);
    // A draw from 1 to 5 bends the path to the left, 6 to 10 to the right.
    const float bend = eng::Random::uniformInt(1, 10) < 6 ? -kBend : kBend;
    const float jitter = static_cast<float>(eng::Random::uniformInt(-kJitter, kJitter));
    const eng::Vec2 span = to - from;
    // Both control points lie 200 points to the same side, a third of the height in from either
    // end: for a climb of 600 they sit at 200 and 400. The jitter raises or lowers both by the
    // same amount.
    const eng::BezierConfig curve{to, from + eng::Vec2(bend, span.y / 3 + jitter),
                                  to + eng::Vec2(bend, -span.y / 3 + jitter)};
    // Makes a new action at each call, since the star and its streak each need their own. Sharing
    // one curve keeps the streak on the star's path.
    auto path = [curve] { return eng::EaseSineInOut::create(eng::BezierTo::create(kStarSeconds, curve)); };
    const int z = icon->getLocalZOrder();
    icon->removeFromParent();

    eng::Node* star = eng::ParticleSystem::create("CoinStar.plist");
    if (!star) star = eng::Node::create();  // the flight still carries the boost
    star->setScale(kStarScale);
    star->setPosition(from);
    board->addChild(star, z);
    star->runAction(eng::Sequence::create(path(), eng::CallFunc::create(arrive), eng::RemoveSelf::create()));
    if (eng::MotionStreak* streak =
            eng::MotionStreak::create(kStreakFade, 1, 30, {247, 245, 209}, "steak1.png")) {
        // The streak is only decoration, so the flight goes on without it. It waits kStreakFade at
        // the end to let its tail fade before it is removed.
        streak->setPosition(from);
        board->addChild(streak, z - 1);
        streak->runAction(
            eng::Sequence::create(path(), eng::DelayTime::create(kStreakFade), eng::RemoveSelf::create()));
    }
}

void DailySign::flyToBottom(eng::Sprite* icon, int kind) {
    eng::RefPtr<DailySign> self(this);
    // The item was added to the stock in recordNewItem; the bar is told to refresh only when the
    // picture gets there.
    auto arrive = [self] {
        events().dispatchCustomEvent("reFreshItemBoard");
        self->landed();
    };
    const ItemInfo* item = ItemInfo::ofShopKind(static_cast<ShopKind>(kind));
    eng::Node* board = icon ? icon->getParent() : nullptr;
    if (!item || !board) {
        arrive();
        return;
    }
    icon->runAction(item->idleAnimation());
    // itemTarget_ is converted into the space of the icon's parent, in which the icon moves. The
    // glow is found by the name presentCopy gave it and may be null.
    icon->runAction(SpecialEfficiency::instance()->flyToBar(icon->getChildByName("glow"),
                                                            board->convertToNodeSpace(itemTarget_), arrive));
}

void DailySign::landed() {
    SpecialEfficiency::instance()->removeBlurer();
    // On day 7 the first arrival takes the count from 2 to 1 and stops here, with the blur already
    // gone but the dark sheet still up. The second brings it to 0 and clears the rest.
    if (--flying_ > 0) return;
    // Keeps the layer alive through its own removal, in case the scene held the last other
    // reference.
    eng::RefPtr<DailySign> keep(this);
    if (dark_) dark_->removeFromParent();
    dark_.reset();
    removeFromParent();
}
