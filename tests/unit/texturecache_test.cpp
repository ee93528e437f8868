#include <gtest/gtest.h>
#include <zlib.h>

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

// The size is read from the head of the file; a picture with a large chunk before its pixels is
// read whole for it.
TEST_F(TextureCacheSizes, APictureWithMuchBeforeItsPixelsStillGivesItsSize) {
    std::vector<unsigned char> png = Image(30, 20).encodePNG();
    const std::vector<unsigned char> data(200 * 1024, 'x');
    std::vector<unsigned char> chunk = {0, 0, 0, 0, 'p', 'r', 'V', 't'};  // private, may be ignored
    for (int i = 0; i < 4; ++i) chunk[i] = static_cast<unsigned char>(data.size() >> (24 - 8 * i));
    chunk.insert(chunk.end(), data.begin(), data.end());
    const uLong crc = crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
    for (int i = 0; i < 4; ++i) chunk.push_back(static_cast<unsigned char>(crc >> (24 - 8 * i)));
    constexpr size_t kAfterHeader = 8 + 25;  // the signature and the IHDR chunk
    png.insert(png.begin() + kAfterHeader, chunk.begin(), chunk.end());
    ASSERT_TRUE(Image::decode(png).has_value());
    ASSERT_TRUE(FileUtils::getInstance().writeDataToFile(png, "long.png"));

    TextureCache::getInstance().setSizesOnly(true);
    Texture2D* texture = TextureCache::getInstance().addImage("long.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getContentSize(), Size(30, 20));
}
