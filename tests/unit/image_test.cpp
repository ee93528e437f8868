// Pictures decoded in bands of rows come out exactly as when decoded whole, whatever the PNG holds.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <vector>

#include "engine/render/Image.h"

using namespace eng;

namespace {

// A PNG of a 13 x 37 picture in `format`: colours and alphas running across it, alpha 0 and 255 among them.
std::vector<unsigned char> encoded(png_uint_32 format) {
    constexpr int kW = 13, kH = 37;
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = kW;
    png.height = kH;
    png.format = format;
    const size_t channels = PNG_IMAGE_PIXEL_CHANNELS(format), size = PNG_IMAGE_PIXEL_COMPONENT_SIZE(format);
    std::vector<unsigned char> pixels(kW * kH * channels * size);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 37 % 256);
    // A colour map takes its entries from the pixels themselves: at most 256 of them.
    std::vector<unsigned char> colormap;
    if (format & PNG_FORMAT_FLAG_COLORMAP) {
        png.colormap_entries = 256;
        colormap.resize(256 * channels);
        for (size_t i = 0; i < colormap.size(); ++i) colormap[i] = static_cast<unsigned char>(i * 53 % 256);
        if (channels == 4)
            for (size_t e = 0; e < 256; e += 5) colormap[e * 4 + 3] = e % 2 ? 0 : 255;
        for (size_t i = 0; i < kW * kH; ++i) pixels[i] = static_cast<unsigned char>(i * 7 % 256);
        pixels.resize(kW * kH);
    }
    const void* map = colormap.empty() ? nullptr : colormap.data();
    std::vector<unsigned char> out(1 << 16);
    png_alloc_size_t bytes = out.size();
    EXPECT_TRUE(png_image_write_to_memory(&png, out.data(), &bytes, 0, pixels.data(), 0, map)) << png.message;
    out.resize(bytes);
    return out;
}

// The picture put together again from its bands, and the bands' first rows in order.
struct Banded {
    bool ok = false;
    std::vector<unsigned char> pixels;
    std::vector<int> firsts;
};
Banded inBands(const std::vector<unsigned char>& bytes, int bandRows, std::string* error = nullptr) {
    Banded out;
    out.ok = Image::decodeInBands(
        bytes, bandRows,
        [&out](const unsigned char* rows, int first, int count) {
            out.firsts.push_back(first);
            out.pixels.insert(out.pixels.end(), rows, rows + static_cast<size_t>(count) * 13 * 4);
        },
        error);
    return out;
}

}  // namespace

TEST(ImageBands, EveryKindOfPngDecodesInBandsAsItDoesWhole) {
    struct Case {
        const char* name;
        png_uint_32 format;
    };
    const Case cases[] = {
        {"RGBA", PNG_FORMAT_RGBA},
        {"RGB", PNG_FORMAT_RGB},
        {"palette with transparency", PNG_FORMAT_RGBA | PNG_FORMAT_FLAG_COLORMAP},
        {"palette", PNG_FORMAT_RGB | PNG_FORMAT_FLAG_COLORMAP},
        {"grey with alpha", PNG_FORMAT_GA},
        {"16-bit linear", PNG_FORMAT_LINEAR_RGB_ALPHA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> bytes = encoded(c.format);
        const std::optional<Image> whole = Image::decode(bytes);
        ASSERT_TRUE(whole.has_value());
        const std::vector<unsigned char> expected(whole->data(), whole->data() + 13 * 37 * 4);
        for (int bandRows : {1, 7, 64}) {
            SCOPED_TRACE(bandRows);
            const Banded banded = inBands(bytes, bandRows);
            ASSERT_TRUE(banded.ok);
            EXPECT_EQ(banded.pixels, expected);
            EXPECT_EQ(banded.firsts.front(), 0);
        }
    }
    // The rows come in order, in bands of the size asked for, the last one shorter.
    EXPECT_EQ(inBands(encoded(PNG_FORMAT_RGBA), 10).firsts, (std::vector<int>{0, 10, 20, 30}));
}

TEST(ImageBands, ACutOrForeignFileFailsWithAReason) {
    std::vector<unsigned char> cut = encoded(PNG_FORMAT_RGBA);
    cut.resize(cut.size() / 2);
    for (const std::vector<unsigned char>& bytes :
         {cut, std::vector<unsigned char>{'G', 'I', 'F', '8', '9', 'a', 0, 0}}) {
        std::string error;
        EXPECT_FALSE(inBands(bytes, 8, &error).ok);
        EXPECT_FALSE(error.empty());
    }
}
