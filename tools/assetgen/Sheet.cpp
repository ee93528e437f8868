/*
 * Builds sprite sheets: frames are trimmed to their visible pixels, stored once when they repeat,
 * packed on shelves and described in a plist. A frame name maps to an index in the list of stored
 * images, and the same index selects its rectangle in the packing, so several names can point at
 * one place in the texture. An alias needs its target added first, and writing comes last, since
 * it packs what has been collected by then. The packing, composing and plist functions hold no
 * state and can be used without a sheet.
 */
#include "Sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>

#include "Paint.h"

namespace ag {

namespace {
constexpr int kPad = 2;  // empty pixels around each frame so filtering never bleeds
constexpr int kMaxSide = 4096;
}  // namespace

// Leaves the plist element open; plistFooter has to close it after the content.
std::string plistHeader() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n";
}

std::string plistFooter() {
    return "</plist>\n";
}

// Works in a single pass, so the ampersands it adds are not escaped again. UTF-8 text survives the
// byte-wise loop, because the bytes of a multi-byte character never equal these ASCII ones.
// Apostrophes stay as they are.
std::string xmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Frames are stored unrotated, so the size in the texture is also the size of the visible part.
// That is why sourceColorRect takes its corner from source but its width and height from frame.
std::string sheetFrameEntry(const std::string& name, const PixelRect& frame, const PixelOffset& offset,
                            const PixelRect& source) {
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "        <key>%s</key>\n        <dict>\n"
                  "            <key>frame</key>\n            <string>{{%d,%d},{%d,%d}}</string>\n"
                  "            <key>offset</key>\n            <string>{%d,%d}</string>\n"
                  "            <key>rotated</key>\n            <false/>\n"
                  "            <key>sourceColorRect</key>\n            <string>{{%d,%d},{%d,%d}}</string>\n"
                  "            <key>sourceSize</key>\n            <string>{%d,%d}</string>\n"
                  "        </dict>\n",
                  xmlEscape(name).c_str(), frame.x, frame.y, frame.w, frame.h, offset.x, offset.y, source.x,
                  source.y, frame.w, frame.h, source.w, source.h);
    return buf;
}

// Expects frames to be finished entries joined together, as sheetFrameEntry makes them. The
// dictionary opened around them is closed by the first line of meta.
std::string sheetPlist(const std::string& frames, const std::string& name, int width, int height) {
    std::string text = plistHeader();
    text += "<dict>\n    <key>frames</key>\n    <dict>\n";
    text += frames;
    char meta[512];
    std::snprintf(meta, sizeof meta,
                  "    </dict>\n    <key>metadata</key>\n    <dict>\n"
                  "        <key>format</key>\n        <integer>2</integer>\n"
                  "        <key>realTextureFileName</key>\n        <string>%s.png</string>\n"
                  "        <key>size</key>\n        <string>{%d,%d}</string>\n"
                  "        <key>textureFileName</key>\n        <string>%s.png</string>\n"
                  "    </dict>\n</dict>\n",
                  name.c_str(), width, height, name.c_str());
    return text + meta + plistFooter();
}

Sheet::Sheet(std::string name, std::string folder) : name_(std::move(name)), folder_(std::move(folder)) {}

namespace {

// The smallest box holding every pixel with some alpha, grown by a pixel where it can so that
// its centre stays on whole or half pixels like the full picture's (offsets stay whole).
void visibleBox(const Image& img, int& x0, int& y0, int& x1, int& y1) {
    // Cairo may still hold pending drawing; the flush brings it into memory before the pixels are
    // read directly.
    cairo_surface_flush(img.surface());
    const unsigned char* data = cairo_image_surface_get_data(img.surface());
    int stride = cairo_image_surface_get_stride(img.surface());
    // The box starts inside out, so the first visible pixel sets all four sides, and x1 stays at
    // -1 if there is none. Both ends are inclusive.
    x0 = img.width();
    y0 = img.height();
    x1 = y1 = -1;
    for (int y = 0; y < img.height(); ++y) {
        // Pixels are read as whole 32-bit values, which puts alpha in the top eight bits whatever
        // the byte order of the machine.
        const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < img.width(); ++x)
            if (row[x] >> 24) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    }
    if (x1 < 0) {  // nothing visible: keep one transparent pixel in the middle
        x0 = x1 = img.width() / 2;
        y0 = y1 = img.height() / 2;
    }
    // Makes the box length odd or even like the full length. In a picture 124 wide, a box from 10
    // to 30 is 21 long and grows to 31, giving 22. A box that already spans the picture matches
    // it, so whenever growth is needed one side has room.
    auto parity = [](int& lo, int& hi, int full) {
        if (((hi - lo + 1) - full) % 2 == 0) return;
        if (hi + 1 < full)
            ++hi;
        else if (lo > 0)
            --lo;
    };
    // This also applies to an empty picture: with even sides its single pixel becomes a
    // transparent 2 x 2 square.
    parity(x0, x1, img.width());
    parity(y0, y1, img.height());
}

}  // namespace

void Sheet::add(const std::string& frame, Image img) {
    if (names_.count(frame)) fatal("frame " + frame + " added twice to " + name_);
    int x0, y0, x1, y1;
    visibleBox(img, x0, y0, x1, y1);
    Image trimmed(x1 - x0 + 1, y1 - y0 + 1);
    // SOURCE copies colour and alpha as they are, without blending. The default operator is put
    // back afterwards because the context stays with the stored image.
    cairo_set_operator(trimmed.cr(), CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(trimmed.cr(), img.surface(), -x0, -y0);
    cairo_paint(trimmed.cr());
    cairo_set_operator(trimmed.cr(), CAIRO_OPERATOR_OVER);
    // Mixes trim position and full size into the pixel hash. A match is only a quick filter;
    // samePixels makes the final decision below.
    uint64_t h = trimmed.pixelHash() ^ (static_cast<uint64_t>(x0) << 48) ^ (static_cast<uint64_t>(y0) << 32) ^
                 (static_cast<uint64_t>(img.width()) << 16) ^ static_cast<uint64_t>(img.height());
    for (size_t i = 0; i < unique_.size(); ++i) {
        const Placed& p = unique_[i];
        // A stored image carries one trim position and one full size, so equal pixels are shared
        // only when these agree too. The same shape elsewhere in its picture gets its own
        // rectangle.
        if (p.hash == h && p.trimX == x0 && p.trimY == y0 && p.fullW == img.width() &&
            p.fullH == img.height() && p.image.samePixels(trimmed)) {
            names_[frame] = i;
            order_.push_back(frame);
            full_.emplace(frame, std::move(img));
            return;
        }
    }
    // The picture's size is read here, so moving it into full_ has to wait until after this line.
    unique_.push_back({std::move(trimmed), x0, y0, img.width(), img.height(), h});
    names_[frame] = unique_.size() - 1;
    order_.push_back(frame);
    full_.emplace(frame, std::move(img));
}

// The target may itself be an alias, as only its index is copied. Unknown targets and names
// already taken go to fatal.
void Sheet::alias(const std::string& frame, const std::string& existing) {
    auto it = names_.find(existing);
    if (it == names_.end() || names_.count(frame))
        fatal("bad alias " + frame + " -> " + existing + " in " + name_);
    names_[frame] = it->second;
    order_.push_back(frame);
}

// Sorts indices instead of the sizes, so each position is returned in the caller's order. With no
// rectangles and a pad of 2 the result is an empty list and a 4 x 4 texture.
Packing packRects(const std::vector<std::pair<int, int>>& sizes, int pad) {
    std::vector<size_t> idx(sizes.size());
    std::iota(idx.begin(), idx.end(), 0);
    std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
        if (sizes[a].second != sizes[b].second) return sizes[a].second > sizes[b].second;
        return sizes[a].first > sizes[b].first;
    });
    double area = 0;
    int widest = 0;
    for (auto [w, h] : sizes) {
        area += double(w + pad) * (h + pad);
        widest = std::max(widest, w + pad);
    }
    Packing p;
    p.at.resize(sizes.size());
    // Aims for a square with 8 percent spare area, but never narrower than the widest rectangle
    // with a pad on both sides. Three 10 x 10 rectangles with pad 2 cover 432, which gives 22,
    // rounded up to 24. Only one then fits on a shelf, and the height becomes 40.
    p.width = (std::max(widest + pad, static_cast<int>(std::ceil(std::sqrt(area * 1.08)))) + 3) / 4 * 4;
    int x = pad, y = pad, shelf = 0;
    for (size_t i : idx) {
        auto [w, h] = sizes[i];
        // A rectangle at the start of a shelf always fits, thanks to the minimum width above, so
        // one wrap is enough.
        if (x + w + pad > p.width) {
            x = pad;
            y += shelf + pad;
            shelf = 0;
        }
        p.at[i] = {x, y};
        x += w + pad;
        shelf = std::max(shelf, h);
    }
    p.height = (y + shelf + pad + 3) / 4 * 4;
    return p;
}

Image compose(const std::vector<const Image*>& images, const Packing& packing) {
    Image texture(packing.width, packing.height);
    cairo_set_operator(texture.cr(), CAIRO_OPERATOR_SOURCE);
    for (size_t i = 0; i < images.size(); ++i) {
        auto [x, y] = packing.at[i];
        cairo_set_source_surface(texture.cr(), images[i]->surface(), x, y);
        // The rectangle confines the copy. With SOURCE, painting without it would also clear
        // everything outside the image, including those placed before.
        cairo_rectangle(texture.cr(), x, y, images[i]->width(), images[i]->height());
        cairo_fill(texture.cr());
    }
    return texture;
}

void Sheet::write(Output& out) {
    std::vector<std::pair<int, int>> sizes;
    std::vector<const Image*> images;
    for (const auto& p : unique_) {
        sizes.push_back({p.image.width(), p.image.height()});
        images.push_back(&p.image);
    }
    Packing packing = packRects(sizes, kPad);
    int sheetW = packing.width, sheetH = packing.height;
    if (sheetW > kMaxSide || sheetH > kMaxSide)
        fatal("sheet " + name_ + " is " + std::to_string(sheetW) + "x" + std::to_string(sheetH) + ", over " +
              std::to_string(kMaxSide));
    Image texture = compose(images, packing);
    out.write(folder_ + "/" + name_ + ".png", texture.png());

    std::string frames;
    // Entries come out in name order, one for each name, aliases and shared frames included.
    for (const auto& [frame, i] : names_) {
        const auto& p = unique_[i];
        int w = p.image.width(), h = p.image.height();
        auto [fx, fy] = packing.at[i];
        // From the full picture's centre to the trimmed part's centre, y up.
        int ox = p.trimX + w / 2 - p.fullW / 2, oy = p.fullH / 2 - (p.trimY + h / 2);
        // Example: a part 22 wide at trimX 10 in a picture 124 wide has ox = 10 + 11 - 62 = -41.
        // Halving drops nothing from the result, because visibleBox made both lengths odd or both
        // even.
        frames += sheetFrameEntry(frame, {fx, fy, w, h}, {ox, oy}, {p.trimX, p.trimY, p.fullW, p.fullH});
    }
    const std::string text = sheetPlist(frames, name_, sheetW, sheetH);
    out.writeText(folder_ + "/" + name_ + ".plist", text);

    // Up to 40 frames, in play order, on the sheet's own contact page.
    size_t step = std::max<size_t>(1, order_.size() / 40);
    for (size_t i = 0; i < order_.size(); i += step) {
        auto it = full_.find(order_[i]);  // aliases have no picture of their own
        if (it != full_.end()) out.contactOnly(name_, order_[i], it->second);
    }
}

}  // namespace ag
