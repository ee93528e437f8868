// The hall as drawn from the picture atlases: a picture named as a file finds its atlas frame, and a
// hall frame binds a handful of textures, its pictures all coming from the atlases but for the ones
// too large to pack.
#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Classes/AppDelegate.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "render/HallRenderFixture.h"

namespace {

bool inAtlas(const eng::Texture2D* texture) {
    return texture && texture->getPath().find("/res/atlas") != std::string::npos;
}

class AtlasRender : public GLTest {
  protected:
    void SetUp() override {
        GLTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        eng::FileUtils::getInstance().setSearchPaths(AppDelegate::searchPaths());
    }
};

TEST_F(AtlasRender, APictureNameFindsItsAtlasFrameWhichDrawsAsThePictureAlone) {
    eng::Sprite* bare = eng::Sprite::create("dice7_1.png");
    eng::Sprite* withFolder = eng::Sprite::create("ui1/dice7_1.png");
    ASSERT_TRUE(inAtlas(bare->getTexture())) << "dice7_1.png";
    EXPECT_EQ(bare->getTexture(), withFolder->getTexture());
    EXPECT_EQ(bare->getTextureRect().origin, withFolder->getTextureRect().origin);
    EXPECT_EQ(bare->getContentSize(), eng::Size(92, 104));

    // The same pixels as a texture of their own, clamped at its edges.
    const std::optional<std::vector<unsigned char>> file =
        eng::FileUtils::getInstance().getDataFromFile(bare->getTexture()->getPath());
    ASSERT_TRUE(file);
    const std::optional<eng::Image> atlas = eng::Image::decode(*file);
    ASSERT_TRUE(atlas);
    const eng::Rect& rect = bare->getTextureRect();
    eng::Image alone(92, 104);
    for (int y = 0; y < 104; ++y)
        for (int x = 0; x < 92; ++x)
            alone.setPixel(
                x, y, atlas->pixel(static_cast<int>(rect.origin.x) + x, static_cast<int>(rect.origin.y) + y));
    eng::Sprite* single = eng::Sprite::createWithTexture(eng::Texture2D::createWithImage(alone));

    // Enlarged and turned, where filtering reads past the frame's edges, both look the same.
    constexpr int kApart = 690;
    for (eng::Sprite* sprite : {bare, single}) {
        sprite->setScale(2.5f);
        sprite->setRotation(30);
        sprite->setPosition(320, sprite == bare ? 350 : 350 + kApart);
        scene()->addChild(sprite);
    }
    advance(1 / 60.0);
    const eng::Image shot = capture();
    // Texture coordinates into the larger texture round a little differently (a level at most); a
    // neighbour pulled in would change the edge by far more.
    int differ = 0, drawn = 0;
    for (int y = 150; y < 550; ++y)
        for (int x = 120; x < 520; ++x) {
            const eng::Color4B a = at(shot, x, y), b = at(shot, x, y + kApart);
            differ += !near(a, b, 1);
            drawn += a.r + a.g + a.b > 0;
        }
    EXPECT_GT(drawn, 20000);
    EXPECT_EQ(differ, 0);
}

TEST_F(HallRenderTest, TheHallDrawsItsPicturesFromTheAtlases) {
    std::set<std::string> files;  // single pictures drawn from files of their own
    std::set<const eng::Texture2D*> textures;
    auto note = [&](const eng::Texture2D* texture) {
        if (!texture) return;
        textures.insert(texture);
        const std::string& path = texture->getPath();
        const bool single =
            path.find("/img_single/") != std::string::npos || path.find("/ui1/") != std::string::npos;
        if (single) files.insert(path.substr(path.rfind('/') + 1));
    };
    std::function<void(eng::Node*)> walk = [&](eng::Node* node) {
        if (!node->isVisible()) return;
        if (auto* sprite = dynamic_cast<eng::Sprite*>(node)) note(sprite->getTexture());
        if (auto* nine = dynamic_cast<eng::Scale9Sprite*>(node))
            if (nine->getSpriteFrame()) note(nine->getSpriteFrame()->getTexture());
        for (eng::Node* child : node->getChildren()) walk(child);
    };
    walk(hall);
    EXPECT_EQ(files, (std::set<std::string>{"hall_bg.png"}));
    EXPECT_TRUE(std::any_of(textures.begin(), textures.end(), inAtlas));

    // Nearly every draw bound another texture while each picture was a texture of its own; now only
    // the fonts' pages and the background come between the atlas' runs.
    const eng::Renderer::Stats stats = eng::Director::getInstance()->getRenderer().lastFrameStats();
    EXPECT_GT(stats.drawCalls, 0u);
    EXPECT_LE(stats.textureBinds, 16u) << "draw calls " << stats.drawCalls;
}

}  // namespace
