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
        if (unique_[i].image.pixelHash() == h && unique_[i].image.samePixels(img)) {
            names_[frame] = i;
            order_.push_back(frame);
            return;
        }
    }
    unique_.push_back({std::move(img)});
    names_[frame] = unique_.size() - 1;
    order_.push_back(frame);
}

void Sheet::alias(const std::string& frame, const std::string& existing) {
    auto it = names_.find(existing);
    if (it == names_.end() || names_.count(frame)) fatal("bad alias " + frame + " -> " + existing + " in " + name_);
    names_[frame] = it->second;
    order_.push_back(frame);
}

void Sheet::write(Output& out) {
    // Shelf packing, tallest first, on a width close to the square root of the total area.
    std::vector<size_t> idx(unique_.size());
    std::iota(idx.begin(), idx.end(), 0);
    std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
        if (unique_[a].image.height() != unique_[b].image.height())
            return unique_[a].image.height() > unique_[b].image.height();
        return unique_[a].image.width() > unique_[b].image.width();
    });
    double area = 0;
    int widest = 0;
    for (const auto& p : unique_) {
        area += double(p.image.width() + kPad) * (p.image.height() + kPad);
        widest = std::max(widest, p.image.width() + kPad);
    }
    int sheetW = std::max(widest + kPad, static_cast<int>(std::ceil(std::sqrt(area * 1.08))));
    sheetW = (sheetW + 3) / 4 * 4;
    int x = kPad, y = kPad, shelf = 0;
    for (size_t i : idx) {
        auto& p = unique_[i];
        if (x + p.image.width() + kPad > sheetW) {
            x = kPad;
            y += shelf + kPad;
            shelf = 0;
        }
        p.x = x;
        p.y = y;
        x += p.image.width() + kPad;
        shelf = std::max(shelf, p.image.height());
    }
    int sheetH = (y + shelf + kPad + 3) / 4 * 4;
    if (sheetW > kMaxSide || sheetH > kMaxSide)
        fatal("sheet " + name_ + " is " + std::to_string(sheetW) + "x" + std::to_string(sheetH) + ", over " +
              std::to_string(kMaxSide));

    Image texture(sheetW, sheetH);
    cairo_set_operator(texture.cr(), CAIRO_OPERATOR_SOURCE);
    for (const auto& p : unique_) {
        cairo_set_source_surface(texture.cr(), p.image.surface(), p.x, p.y);
        cairo_rectangle(texture.cr(), p.x, p.y, p.image.width(), p.image.height());
        cairo_fill(texture.cr());
    }
    out.write(folder_ + "/" + name_ + ".png", texture.png());

    std::string text = plistHeader();
    text += "<dict>\n    <key>frames</key>\n    <dict>\n";
    for (const auto& [frame, i] : names_) {
        const auto& p = unique_[i];
        int w = p.image.width(), h = p.image.height();
        char buf[512];
        std::snprintf(buf, sizeof buf,
                      "        <key>%s</key>\n        <dict>\n"
                      "            <key>frame</key>\n            <string>{{%d,%d},{%d,%d}}</string>\n"
                      "            <key>offset</key>\n            <string>{0,0}</string>\n"
                      "            <key>rotated</key>\n            <false/>\n"
                      "            <key>sourceColorRect</key>\n            <string>{{0,0},{%d,%d}}</string>\n"
                      "            <key>sourceSize</key>\n            <string>{%d,%d}</string>\n"
                      "        </dict>\n",
                      xmlEscape(frame).c_str(), p.x, p.y, w, h, w, h, w, h);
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
