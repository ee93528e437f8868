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

std::string plistHeader() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n";
}

std::string plistFooter() { return "</plist>\n"; }

std::string xmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

Sheet::Sheet(std::string name, std::string folder) : name_(std::move(name)), folder_(std::move(folder)) {}

void Sheet::add(const std::string& frame, Image img) {
    if (names_.count(frame)) fatal("frame " + frame + " added twice to " + name_);
    uint64_t h = img.pixelHash();
    for (size_t i = 0; i < unique_.size(); ++i) {
        if (unique_[i].hash == h && unique_[i].image.samePixels(img)) {
            names_[frame] = i;
            order_.push_back(frame);
            return;
        }
    }
    unique_.push_back({std::move(img), h});
    names_[frame] = unique_.size() - 1;
    order_.push_back(frame);
}

void Sheet::alias(const std::string& frame, const std::string& existing) {
    auto it = names_.find(existing);
    if (it == names_.end() || names_.count(frame)) fatal("bad alias " + frame + " -> " + existing + " in " + name_);
    names_[frame] = it->second;
    order_.push_back(frame);
}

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
    p.width = (std::max(widest + pad, static_cast<int>(std::ceil(std::sqrt(area * 1.08)))) + 3) / 4 * 4;
    int x = pad, y = pad, shelf = 0;
    for (size_t i : idx) {
        auto [w, h] = sizes[i];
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

    std::string text = plistHeader();
    text += "<dict>\n    <key>frames</key>\n    <dict>\n";
    for (const auto& [frame, i] : names_) {
        const auto& p = unique_[i];
        int w = p.image.width(), h = p.image.height();
        auto [fx, fy] = packing.at[i];
        char buf[512];
        std::snprintf(buf, sizeof buf,
                      "        <key>%s</key>\n        <dict>\n"
                      "            <key>frame</key>\n            <string>{{%d,%d},{%d,%d}}</string>\n"
                      "            <key>offset</key>\n            <string>{0,0}</string>\n"
                      "            <key>rotated</key>\n            <false/>\n"
                      "            <key>sourceColorRect</key>\n            <string>{{0,0},{%d,%d}}</string>\n"
                      "            <key>sourceSize</key>\n            <string>{%d,%d}</string>\n"
                      "        </dict>\n",
                      xmlEscape(frame).c_str(), fx, fy, w, h, w, h, w, h);
        text += buf;
    }
    char meta[512];
    std::snprintf(meta, sizeof meta,
                  "    </dict>\n    <key>metadata</key>\n    <dict>\n"
                  "        <key>format</key>\n        <integer>2</integer>\n"
                  "        <key>realTextureFileName</key>\n        <string>%s.png</string>\n"
                  "        <key>size</key>\n        <string>{%d,%d}</string>\n"
                  "        <key>textureFileName</key>\n        <string>%s.png</string>\n"
                  "    </dict>\n</dict>\n",
                  name_.c_str(), sheetW, sheetH, name_.c_str());
    text += meta;
    text += plistFooter();
    out.writeText(folder_ + "/" + name_ + ".plist", text);

    // Up to 40 frames, in play order, on the sheet's own contact page.
    size_t step = std::max<size_t>(1, order_.size() / 40);
    for (size_t i = 0; i < order_.size(); i += step) out.contactOnly(name_, order_[i], unique_[names_[order_[i]]].image);
}

}  // namespace ag
