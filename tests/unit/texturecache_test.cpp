#include <gtest/gtest.h>

#include <algorithm>

#include "engine/nodes/Sprite.h"
#include "engine/nodes/TextureCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "support/EngineTest.h"

using namespace eng;

class TextureCacheSizes : public EngineTest {
  protected:
    void TearDown() override {
        TextureCache::getInstance().setSizesOnly(false);
        TextureCache::getInstance().removeAllTextures();
        EngineTest::TearDown();
    }
};

// Without drawing only the header is read: a picture whose pixel data is damaged past its header
// still gives a texture of the right size, where decoding it fails.
TEST_F(TextureCacheSizes, OnlyThePngHeaderIsReadForASize) {
    std::vector<unsigned char> png = Image(30, 20).encodePNG();
    const std::string idat = "IDAT";
    auto data = std::search(png.begin(), png.end(), idat.begin(), idat.end());
    ASSERT_NE(data, png.end());
    std::fill(data + 4, png.end() - 12, 0xA5);  // the pixel data garbled, the header and end intact
    ASSERT_TRUE(FileUtils::getInstance().writeDataToFile(png, "cut.png"));
    ASSERT_FALSE(Image::decode(png).has_value());

    TextureCache::getInstance().setSizesOnly(true);
    Sprite* sprite = Sprite::create("cut.png");
    ASSERT_NE(sprite->getTexture(), nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(30, 20));
    EXPECT_EQ(TextureCache::getInstance().addImage("not-there.png"), nullptr);
}
