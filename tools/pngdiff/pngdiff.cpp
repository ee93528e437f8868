// Compares two PNG pictures pixel by pixel: screenshots before and after a change to the drawing.
//   pngdiff A.png B.png [--diff OUT.png] [--tolerance N]
// Prints "identical", or how many pixels differ, by how much at most and inside which box; with
// --diff, writes B greyed out with every differing pixel in red. With --tolerance, a pixel whose
// channels differ by N or less counts as the same (drawing on another GPU or driver). Exit status 0
// identical, 1 different (sizes included), 2 bad arguments or a file that is not a readable PNG.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Image.h"

namespace {

std::optional<eng::Image> readPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    std::string error;
    std::optional<eng::Image> image = in ? eng::Image::decode(bytes, &error) : std::nullopt;
    if (!image)
        std::fprintf(stderr, "pngdiff: %s: %s\n", path.c_str(), in ? error.c_str() : "cannot be read");
    return image;
}

bool writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

int channelDifference(const eng::Color4B& a, const eng::Color4B& b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    std::string diffPath;
    int tolerance = 0;
    bool bad = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--diff" && i + 1 < argc)
            diffPath = argv[++i];
        else if (arg == "--tolerance" && i + 1 < argc) {
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            bad = bad || *end != '\0' || end == argv[i] || n < 0 || n > 255;
            tolerance = static_cast<int>(n);
        } else if (!arg.empty() && arg[0] != '-')
            files.push_back(arg);
        else
            bad = true;
    }
    if (bad || files.size() != 2) {
        std::fprintf(stderr, "usage: pngdiff A.png B.png [--diff OUT.png] [--tolerance N]\n");
        return 2;
    }
    const std::optional<eng::Image> a = readPng(files[0]), b = readPng(files[1]);
    if (!a || !b) return 2;
    if (a->width() != b->width() || a->height() != b->height()) {
        std::printf("sizes differ: %dx%d and %dx%d\n", a->width(), a->height(), b->width(), b->height());
        return 1;
    }
    eng::Image marked(b->width(), b->height(), false);
    long differing = 0;
    int worst = 0, x0 = b->width(), y0 = b->height(), x1 = -1, y1 = -1;
    for (int y = 0; y < b->height(); ++y)
        for (int x = 0; x < b->width(); ++x) {
            const eng::Color4B pa = a->pixel(x, y), pb = b->pixel(x, y);
            int d = channelDifference(pa, pb);
            if (d <= tolerance) d = 0;
            const auto grey = static_cast<uint8_t>((pb.r + pb.g + pb.b) / 6 + 128);
            marked.setPixel(x, y, d ? eng::Color4B{255, 0, 0, 255} : eng::Color4B{grey, grey, grey, 255});
            if (!d) continue;
            ++differing;
            worst = std::max(worst, d);
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    if (!diffPath.empty() && !writeFile(diffPath, marked.encodePNG())) {
        std::fprintf(stderr, "pngdiff: cannot write %s\n", diffPath.c_str());
        return 2;
    }
    if (!differing) {
        std::printf("identical\n");
        return 0;
    }
    std::printf("%ld pixels differ, by at most %d, inside (%d, %d)-(%d, %d)\n", differing, worst, x0, y0, x1,
                y1);
    return 1;
}
