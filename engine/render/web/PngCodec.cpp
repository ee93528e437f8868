/*
 * Reads and writes PNG in memory through stb. Both readSize() and decode() pass the signature and
 * size checks of readHeader() first, decodeRows() wraps decode(), and encode() collects the
 * writer's output in a vector. Readers report failure by their return value and put the reason in
 * `error` if given.
 */
#include "engine/render/PngCodec.h"

#include <cstring>

// stb's PNG reader and writer only; the other formats are not the game's.
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace eng::pngcodec {
namespace {

bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// The header's size, checked as the desktop's reader checks it.
bool readHeader(const std::vector<unsigned char>& bytes, int& width, int& height, std::string* error) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0)
        return fail(error, "not a PNG file");
    int channels = 0;
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels))
        return fail(error, stbi_failure_reason());
    // Checked from the header alone, so an oversized picture is refused before its pixels are
    // allocated.
    if (width > kMaxSide || height > kMaxSide) return fail(error, "picture too large");
    if (width <= 0 || height <= 0) return fail(error, "empty picture");
    return true;
}

}  // namespace

std::optional<Size> readSize(const std::vector<unsigned char>& bytes, std::string* error) {
    int width = 0, height = 0;
    if (!readHeader(bytes, width, height, error)) return std::nullopt;
    return Size(static_cast<float>(width), static_cast<float>(height));
}

std::optional<Image> decode(const std::vector<unsigned char>& bytes, std::string* error) {
    int width = 0, height = 0, channels = 0;
    if (!readHeader(bytes, width, height, error)) return std::nullopt;
    // The final 4 asks for RGBA whatever the file stores, which is what makes the copy of width *
    // height * 4 bytes below correct.
    stbi_uc* pixels =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (!pixels) {
        fail(error, stbi_failure_reason());
        return std::nullopt;
    }
    Image image(width, height, false);
    std::memcpy(image.data(), pixels, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    stbi_image_free(pixels);
    return image;
}

// The band height is ignored: the sink is called once, with first row 0 and the full height, so it
// must accept more rows than asked for. It is not called when decoding fails.
bool decodeRows(const std::vector<unsigned char>& bytes, int, const RowSink& rows, std::string* error) {
    std::optional<Image> image = decode(bytes, error);
    if (!image) return false;
    rows(image->data(), image->width(), 0, image->height());
    return true;
}

std::vector<unsigned char> encode(const Image& straight) {
    std::vector<unsigned char> out;
    // Appends, so the output may arrive in several pieces; `context` is the address of `out`.
    auto append = [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<unsigned char>*>(context);
        bytes->insert(bytes->end(), static_cast<unsigned char*>(data),
                      static_cast<unsigned char*>(data) + size);
    };
    // The last argument is the row stride in bytes, 400 for a width of 100. Failure gives an empty
    // vector.
    if (!stbi_write_png_to_func(append, &out, straight.width(), straight.height(), 4, straight.data(),
                                straight.width() * 4))
        return {};
    return out;
}

}  // namespace eng::pngcodec
