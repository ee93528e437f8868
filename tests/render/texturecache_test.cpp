/*
 * Checks the texture cache with a GL context and, in the last test, without one. Asynchronous
 * requests append a record to a shared list when their callback runs; the tests assert that the
 * list is still empty, run frames, and then examine what arrived. Other cases load synchronously
 * to cover dropping unused textures and the sizes-only mode, where the first draw does the upload.
 */
#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/nodes/Sprite.h"
#include "engine/nodes/TextureCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/render/gl/GLTexture2D.h"
#include "render/GLTestFixture.h"

using namespace eng;

class TextureCacheRender : public GLTest {
  protected:
    // Runs frames until no background work is left (or a few seconds passed).
    void deliver() {
        TaskQueue& queue = Director::getInstance()->getTaskQueue();
        // Set once before the loop, so slow rounds share one limit. The loop may also end by
        // timing out, which the two counts after it turn into a failure.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while ((queue.inFlight() > 0 || queue.pending() > 0) && queue.waitForResults(deadline)) frames(1);
        EXPECT_EQ(queue.inFlight(), 0);
        EXPECT_EQ(queue.pending(), 0u);
    }
    struct Delivery {
        std::string name;
        Texture2D* texture;
        std::thread::id thread;
    };
    void request(const std::string& name) {
        // The callback captures this and appends without a lock, so it relies on running on the
        // test's own thread while the fixture is alive.
        TextureCache::getInstance().addImageAsync(name, [this, name](Texture2D* t) {
            deliveries_.push_back({name, t, std::this_thread::get_id()});
        });
    }
    std::vector<Delivery> deliveries_;
};

TEST_F(TextureCacheRender, AsyncLoadsArriveOnTheMainThreadDuringAFrame) {
    std::vector<std::string> names;
    // Widths run from 8 to 19, so a picture can be told from the others by its size.
    for (int i = 0; i < 12; ++i)
        names.push_back(writePicture("p" + std::to_string(i) + ".png", solid(8 + i, 8, kRed)));
    for (const std::string& name : names) request(name);
    EXPECT_TRUE(deliveries_.empty()) << "nothing is delivered before a frame";
    deliver();
    ASSERT_EQ(deliveries_.size(), names.size());
    for (const Delivery& d : deliveries_) {
        SCOPED_TRACE(d.name);
        EXPECT_EQ(d.thread, std::this_thread::get_id());
        ASSERT_NE(d.texture, nullptr);
        EXPECT_NE(eng::GLTexture2D::nameOf(*d.texture), 0u) << "uploaded";
        EXPECT_EQ(TextureCache::getInstance().addImage(d.name), d.texture) << "and cached";
    }
    // Index 3 was requested with i = 3, so its width is 8 + 3 = 11; this also expects that
    // delivery to keep its place in the request order.
    EXPECT_EQ(deliveries_[3].texture->getPixelsWide(), 11);
}

TEST_F(TextureCacheRender, FailuresDeliverNullAndLogOncePerName) {
    const std::string logFile = dataDir() + "log.txt";
    Log::setFile(logFile);
    ASSERT_TRUE(FileUtils::getInstance().writeStringToFile("garbage", "bad.png"));
    // Both names are asked for twice before a frame runs: four callbacks are due, but one log
    // entry for each name.
    for (int i = 0; i < 2; ++i) {
        request("absent.png");
        request(dataDir() + "bad.png");
    }
    EXPECT_TRUE(deliveries_.empty());
    deliver();
    Log::setFile("");
    ASSERT_EQ(deliveries_.size(), 4u);
    for (const Delivery& d : deliveries_) EXPECT_EQ(d.texture, nullptr) << d.name;
    const std::string log = FileUtils::getInstance().getStringFromFile(logFile).value_or("");
    for (const char* name : {"absent.png", "bad.png"}) {
        size_t first = log.find(name);
        EXPECT_NE(first, std::string::npos) << log;
        // If the name is missing, first is npos and first + 1 wraps to 0; this search then finds
        // nothing either, so only the check above fails.
        EXPECT_EQ(log.find(name, first + 1), std::string::npos) << log;
    }
}

TEST_F(TextureCacheRender, ACachedPictureIsStillDeliveredOnTheNextFrame) {
    const std::string name = writePicture("p.png", solid(4, 4, kRed));
    Texture2D* texture = TextureCache::getInstance().addImage(name);
    request(name);
    // Even a cache hit must not call back from inside the request.
    EXPECT_TRUE(deliveries_.empty());
    frames(1);
    ASSERT_EQ(deliveries_.size(), 1u);
    EXPECT_EQ(deliveries_[0].texture, texture);
}

TEST_F(TextureCacheRender, RemovingUnusedTexturesKeepsTheOnesInUse) {
    TextureCache& cache = TextureCache::getInstance();
    RefPtr<Texture2D> kept = cache.addImage(writePicture("a.png", solid(4, 4, kRed)));
    cache.addImage(writePicture("b.png", solid(4, 4, kRed)));
    frames(1);  // the autorelease pool lets go of both
    // Nothing but the cache holds b.png by now, so a count of two shows that the cache keeps its
    // own reference.
    EXPECT_EQ(cache.getTextureCount(), 2u);
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.getTextureCount(), 1u);
    EXPECT_EQ(cache.getTextureForKey(dataDir() + "a.png"), kept.get());
    EXPECT_EQ(cache.getTextureForKey(dataDir() + "b.png"), nullptr);
}

// Read for its size only (a headless run), a picture holds no GL object until something draws it,
// and then draws exactly as one read whole: scaled and turned, so its filtering shows.
TEST_F(TextureCacheRender, APictureReadForItsSizeUploadsWhenFirstDrawnAndDrawsTheSame) {
    Image picture(40, 30, false);
    // The largest channel values are 234, 232, 204 and 220, so no cast wraps and the gradient
    // stays smooth.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            picture.setPixel(x, y,
                             Color4B(static_cast<uint8_t>(x * 6), static_cast<uint8_t>(y * 8),
                                     static_cast<uint8_t>((x + y) * 3), static_cast<uint8_t>(64 + x * 4)));
    const std::string file = writePicture("gradient.png", picture);
    auto draw = [this, &file] {
        Sprite* sprite = Sprite::create(file);
        sprite->setPosition(160, 120);
        sprite->setScale(3.3f);
        sprite->setRotation(17);
        scene()->addChild(sprite);
        Image shot = capture();
        sprite->removeFromParent();
        return shot;
    };
    const Image whole = draw();

    TextureCache& cache = TextureCache::getInstance();
    // Without this the cache would hand back the texture that the first draw already uploaded.
    cache.removeAllTextures();
    cache.setSizesOnly(true);
    RefPtr<Texture2D> texture = cache.addImage(file);
    ASSERT_NE(texture.get(), nullptr);
    EXPECT_EQ(texture->getContentSize(), Size(40, 30));
    EXPECT_EQ(eng::GLTexture2D::nameOf(*texture), 0u);
    // Sizes-only mode is still on here, so the upload has to come from drawing.
    const Image later = draw();
    cache.setSizesOnly(false);
    EXPECT_NE(eng::GLTexture2D::nameOf(*texture), 0u);
    ASSERT_EQ(later.width(), whole.width());
    ASSERT_EQ(later.height(), whole.height());
    // Compares four bytes per pixel; the asserts on width and height keep the read within both
    // images.
    EXPECT_TRUE(std::equal(whole.data(), whole.data() + whole.width() * whole.height() * 4, later.data()));
}

// Without GL the cache still decodes, so sizes are known; nothing is uploaded.
class TextureCacheNoGL : public EngineTest {};

TEST_F(TextureCacheNoGL, TexturesKnowTheirSizeWithoutAContext) {
    // Width and height differ, so swapping them would show.
    ASSERT_TRUE(Image(6, 3).saveToFile("p.png"));
    Texture2D* texture = TextureCache::getInstance().addImage(dataDir() + "p.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getContentSize(), Size(6, 3));
    EXPECT_EQ(eng::GLTexture2D::nameOf(*texture), 0u);
    TextureCache::getInstance().removeAllTextures();
}
