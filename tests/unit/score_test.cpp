// The score digits and their fire, the duck meter's growth and gradual fill, the merge debris
// flying into the jar, the jar figure and the board shake.
#include <cmath>
#include <string>
#include <vector>

#include "Classes/GameScene.h"
#include "Classes/NumberScroller.h"
#include "Classes/SettingsKeys.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/platform/Random.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/LoadingBar.h"
#include "hall_fixture.h"
#include "support/Pictures.h"

namespace {

// One frame at 60 frames a second. Tests stop this much before or after an instant to pin down the
// frame on which something happens.
constexpr double kFrame = 1.0 / 60;

// Builds a hall by hand, with plain nodes standing where the scene file would put the score's
// members, and lets tests read what the score and the duck meter show. The node pointers refer to
// the hall of the latest makeScoreHall call, so a test that empties the scene must call it again
// before using them.
class ScoreTest : public HallTest {
  protected:
    static constexpr float kTopY = 1338;  // the digit members' row

    // The task test moves this start score to 600. Setting it to zero after the base set-up lets
    // the jar tests count from zero.
    void SetUp() override {
        HallTest::SetUp();
        state()->taskStartScore = 0;
    }

    // The hall with the score's members too: the four digits in a top bar, the best score, the
    // duck meter's holder and the jar's halo.
    GameHallLayer* makeScoreHall() {
        // The members must be assigned before onNodeLoaded at the end, because that call creates
        // the digits and the meter relative to them.
        GameHallLayer* hall = makeHall(false);
        top = eng::Node::create();
        hall->addChild(top);
        const char* digits[] = {"qian", "bai", "shi", "ge"};
        // The places run from thousands to units, left to right, at x 374, 398, 422 and 446. The
        // hall's own list of digits runs the other way, units first.
        for (int i = 0; i < 4; ++i) {
            eng::Node* place = eng::Node::create();
            place->setPosition({374.0f + 24 * i, kTopY});
            top->addChild(place);
            hall->assignMember(hall, digits[i], place);
        }
        // Starts as "0", so a different text after the set-up proves that the stored best score
        // was written into it.
        best = eng::Label::createWithBMFont("fonts/label.fnt", "0");
        top->addChild(best);
        hall->assignMember(hall, "bestScore", best);
        // The meter is placed from the middle of this sprite, so its content size matters and a
        // plain node would not do.
        bar = eng::Sprite::create("duckbar_bg.png");
        bind(hall, "bar", bar, {184, 1228});
        bind(hall, "quan", eng::Sprite::create("jar_halo.png"), {320, kJarY});
        hall->onNodeLoaded(hall);
        return hall;
    }

    // Keeps the order of digits(), so a score of 1234 comes back as {4, 3, 2, 1}.
    static std::vector<int> shownDigits(const GameHallLayer* hall) {
        std::vector<int> shown;
        for (const NumberScroller* digit : hall->score().digits()) shown.push_back(digit->getNumber());
        return shown;
    }
    // The percentage drawn on the bar. It can lag behind state()->duckPercent while a gain is
    // being shown, so tests check the two separately.
    static float meter(const GameHallLayer* hall) { return hall->duck().bar()->getPercent(); }
    static std::string picture(const eng::Node* node) {
        return shownPicture(dynamic_cast<const eng::Sprite*>(node));
    }
    static std::string pathOf(const std::string& file) { return picturePath(file); }

    // These three are set by makeScoreHall and belong to the hall's node tree, not to the fixture.
    eng::Node* top = nullptr;
    eng::Label* best = nullptr;
    eng::Sprite* bar = nullptr;
};

TEST_F(ScoreTest, SetUpBuildsTheDigitsTheBestScoreAndAnEmptyMeter) {
    // Stored before the hall is built, since the set-up is what reads it.
    writeSetting(SettingsKeys::BestScore, 2940);
    GameHallLayer* hall = makeScoreHall();
    ASSERT_EQ(hall->score().digits().size(), 4u);
    const char* members[] = {"ge", "shi", "bai", "qian"};  // units first
    for (int i = 0; i < 4; ++i) {
        const NumberScroller* digit = hall->score().digits()[i];
        EXPECT_EQ(digit->getParent(), top);
        // A digit sits 12 left of and 21 below its member: the units member at (446, 1338) gives a
        // digit at (434, 1317).
        EXPECT_EQ(digit->getPosition(), hall->member(members[i])->getPosition() + eng::Vec2(-12, -21)) << i;
        EXPECT_FLOAT_EQ(digit->getScale(), 1.1f);
        EXPECT_EQ(digit->getNumber(), 0);
    }
    EXPECT_EQ(best->getString(), "2940");

    const eng::LoadingBar* meterBar = hall->duck().bar();
    ASSERT_NE(meterBar, nullptr);
    EXPECT_EQ(meterBar->getParent(), bar);
    EXPECT_EQ(meterBar->getLocalZOrder(), 2);
    const eng::Size& size = bar->getContentSize();
    // The position is in the bar's own coordinates. The last check of this test expects the same
    // point in world coordinates in duckBarPos.
    EXPECT_EQ(meterBar->getPosition(), eng::Vec2(size.width / 2 + 23, size.height / 2 + 4));
    EXPECT_EQ(meterBar->getPercent(), 0);
    EXPECT_EQ(state()->duckBarPos, bar->convertToWorldSpace(meterBar->getPosition()));
}

TEST_F(ScoreTest, RestoredScoreAndMeterShowAfterTheSetUp) {
    // A saved game without dice. It has to be in the settings before makeScoreHall, whose set-up
    // restores it.
    writeSetting(SettingsKeys::DiceInfo, R"({"Score": 1234, "DuckPercent": 40, "DiceArray": []})");
    GameHallLayer* hall = makeScoreHall();
    EXPECT_EQ(state()->duckPercent, 40);
    EXPECT_EQ(meter(hall), 40);
    // The meter is right at once, but the digits are redrawn with a delay and then roll, so they
    // are read only after 1.5 s.
    advance(1.5);
    EXPECT_EQ(shownDigits(hall), (std::vector<int>{4, 3, 2, 1}));
}

TEST_F(ScoreTest, DigitsShowTheScoreAndCatchFireFrom9999) {
    struct Case {
        int score;
        std::vector<int> digits;  // units first
        bool fire;
    };
    // 9998 and 9999 are the two sides of the fire's threshold. 12000 does not fit four digits and
    // is shown as 9999.
    const Case cases[] = {
        {0, {0, 0, 0, 0}, false},    {7, {7, 0, 0, 0}, false},   {1234, {4, 3, 2, 1}, false},
        {9998, {8, 9, 9, 9}, false}, {9999, {9, 9, 9, 9}, true}, {12000, {9, 9, 9, 9}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        // State and scene are emptied for each case, so neither a fire nor bobbing digits from the
        // previous score can satisfy the checks.
        resetState();
        scene()->removeAllChildren();
        GameHallLayer* hall = makeScoreHall();
        // Lets whatever the set-up started finish, so that the timing below belongs to this
        // addScore call alone.
        advance(1.5);
        state()->score = c.score;
        hall->score().addScore();
        // One frame before 0.2 s the old digits must still stand; two frames later the instant has
        // passed and the new ones must show.
        advance(0.2 - kFrame);
        EXPECT_EQ(shownDigits(hall), (std::vector<int>{0, 0, 0, 0})) << "redrawn before 0.2 s";
        advance(2 * kFrame);
        EXPECT_EQ(shownDigits(hall), c.digits);
        auto* fire = dynamic_cast<eng::ParticleSystem*>(top->getChildByName("lighting"));
        EXPECT_EQ(fire != nullptr, c.fire);
        // The bobbing is a running action on the digit, so its presence has to match the fire's in
        // both directions.
        for (const NumberScroller* digit : hall->score().digits())
            EXPECT_EQ(digit->getNumberOfRunningActions() > 0, c.fire) << "bobbing";
        if (!fire) continue;
        EXPECT_EQ(fire->getLocalZOrder(), 2);
        EXPECT_FLOAT_EQ(fire->getScale(), 0.5f);
        // Placed from the hundreds member: (398, 1338) plus (20, -5) gives (418, 1333).
        EXPECT_EQ(fire->getPosition(), hall->member("bai")->getPosition() + eng::Vec2(20, -5));
        EXPECT_TRUE(fire->isScheduled("parlighting1"));
        // A second redraw on fire lights no second fire.
        hall->score().addScore();
        advance(0.3);
        int fires = 0;
        // The comparison adds 1 for each child with the fire's name and 0 for the others.
        for (const eng::Node* child : top->getChildren()) fires += child->getName() == "lighting";
        EXPECT_EQ(fires, 1);
    }
}

TEST_F(ScoreTest, FireGoesOutAndDigitsComeToRestWhenTheScoreFallsBelow9999) {
    GameHallLayer* hall = makeScoreHall();
    state()->score = 10000;
    hall->score().addScore();
    // The redraw takes the first 0.2 s, which leaves about 0.3 s of bobbing.
    advance(0.5);  // bobbing, away from their resting places
    state()->score = 12;
    hall->score().addScore();
    advance(0.2 + kFrame);
    EXPECT_EQ(top->getChildByName("lighting"), nullptr);
    const char* members[] = {"ge", "shi", "bai", "qian"};
    for (int i = 0; i < 4; ++i) {
        // Stopping the action is not enough: a digit halted in mid-bob would stay off its place,
        // so the exact resting position is checked as well.
        EXPECT_EQ(hall->score().digits()[i]->getNumberOfRunningActions(), 0u);
        EXPECT_EQ(hall->score().digits()[i]->getPosition(),
                  hall->member(members[i])->getPosition() + eng::Vec2(-12, -21));
    }
    EXPECT_EQ(shownDigits(hall), (std::vector<int>{2, 1, 0, 0}));
}

TEST_F(ScoreTest, TaskPlayLeavesTheDigitsAlone) {
    GameHallLayer* hall = makeScoreHall();
    // The mode changes after the set-up, and 0.5 s is well past the 0.2 s after which normal play
    // would redraw.
    state()->gameModel = GAME_MODEL::Task;
    state()->score = 55;
    hall->score().addScore();
    advance(0.5);
    EXPECT_EQ(shownDigits(hall), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(ScoreTest, MeterGrowsByAThirdOfEachGainInNormalPlayUpToFull) {
    struct Case {
        float before;
        int gain;
        GAME_MODEL mode;
        float after;
    };
    // A third of the gain is added, the sum is cut to a whole number and capped at 100. From 10 a
    // gain of 10 gives 13.33, shown as 13; from 50.5 a gain of 3 gives 51.5, shown as 51; from 98
    // a gain of 9 gives 101, held at 100. Zero or negative gains and task play change nothing.
    const Case cases[] = {
        {0, 5, GAME_MODEL::Normal, 1},      {0, 2, GAME_MODEL::Normal, 0},
        {10, 10, GAME_MODEL::Normal, 13},   {10, 10, GAME_MODEL::Task, 10},
        {98, 9, GAME_MODEL::Normal, 100},   {100, 30, GAME_MODEL::Normal, 100},
        {50, -2, GAME_MODEL::Normal, 50},   {50, 0, GAME_MODEL::Normal, 50},
        {50.5f, 3, GAME_MODEL::Normal, 51},
    };
    // One hall serves all the cases, so mode, percentage and drawn bar are set again before each
    // gain.
    GameHallLayer* hall = makeScoreHall();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " + " << c.gain);
        state()->gameModel = c.mode;
        state()->duckPercent = c.before;
        hall->duck().showPercent();
        hall->score().scoreChangeFunc(c.gain);
        EXPECT_EQ(state()->duckPercent, c.after);
        EXPECT_EQ(meter(hall), c.after);
    }
}

TEST_F(ScoreTest, FillEventShowsAHeldGainInTenStepsNeverPastTheMeter) {
    GameHallLayer* hall = makeScoreHall();
    // Sets the drawn bar alone, leaving it behind the percentage already granted in the state.
    hall->duck().bar()->setPercent(70);
    state()->duckPercent = 100;  // +50 was granted, capped at full
    dispatch("changePercent", "50");
    EXPECT_EQ(meter(hall), 70);
    // The 50 is shown in ten steps of 5, one each 0.05 s: 75 after the first and 90 after the
    // fourth. The sixth reaches 100, and the remaining steps must not go beyond it.
    advance(0.05);
    EXPECT_EQ(meter(hall), 75);
    advance(0.15);
    EXPECT_EQ(meter(hall), 90);
    advance(0.3);
    EXPECT_EQ(meter(hall), 100);
    // Ten steps take 0.5 s, the total advanced so far, and the schedule has to remove itself by
    // then.
    EXPECT_FALSE(hall->isScheduled("percent1"));
    EXPECT_EQ(state()->duckPercent, 100) << "showing a gain adds nothing";
    EXPECT_EQ(hall->getChildByName("DuckAlive"), nullptr) << "the duck waits for the next score step";

    // A tenth below a whole point climbs nothing until the last step shows the meter as it is.
    hall->duck().bar()->setPercent(20);
    state()->duckPercent = 29;
    // A tenth of 9 cut to a whole number is 0, so nine steps leave the bar at 20 and the tenth
    // sets it straight to 29.
    hall->duck().changePercent(9);
    advance(0.45);
    EXPECT_EQ(meter(hall), 20);
    advance(0.1);
    EXPECT_EQ(meter(hall), 29);
}

TEST_F(ScoreTest, JarFigureFollowsTheScoreInStepsOf50) {
    struct Case {
        int score;
        const char* picture;
        int tag;
    };
    // Above 100 the figure is score / 50 - 1 in whole numbers: 149 gives 1, 150 gives 2 and 349
    // gives 5. At 400 the count starts again from 1. Tag -999 goes with the plain jar, which is
    // also what a negative score shows.
    const Case cases[] = {
        {0, "yuan.png", -999}, {100, "yuan.png", -999}, {101, "man1.png", 1}, {149, "man1.png", 1},
        {150, "man2.png", 2},  {349, "man5.png", 5},    {400, "man1.png", 1}, {-5, "yuan.png", -999},
    };
    GameHallLayer* hall = makeScoreHall();
    eng::Node* jar = hall->member("trash");
    // The cases share one jar, so their order counts: the last one proves that a jar already
    // showing a figure can return to plain.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        state()->score = c.score;
        hall->score().manFunc();
        EXPECT_EQ(picture(jar), pathOf(c.picture));
        EXPECT_EQ(jar->getTag(), c.tag);
    }
}

TEST_F(ScoreTest, JarCelebratesOnceBetween350And399ThenStartsAgainAt400) {
    GameHallLayer* hall = makeScoreHall();
    auto* jar = dynamic_cast<eng::Sprite*>(hall->member("trash"));
    // 340 / 50 - 1 gives the fifth figure, the state from which the celebration starts.
    state()->score = 340;
    hall->score().manFunc();
    EXPECT_EQ(jar->getTag(), 5);

    state()->score = 352;
    hall->score().manFunc();
    EXPECT_EQ(jar->getNumberOfRunningActions(), 1u) << "the celebration runs";
    advance(2);
    EXPECT_EQ(jar->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(picture(jar), pathOf("yuan.png"));
    EXPECT_EQ(jar->getTag(), -999);

    // Still inside 350 to 399. The tag left at -999 by the celebration must not let it start over.
    state()->score = 380;
    hall->score().manFunc();
    EXPECT_EQ(jar->getNumberOfRunningActions(), 0u) << "no second celebration";
    EXPECT_EQ(jar->getTag(), -999);

    state()->score = 400;
    hall->score().manFunc();
    EXPECT_EQ(picture(jar), pathOf("man1.png"));
    EXPECT_EQ(jar->getTag(), 1);
}

TEST_F(ScoreTest, JarCountsFromTheTaskStartInTaskPlay) {
    GameHallLayer* hall = makeScoreHall();
    eng::Node* jar = hall->member("trash");
    state()->gameModel = GAME_MODEL::Task;
    state()->taskStartScore = 600;
    state()->score = 600;
    hall->score().manFunc();
    EXPECT_EQ(picture(jar), pathOf("yuan.png"));
    // 60 points past the task's start already show the second figure, whereas in normal play 100
    // points still leave the jar plain.
    state()->score = 660;
    hall->score().manFunc();
    EXPECT_EQ(picture(jar), pathOf("man2.png"));
}

TEST_F(ScoreTest, ShakeEndsExactlyAtRestAfter077Seconds) {
    GameHallLayer* hall = makeScoreHall();
    hall->score().shockNodes();
    float highest = 0;
    for (int f = 0; f < 46; ++f) {  // 46 frames: 0.767 s, just short of the end
        frames(1);
        // Sampled after each frame, so the true peak can fall between two samples. That is why the
        // check on 30 below allows 6 either way.
        highest = std::max({highest, hall->getPositionX(), hall->getPositionY()});
    }
    EXPECT_NEAR(highest, 30, 6);
    EXPECT_GT(hall->getPositionX(), 0) << "still on its last step";
    // The 47th frame reaches 0.783 s, past the shake's 0.77 s.
    frames(1);
    EXPECT_EQ(hall->getPosition(), eng::Vec2(0, 0));
    EXPECT_EQ(hall->getNumberOfRunningActions(), 0u);

    // A jolt started during another replaces it and still ends at rest.
    hall->score().shockNodes();
    // The first shake still has 0.47 s to run here. If the second took the hall's current place as
    // its rest, the hall would end away from (0, 0).
    advance(0.3);
    hall->score().shockNodes();
    advance(0.77 + kFrame);
    EXPECT_EQ(hall->getPosition(), eng::Vec2(0, 0));
    EXPECT_EQ(hall->getNumberOfRunningActions(), 0u);
}

TEST_F(ScoreTest, DebrisSendsOneFragmentPerDieIntoTheJarAndUpdatesItOnceAtTheEnd) {
    // Two sizes show that the fragment count, the gain and the timing follow the number of dice.
    for (int n : {3, 5}) {
        SCOPED_TRACE(n);
        resetState();
        scene()->removeAllChildren();
        GameHallLayer* hall = makeScoreHall();
        eng::Node* jar = hall->member("trash");
        // A tag that none of the jar's figures uses, so the first update is certain to be seen as
        // a change.
        jar->setTag(77);
        const eng::Vec2 point = centreOf(station(hall, 22));
        state()->score = 160;
        MergeChain chain;
        // For three dice this is 148, a gain of 12 and so 4 percent; for five it is 140, a gain of
        // 20 and so 6 percent.
        chain.scoreBefore = 160 - 4 * n;  // n dice of 4
        chain.point = point;
        chain.z = 33;
        hall->score().moveDiceToTrash(chain, n, 4);

        // Checked before any time passes: the gain is counted when the debris starts, not when it
        // lands.
        EXPECT_EQ(state()->duckPercent, (4 * n) / 3) << "the gain is score - the chain's scoreBefore";
        // Jar and halo take the chain's z, and the fragments fly one above it, in front of the
        // jar.
        EXPECT_EQ(jar->getLocalZOrder(), 33);
        EXPECT_EQ(hall->member("quan")->getLocalZOrder(), 33);
        for (int i = 0; i < n; ++i) {
            const auto* fragment = hall->getChildByName<eng::Sprite*>("copyDice" + std::to_string(i));
            ASSERT_NE(fragment, nullptr) << i;
            EXPECT_EQ(picture(fragment), pathOf("ui1/fei4.png"));
            EXPECT_EQ(fragment->getPosition(), point);
            EXPECT_EQ(fragment->getLocalZOrder(), 34);
        }
        EXPECT_EQ(hall->getChildByName("copyDice" + std::to_string(n)), nullptr);

        // The last fragment waits (n - 1) x 0.2 + 0.1 s before it flies; the jar changes once, when
        // it has arrived; every fragment is gone 1.1 s after its start at the latest.
        const std::string last = "copyDice" + std::to_string(n - 1);
        // 0.5 s for three dice and 0.9 s for five.
        const double lastStart = (n - 1) * 0.2 + 0.1;
        advance(lastStart - kFrame);
        EXPECT_EQ(hall->getChildByName(last)->getPosition(), point);
        EXPECT_EQ(jar->getTag(), 77);
        int changes = 0;
        // Starts at the time already advanced, so changedAt counts from the moment of the merge.
        double changedAt = 0, t = lastStart - kFrame;
        int tag = jar->getTag();
        // Goes frame by frame to 1.1 s after the last start, counting tag changes, so an update
        // for each landing fragment would show up as more than one.
        while (t < (n - 1) * 0.2 + 1.2) {
            frames(1);
            t += kFrame;
            if (jar->getTag() != tag) {
                ++changes;
                changedAt = t;
                tag = jar->getTag();
            }
        }
        EXPECT_EQ(changes, 1);
        // The shortest flight lasts 0.4 s. The tiny allowance absorbs the rounding of the summed
        // frame times.
        EXPECT_GE(changedAt, lastStart + 0.4 - 1e-6);
        EXPECT_EQ(tag, 2);  // 160: the second figure
        EXPECT_EQ(picture(jar), pathOf("man2.png"));
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(hall->getChildByName("copyDice" + std::to_string(i)), nullptr) << i;
    }
}

TEST_F(ScoreTest, FragmentDrawsItsPathThenItsDriftAcrossAndDownThenItsFlightTime) {
    // A seed whose flight is short enough to be over before the drift starts, so the fragment
    // comes to rest at its path's end plus the drift.
    struct Draws {
        int path, x, y;
        double flight;
    };
    // Repeats the draws that a fragment makes, in the same order and with the same ranges. If
    // moveDiceToTrash changes either, this must change with it, or the prediction no longer
    // matches.
    auto drawsFor = [](uint32_t seed) {
        eng::Random::seed(seed);
        Draws d;
        d.path = eng::Random::uniformInt(0, 5);
        d.x = eng::Random::uniformInt(-15, 15);
        d.y = eng::Random::uniformInt(-75, -60);
        d.flight = eng::Random::uniformReal(0.4, 1.0);
        return d;
    };
    uint32_t seed = 0;
    while (drawsFor(seed).flight > 0.41) ++seed;
    const Draws expected = drawsFor(seed);
    // Where each path ends relative to the jar, indexed by the drawn path. Paths 0, 4 and 5 end at
    // the same point.
    const eng::Vec2 ends[] = {{20, -20}, {-20, -20}, {10, -10}, {-10, -10}, {20, -20}, {20, -20}};

    GameHallLayer* hall = makeScoreHall();
    const eng::Vec2 point = centreOf(station(hall, 12));
    MergeChain chain;
    chain.point = point;
    chain.z = 43;
    // The search above has used up draws, and building the hall may use some too, so the generator
    // is seeded again right before the call.
    eng::Random::seed(seed);
    hall->score().moveDiceToTrash(chain, 1, 2);
    // The fragment starts at 0.1 s and lands by 0.51 s at the latest; the rest of the time is for
    // its drift.
    advance(0.75);
    const eng::Node* fragment = hall->getChildByName("copyDice0");
    ASSERT_NE(fragment, nullptr);
    // With path 2, x 5 and y -70, for example, the fragment rests at the jar's position plus (15,
    // -80).
    const eng::Vec2 rest = hall->member("trash")->getPosition() + ends[expected.path] +
                           eng::Vec2(static_cast<float>(expected.x), static_cast<float>(expected.y));
    EXPECT_NEAR(fragment->getPositionX(), rest.x, 2);
    EXPECT_NEAR(fragment->getPositionY(), rest.y, 2);
}

TEST_F(ScoreTest, LastFragmentIsAroundUntilItsFadeHasEnded) {
    GameHallLayer* hall = makeScoreHall();
    const eng::Vec2 point = centreOf(station(hall, 12));
    MergeChain chain;
    chain.point = point;
    chain.z = 43;
    hall->score().moveDiceToTrash(chain, 3, 2);
    // The third fragment starts at 0.5 s, so this is one frame before 0.7 s of its own time, when
    // it has almost faded but must still exist.
    advance(2 * 0.2 + 0.8 - kFrame);
    const eng::Node* last = hall->getChildByName("copyDice2");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->getLocalZOrder(), 42) << "behind the jar once arrived";
    EXPECT_LT(last->getOpacity(), 40);
}

TEST_F(ScoreTest, HallFromItsSceneFileHasTheScoreInTheTopBarAndTheMeterInItsBar) {
    // Here the scene files supply the members, so this checks that the real layout fits what
    // makeScoreHall imitates.
    GameScene* game = GameScene::create();
    ASSERT_NE(game, nullptr);
    auto* hall = dynamic_cast<GameHallLayer*>(state()->boardNode.get());
    ASSERT_NE(hall, nullptr);
    ASSERT_EQ(hall->score().digits().size(), 4u);
    // The first digit is the units one, so it must share its parent with the units member.
    EXPECT_EQ(hall->score().digits()[0]->getParent(), hall->member("ge")->getParent());
    ASSERT_NE(hall->duck().bar(), nullptr);
    EXPECT_EQ(hall->duck().bar()->getParent(), hall->member("bar"));
}

}  // namespace
