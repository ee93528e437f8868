#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Classes/AdUtil.h"
#include "Classes/HostBridge.h"
#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "host/AdCardView.h"
#include "host/DesktopHost.h"
#include "support/StoppingApp.h"
#include "unit/hall_fixture.h"

using Strings = std::vector<std::string>;
using host::AdCardView;

namespace {

eng::Vec2 middleOf(const eng::Rect& r) {
    return {r.getMidX(), r.getMidY()};
}

// A desktop host in a window, started, so its view is the Director's overlay; the hall is the game.
class AdCardsTest : public HallTest {
  protected:
    void SetUp() override {
        HallTest::SetUp();
        eng::RunConfig run;
        run.banner = true;
        desktop = std::make_unique<host::DesktopHost>(dataDir(), run);
        desktop->setApp(&app);
        HostBridge::getInstance()->setHost(desktop.get());
        desktop->start();
        hall = makeHall();
        deal(hall, DiceShape::kPair);
        // Anything of the game that listens for touches before the scene's nodes.
        auto* probe = eng::EventListenerTouchOneByOne::create();
        probe->onTouchBegan = [this](eng::Touch*, eng::Event*) {
            ++gameTouches;
            return false;
        };
        eng::Director::getInstance()->getEventDispatcher().addEventListenerWithFixedPriority(probe, -1);
        frames(1);
        app.log.clear();
    }
    void TearDown() override {
        HostBridge::getInstance()->setHost(nullptr);
        desktop.reset();
        AdUtil::clearGlobalData();
        HallTest::TearDown();
    }

    // Null when there is no overlay or it is of another type. The helpers below use the result
    // unchecked, so they need a started host.
    AdCardView* view() const { return dynamic_cast<AdCardView*>(eng::Director::getInstance()->getOverlay()); }
    // A card of this kind loaded, shown and up.
    void showCard(bool rewarded) {
        // The load comes first so that the show finds an ad ready. A failed ASSERT at the end
        // leaves this helper, not the test that called it.
        rewarded ? loadVideo() : loadInter();
        frames(1);
        if (rewarded)
            showVideo([this](eng::EventCustom*) { ++rewards; }, [this] { ++noRewards; });
        else
            showInter();
        frames(1);
        ASSERT_TRUE(view()->isCardShown());
    }
    // Tells three states apart: "(none)" for no card or a card without a countdown, "(hidden)" for
    // a countdown that has run out, otherwise the number on display.
    std::string countdown() const {
        eng::Node* card = view()->getChildByName("adCard");
        auto* label = card ? card->getChildByName<eng::Label*>("countdown") : nullptr;
        if (!label) return "(none)";
        return label->isVisible() ? label->getString() : "(hidden)";
    }
    // A press on the tray piece: whether the game took it.
    bool pieceTakesAPress() {
        // Holds left by an earlier press are cleared, so the lock read below can come from this
        // press alone. It is read while the finger is still down, and the half second after the
        // release lets the piece settle before the next call.
        InputHolds::getInstance()->clear();
        touchDown({kTrayX, kTrayY});
        const bool taken = state()->inputLocked();
        touchUp({kTrayX, kTrayY});
        advance(0.5);
        return taken;
    }

    // Declared before desktop, which keeps its address: members are destroyed in reverse order, so
    // the app outlives the host.
    StoppingApp app;
    std::unique_ptr<host::DesktopHost> desktop;
    GameHallLayer* hall = nullptr;
    int gameTouches = 0;
    int rewards = 0, noRewards = 0;
};

}  // namespace

TEST_F(AdCardsTest, ARewardedCardCountsDownInHostTimeAndPaysOnlyWhenWatchedToTheEnd) {
    // The number is the remaining time rounded up: 1.5 s into a five-second card leaves 3.5 and
    // shows 4, and 4.9 s leaves 0.1 and shows 1. At 5.0 the label hides and the reward is earned.
    const struct {
        double watched;
        const char* shown;
        bool pays;
    } cases[] = {
        {0, "5", false}, {1.5, "4", false}, {4.9, "1", false}, {5.0, "(hidden)", true}, {8, "(hidden)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.watched);
        // The five cases share one fixture, so the counters and the log start afresh for each.
        rewards = noRewards = 0;
        app.log.clear();
        showCard(true);
        EXPECT_FALSE(eng::Director::getInstance()->isAnimating())
            << "the card keeps the game in the background";
        // The Director's clock must stand still while advance moves the host's, which shows that
        // the countdown does not depend on game frames.
        const double gameTime = eng::Director::getInstance()->getTotalTime();
        advance(c.watched);
        EXPECT_EQ(countdown(), c.shown);
        EXPECT_EQ(eng::Director::getInstance()->getTotalTime(), gameTime);
        EXPECT_TRUE(view()->isCardShown()) << "in a window the card waits for the player";

        tap(middleOf(AdCardView::closeButtonRect()));
        EXPECT_FALSE(view()->isCardShown());
        EXPECT_EQ(desktop->adCard(), nullptr);
        EXPECT_EQ(app.log, (Strings{"background", "foreground"}));
        advance(1.1);  // the game's check one second after it came back
        EXPECT_EQ(rewards, c.pays ? 1 : 0);
        EXPECT_EQ(noRewards, c.pays ? 0 : 1);
    }
}

// Esc skips a card; Enter and Space press its ringed close once closing loses nothing; every key
// stays with the card while it is up, and none is taken without one.
TEST_F(AdCardsTest, CardsTakeTheKeysAndCloseByThemWhenTheyMay) {
    const struct {
        bool rewarded;
        double watched;
        const char* key;
        bool ringed, closes, pays;  // pays: in the end, with a tap on the close where the key left it up
    } cases[] = {
        {false, 0, "Return", true, true, false},  {false, 0, "Space", true, true, false},
        {false, 0, "Escape", true, true, false},  {false, 0, "Tab", true, false, false},
        {true, 2, "Return", false, false, false}, {true, 2, "Space", false, false, false},
        {true, 2, "Escape", false, true, false},  {true, 5, "Return", true, true, true},
        {true, 5, "Escape", true, true, true},    {true, 5, "Left", true, false, true},
    };
    EXPECT_FALSE(desktop->pressKey("Escape")) << "no card: the key is the game's";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rewarded ? "rewarded " : "interstitial ") + std::to_string(c.watched) +
                     " s, " + c.key);
        rewards = noRewards = 0;
        showCard(c.rewarded);
        advance(c.watched);
        EXPECT_EQ(view()->isCloseFocused(), c.ringed);
        EXPECT_TRUE(desktop->pressKey(c.key));
        EXPECT_EQ(view()->isCardShown(), !c.closes);
        if (!c.closes) tap(middleOf(AdCardView::closeButtonRect()));
        advance(1.1);
        EXPECT_EQ(rewards, c.pays ? 1 : 0);
    }
}

TEST_F(AdCardsTest, WhileACardIsUpEveryTouchGoesToTheCard) {
    showCard(false);
    EXPECT_EQ(countdown(), "(none)");
    // The same helper returns true once the card is closed, so false here means that the card took
    // the press, not that the piece was unable to.
    EXPECT_FALSE(pieceTakesAPress());
    // A press elsewhere on the card, or one that leaves the close button before it ends, closes nothing.
    const eng::Vec2 close = middleOf(AdCardView::closeButtonRect());
    tap({320, 694});
    touchDown(close);
    touchMove({close.x - 200, close.y});
    touchUp({close.x - 200, close.y});
    EXPECT_TRUE(view()->isCardShown());
    EXPECT_EQ(gameTouches, 0);
    EXPECT_EQ(app.log, (Strings{"background"}));

    tap(close);
    EXPECT_FALSE(view()->isCardShown());
    EXPECT_EQ(app.log, (Strings{"background", "foreground"}));
    EXPECT_TRUE(pieceTakesAPress()) << "with the card gone the game has its touches back";
    EXPECT_GT(gameTouches, 0);
}

TEST_F(AdCardsTest, TheBannerTakesItsStripAndLeavesTheTrayAndTheBoardClear) {
    showBanner();
    frames(1);
    ASSERT_TRUE(view()->isBannerShown());
    const eng::Rect banner = AdCardView::bannerRect();
    EXPECT_EQ(banner.getMinY(), 0);
    EXPECT_EQ(banner.size.width, eng::Director::getInstance()->getWinSize().width);

    // This tap must not reach the probe, while the press on the tray that follows must still be
    // taken: the banner claims its own strip and no more.
    tap({320, banner.getMidY()});
    EXPECT_EQ(gameTouches, 0) << "the banner's strip belongs to the banner";
    EXPECT_TRUE(pieceTakesAPress());

    // The piece in the tray in each of its four turns, and every station of the board.
    DiceShape* piece = HallTest::piece(hall);
    ASSERT_TRUE(piece->isPair());
    // Takes the node's origin and its far corner to world space, so the positions and scales of
    // its parents count in the box.
    auto worldBox = [](const eng::Node* node) {
        const eng::Vec2 lowLeft = node->convertToWorldSpace({0, 0});
        const eng::Vec2 upRight =
            node->convertToWorldSpace({node->getContentSize().width, node->getContentSize().height});
        return eng::Rect(lowLeft.x, lowLeft.y, upRight.x - lowLeft.x, upRight.y - lowLeft.y);
    };
    for (int turn = 0; turn < 4; ++turn) {
        for (const eng::Node* die : {piece->getTopDice(), piece->getDownDice()})
            EXPECT_FALSE(worldBox(die).intersectsRect(banner))
                << piece->getNowRotiType() << " die at y " << worldBox(die).getMinY();
        // The wait lets the turn finish before the next pass reads the boxes.
        piece->roTaMove();
        advance(0.3);
    }
    for (const Station* s : state()->stations)
        EXPECT_FALSE(worldBox(s).intersectsRect(banner)) << s->getTag();
}

namespace {
// The same window with ads switched off on the command line (a banner asked for all the same).
class AdsOffTest : public HallTest {
  protected:
    void SetUp() override {
        kept = eng::RunConfig::getInstance();
        eng::RunConfig::getInstance().ads = eng::RunConfig::Ads::Off;
        eng::RunConfig::getInstance().banner = true;
        HallTest::SetUp();
        desktop = std::make_unique<host::DesktopHost>(dataDir(), eng::RunConfig::getInstance());
        desktop->setApp(&app);
        HostBridge::getInstance()->setHost(desktop.get());
        desktop->start();
    }
    void TearDown() override {
        HostBridge::getInstance()->setHost(nullptr);
        desktop.reset();
        AdUtil::clearGlobalData();
        HallTest::TearDown();
        eng::RunConfig::getInstance() = kept;
    }
    eng::RunConfig kept;
    StoppingApp app;
    std::unique_ptr<host::DesktopHost> desktop;
};
}  // namespace

// No banner, no strip kept for it, and a rewarded button gets the no-video answer without a card.
TEST_F(AdsOffTest, NoBannerNoStripNoCard) {
    GameHallLayer* hall = makeHall(false);
    hall->addChild(eng::Sprite::create(), 0, "banner");  // the scene file's strip under the banner
    // The banner child is added before this call, so the hall can find the strip and hide it.
    hall->onNodeLoaded(hall);
    frames(1);
    auto* view = dynamic_cast<AdCardView*>(eng::Director::getInstance()->getOverlay());
    // The overlay view exists even with ads off; what must be missing is the banner and the card
    // on it.
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->isBannerShown());
    EXPECT_FALSE(hall->getChildByName("banner")->isVisible());
    int noRewards = 0;
    showVideo([](eng::EventCustom*) { ADD_FAILURE() << "no video to reward"; }, [&] { ++noRewards; });
    advance(1.1);  // the no-reward answer comes 1 s after the request
    EXPECT_FALSE(view->isCardShown());
    EXPECT_EQ(noRewards, 1);
}
