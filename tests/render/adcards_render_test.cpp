/*
 * Draws the desktop host's banner and ad cards over a flat green game and checks single pixels of
 * the captures for colour. The fixture builds the game, then the host, and registers the host with
 * the bridge before starting it. Tests open a card through showCard, let host time run where the
 * countdown matters, and sample points counted from the bottom left, in design points.
 */
#include <memory>

#include "Classes/HostBridge.h"
#include "engine/nodes/BMFont.h"
#include "engine/nodes/DrawNode.h"
#include "host/AdCardView.h"
#include "host/DesktopHost.h"
#include "render/GLTestFixture.h"
#include "support/StoppingApp.h"

using namespace eng;

namespace {

constexpr Color4B kGreenGame{0, 200, 0, 255};
constexpr Color4B kBannerStrip{238, 242, 246, 255};
constexpr Color4B kPanel{255, 255, 255, 255};
constexpr Color4B kPurple{142, 68, 173, 255}, kBlueHeader{47, 128, 237, 255};
constexpr Color4B kRingTrack{230, 221, 240, 255}, kDone{39, 174, 96, 255};

// A window's desktop host over a plain green game, drawn by the GL renderer.
class AdCardsRender : public GLTest {
  protected:
    // A skip in the base SetUp returns only from that function, so this one has to look for it
    // before it touches the scene.
    void SetUp() override {
        GLTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        DrawNode* game = DrawNode::create();
        game->drawSolidRect({0, 0}, {640, 1388}, Color4F(kGreenGame));
        scene()->addChild(game);
        RunConfig run;
        run.banner = true;
        desktop = std::make_unique<host::DesktopHost>(dataDir(), run);
        desktop->setApp(&app);
        HostBridge::getInstance()->setHost(desktop.get());
        desktop->start();
        desktop->createAndloadBanner();
    }
    // The bridge lets go of the host before the host is destroyed, so it is not left with a
    // dangling pointer. The font cache is emptied while the window still exists, since the base
    // TearDown ends by destroying it.
    void TearDown() override {
        HostBridge::getInstance()->setHost(nullptr);
        desktop.reset();
        BMFont::purgeCache();
        GLTest::TearDown();
    }
    void showCard(HostInterface::AdKind kind) {
        desktop->loadAd(kind);
        frames(1);
        desktop->showAd(kind);
        frames(1);
        ASSERT_NE(desktop->adCard(), nullptr);
    }

    StoppingApp app;
    std::unique_ptr<host::DesktopHost> desktop;
};

// Design points of the card: its middle is the screen's middle.
constexpr int kMidX = 320, kMidY = 694;

}  // namespace

TEST_F(AdCardsRender, TheBannerLiesAlongTheBottomUnderAnOpenGame) {
    frames(1);
    Image image = capture();
    EXPECT_TRUE(near(at(image, 400, 10), kBannerStrip));
    EXPECT_TRUE(near(at(image, 620, 90), kBannerStrip));
    EXPECT_TRUE(near(at(image, 400, 110), kGreenGame)) << "above its strip the game shows";
    EXPECT_TRUE(near(at(image, kMidX, kMidY), kGreenGame));
}

TEST_F(AdCardsRender, ARewardedCardDimsTheGameAndFillsItsRingAsTheSecondsRun) {
    showCard(HostInterface::AdKind::Video);
    const int ringX = kMidX, ringY = kMidY - 305;
    Image start = capture();
    // The dimming leaves 22 percent of the colour: 200 becomes 44 here, and the banner's 238, 242,
    // 246 become 52, 53, 54 below.
    EXPECT_TRUE(near(at(start, 10, kMidY), {0, 44, 0, 255}, 3)) << "the game is dimmed behind the card";
    EXPECT_TRUE(near(at(start, 10, 10), {52, 53, 54, 255}, 3)) << "and so is the banner";
    EXPECT_TRUE(near(at(start, kMidX - 250, kMidY), kPanel));
    EXPECT_TRUE(near(at(start, kMidX - 200, kMidY + 395), kPurple)) << "the header";
    EXPECT_TRUE(near(at(start, ringX - 28, ringY), kPurple)) << "the countdown's disc";
    EXPECT_TRUE(near(at(start, ringX + 48, ringY), kRingTrack)) << "nothing watched yet";

    advance(2.5);  // the game is in the background: only the host's time runs
    Image half = capture();
    EXPECT_TRUE(near(at(half, ringX + 48, ringY), kPurple)) << "the first half of the ring is filled";
    // Ten points above the ring's middle on the left, well past the half that has filled down the
    // right side.
    EXPECT_TRUE(near(at(half, ringX - 48, ringY + 10), kRingTrack)) << "the second is not";

    advance(2.5);
    Image done = capture();
    EXPECT_TRUE(near(at(done, ringX - 28, ringY), kDone));
    EXPECT_TRUE(near(at(done, ringX - 48, ringY + 10), kDone));
}

TEST_F(AdCardsRender, AnInterstitialCardHasItsOwnHeader) {
    showCard(HostInterface::AdKind::Interstitial);
    Image image = capture();
    // The same point is purple on a rewarded card, so the header's colour tells the two kinds
    // apart.
    EXPECT_TRUE(near(at(image, kMidX - 200, kMidY + 395), kBlueHeader));
    EXPECT_TRUE(near(at(image, kMidX - 250, kMidY), kPanel));
    desktop->closeAdCard();
    frames(1);
    EXPECT_TRUE(near(at(capture(), kMidX, kMidY), kGreenGame)) << "closed, the game shows again";
}
