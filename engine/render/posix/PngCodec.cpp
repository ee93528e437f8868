#include "engine/render/PngCodec.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

namespace eng::pngcodec {
namespace {

// Reads the header into `png`; false with the reason in `error` (and `png` freed) when it cannot.
bool beginRead(png_image& png, const std::vector<unsigned char>& bytes, std::string* error) {
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return fail("not a PNG file");
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return fail(png.message);
    // Larger than any texture can be: refuse before allocating.
    if (png.width > static_cast<png_uint_32>(kMaxSide) || png.height > static_cast<png_uint_32>(kMaxSide)) {
        png_image_free(&png);
        return fail("picture too large");
    }
    if (png.width == 0 || png.height == 0) {
        png_image_free(&png);
        return fail("empty picture");
    }
    return true;
}
}  // namespace

std::optional<Size> readSize(const std::vector<unsigned char>& bytes, std::string* error) {
    png_image png;
    if (!beginRead(png, bytes, error)) return std::nullopt;
    const Size size(static_cast<float>(png.width), static_cast<float>(png.height));
    png_image_free(&png);
    return size;
}

std::optional<Image> decode(const std::vector<unsigned char>& bytes, std::string* error) {
    png_image png;
    if (!beginRead(png, bytes, error)) return std::nullopt;
    png.format = PNG_FORMAT_RGBA;
    Image image(static_cast<int>(png.width), static_cast<int>(png.height), false);
    if (!png_image_finish_read(&png, nullptr, image.data(), 0, nullptr)) {
        if (error) *error = png.message;
        return std::nullopt;
    }
    return image;
}

namespace {

// What the reader keeps across libpng's jump out of an error: its address is handed to libpng
// before the jump point, so what is stored here is in memory when the jump lands.
struct RowReader {
    const std::vector<unsigned char>* bytes = nullptr;
    size_t at = 0;
    std::string why;
    std::vector<unsigned char> band;
    int result = -1;  // as decodeRowsPlain returns
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<RowReader*>(png_get_io_ptr(png));
    if (reader->bytes->size() - reader->at < length) png_error(png, "file too short");
    std::memcpy(out, reader->bytes->data() + reader->at, length);
    reader->at += length;
}

void keepError(png_structp png, png_const_charp message) {
    static_cast<RowReader*>(png_get_error_ptr(png))->why = message;
    png_longjmp(png, 1);
}

void noWarning(png_structp, png_const_charp) {}

// Row by row, for what decode() gives unchanged: 8-bit palette, RGB or RGBA, not interlaced, in
// sRGB (decode() corrects other gammas) without a colour profile. -1 when the picture is none of
// these and no row went out; else 1 when it decoded, 0 when it failed.
int decodeRowsPlain(const std::vector<unsigned char>& bytes, int bandRows, const RowSink& rows,
                    std::string* error) {
    RowReader reader;
    reader.bytes = &bytes;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, keepError, noWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return -1;
    }
    png_set_read_fn(png, &reader, readFromMemory);
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_read_info(png, info);
        const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
        const int type = png_get_color_type(png, info);
        constexpr png_fixed_point kSrgbGamma = 45455;  // as a gAMA chunk writes it; an sRGB chunk sets it too
        png_fixed_point gamma = kSrgbGamma;
        png_get_gAMA_fixed(png, info, &gamma);
        const bool plain =
            png_get_bit_depth(png, info) == 8 && png_get_interlace_type(png, info) == PNG_INTERLACE_NONE &&
            (type == PNG_COLOR_TYPE_PALETTE || type == PNG_COLOR_TYPE_RGB ||
             type == PNG_COLOR_TYPE_RGB_ALPHA) &&
            gamma == kSrgbGamma && !png_get_valid(png, info, PNG_INFO_iCCP) && width > 0 && height > 0 &&
            width <= static_cast<png_uint_32>(kMaxSide) && height <= static_cast<png_uint_32>(kMaxSide);
        if (plain) {
            if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
            if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
            // Only rows still without alpha take the filler.
            png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
            png_read_update_info(png, info);
            const size_t stride = static_cast<size_t>(width) * 4;
            const png_uint_32 step = static_cast<png_uint_32>(std::max(1, bandRows));
            reader.band.resize(stride * std::min(step, height));
            reader.result = 0;
            for (png_uint_32 done = 0; done < height;) {
                const png_uint_32 count = std::min(step, height - done);
                for (png_uint_32 row = 0; row < count; ++row)
                    png_read_row(png, reader.band.data() + row * stride, nullptr);
                rows(reader.band.data(), static_cast<int>(width), static_cast<int>(done),
                     static_cast<int>(count));
                done += count;
            }
            reader.result = 1;
        }
    } else if (reader.result == 0 && error) {
        *error = reader.why;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return reader.result;
}

}  // namespace

bool decodeRows(const std::vector<unsigned char>& bytes, int bandRows, const RowSink& rows,
                std::string* error) {
    const int plain = decodeRowsPlain(bytes, bandRows, rows, error);
    if (plain >= 0) return plain == 1;
    std::optional<Image> image = decode(bytes, error);
    if (!image) return false;
    rows(image->data(), image->width(), 0, image->height());
    return true;
}

std::vector<unsigned char> encode(const Image& straight) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(straight.width());
    png.height = static_cast<png_uint_32>(straight.height());
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, straight.data(), 0, nullptr)) return {};
    std::vector<unsigned char> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, straight.data(), 0, nullptr)) return {};
    out.resize(size);
    return out;
}

}  // namespace eng::pngcodec
