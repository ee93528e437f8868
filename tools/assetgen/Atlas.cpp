#include "Atlas.h"

#include <algorithm>
#include <map>

#include "Output.h"
#include "Sheet.h"

namespace ag {

namespace {

// Every GL ES 3 device takes textures of this side.
constexpr int kPageSide = 2048;
// Larger pictures (the full-screen backgrounds and covers) fill a draw of their own anyway.
constexpr int kLargestPicture = kPageSide * kPageSide / 8;
// Copies of the edge pixels around each picture: linear filtering reads at most one texel past a
// frame's edge, and finds there what a picture of its own would give at its clamped edge.
constexpr int kExtrude = 2;
// Page widths tried when packing.
constexpr int kWidthStep = 16;

// Pictures kept as files although they are small enough:
const char* const kLoose[] = {
    // the loading screen shows them before any atlas is read, and drops them when it ends;
    "img_single/loadinglogo.png", "img_single/loading1.png", "img_single/loading2.png",
    // a motion streak stretches its whole texture along the trail.
    "img_single/steak.png", "img_single/steak1.png"};

// The order pages are filled in: what the hall draws every frame first, then the effects, then
// what the popups show. Groups not listed come after, by name.
const char* const kGroupOrder[] = {"hall", "dice", "frames-as-files", "task", "tutorial",
                                   "fx",   "kit",  "screens"};

int groupRank(const std::string& group) {
    const auto* end = std::end(kGroupOrder);
    return static_cast<int>(std::find(std::begin(kGroupOrder), end, group) - std::begin(kGroupOrder));
}

// Skyline packing at a given width: each rectangle (tallest first) goes where its top stays
// lowest, then leftmost; the skyline is the height used over each run of columns.
Packing packSkyline(const std::vector<std::pair<int, int>>& sizes, int width) {
    struct Run {
        int x, w, y;
    };
    std::vector<size_t> order(sizes.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (sizes[a].second != sizes[b].second) return sizes[a].second > sizes[b].second;
        return sizes[a].first > sizes[b].first;
    });
    Packing p;
    p.at.resize(sizes.size());
    p.width = width;
    std::vector<Run> sky = {{0, width, 0}};
    for (size_t i : order) {
        const auto [w, h] = sizes[i];
        int bestTop = -1, bestX = 0;
        size_t bestRun = 0;
        for (size_t r = 0; r < sky.size(); ++r) {
            const int x = sky[r].x;
            if (x + w > width) break;
            int y = 0;
            for (size_t k = r; k < sky.size() && sky[k].x < x + w; ++k) y = std::max(y, sky[k].y);
            if (bestTop < 0 || y + h < bestTop) {
                bestTop = y + h;
                bestX = x;
                bestRun = r;
            }
        }
        if (bestTop < 0) return {{}, width, 1 << 30};  // wider than the page
        p.at[i] = {bestX, bestTop - h};
        p.height = std::max(p.height, bestTop);
        // The placed rectangle's top replaces the runs under it.
        std::vector<Run> next(sky.begin(), sky.begin() + static_cast<long>(bestRun));
        next.push_back({bestX, w, bestTop});
        for (size_t k = bestRun; k < sky.size(); ++k) {
            const int end = sky[k].x + sky[k].w;
            if (end <= bestX + w) continue;
            const int from = std::max(sky[k].x, bestX + w);
            next.push_back({from, end - from, sky[k].y});
        }
        sky = std::move(next);
    }
    p.height = (p.height + 3) / 4 * 4;
    return p;
}

// The smallest packing over the page widths tried: a page is texture memory.
Packing pack(const std::vector<const AtlasPicture*>& page) {
    std::vector<std::pair<int, int>> sizes;
    for (const AtlasPicture* p : page)
        sizes.push_back({p->image.width() + 2 * kExtrude, p->image.height() + 2 * kExtrude});
    Packing best;
    for (int width = kWidthStep; width <= kPageSide; width += kWidthStep) {
        Packing p = packSkyline(sizes, width);
        const bool fitsBest = best.width > 0 && best.height <= kPageSide, fitsThis = p.height <= kPageSide;
        if (best.width == 0 || (fitsThis && !fitsBest) ||
            (fitsThis == fitsBest && double(p.width) * p.height < double(best.width) * best.height))
            best = std::move(p);
    }
    return best;
}

bool fits(const std::vector<const AtlasPicture*>& page) {
    const Packing p = pack(page);
    return p.width <= kPageSide && p.height <= kPageSide;
}

// Groups stay whole on a page where they fit; a group too large for the room left starts a new
// page, and one too large for any page is split picture by picture.
std::vector<std::vector<const AtlasPicture*>> paginate(const std::vector<const AtlasPicture*>& sorted) {
    std::vector<std::vector<const AtlasPicture*>> pages(1);
    for (size_t i = 0; i < sorted.size();) {
        size_t end = i;
        while (end < sorted.size() && sorted[end]->group == sorted[i]->group) ++end;
        std::vector<const AtlasPicture*> group(sorted.begin() + i, sorted.begin() + end);
        auto with = [&](const std::vector<const AtlasPicture*>& more) {
            std::vector<const AtlasPicture*> page = pages.back();
            page.insert(page.end(), more.begin(), more.end());
            return page;
        };
        if (fits(with(group))) {
            pages.back() = with(group);
        } else {
            if (!pages.back().empty() && fits(group)) pages.emplace_back();
            for (const AtlasPicture* p : group) {
                if (!fits(with({p}))) pages.emplace_back();
                pages.back().push_back(p);
            }
        }
        i = end;
    }
    return pages;
}

// The picture framed by copies of its edge pixels, at (x, y) of the page.
void placeExtruded(Image& page, const Image& picture, int x, int y) {
    cairo_t* cr = page.cr();
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, picture.surface(), x + kExtrude, y + kExtrude);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_rectangle(cr, x, y, picture.width() + 2 * kExtrude, picture.height() + 2 * kExtrude);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace

bool joinsAtlas(const std::string& rel, int width, int height) {
    const bool folder = rel.rfind("img_single/", 0) == 0 || rel.rfind("ui1/", 0) == 0;
    const bool png = rel.size() > 4 && rel.compare(rel.size() - 4, 4, ".png") == 0;
    return folder && png && width * height <= kLargestPicture && width <= kPageSide && height <= kPageSide &&
           std::find(std::begin(kLoose), std::end(kLoose), rel) == std::end(kLoose);
}

void writeAtlases(Output& out, const std::vector<AtlasPicture>& pictures) {
    std::vector<const AtlasPicture*> sorted;
    for (const AtlasPicture& p : pictures) sorted.push_back(&p);
    std::sort(sorted.begin(), sorted.end(), [](const AtlasPicture* a, const AtlasPicture* b) {
        const int ra = groupRank(a->group), rb = groupRank(b->group);
        if (ra != rb) return ra < rb;
        if (a->group != b->group) return a->group < b->group;
        return a->rel < b->rel;
    });

    std::map<std::string, std::string> atlasOf;
    const auto pages = paginate(sorted);
    for (size_t n = 0; n < pages.size(); ++n) {
        const std::vector<const AtlasPicture*>& page = pages[n];
        if (page.empty()) continue;
        const std::string name = strf("atlas%zu", n + 1);
        const Packing packing = pack(page);
        Image texture(packing.width, packing.height);
        std::string frames;
        for (size_t i = 0; i < page.size(); ++i) {
            const Image& img = page[i]->image;
            const auto [x, y] = packing.at[i];
            placeExtruded(texture, img, x, y);
            frames += sheetFrameEntry(page[i]->rel, {x + kExtrude, y + kExtrude, img.width(), img.height()},
                                      {0, 0}, {0, 0, img.width(), img.height()});
            atlasOf[page[i]->rel] = name + ".plist";
        }
        out.write("res/" + name + ".png", texture.png());
        out.writeText("res/" + name + ".plist", sheetPlist(frames, name, packing.width, packing.height));
    }

    std::string index = plistHeader() + "<dict>\n    <key>pictures</key>\n    <dict>\n";
    for (const auto& [picture, atlas] : atlasOf)
        index += "        <key>" + xmlEscape(picture) + "</key>\n        <string>" + xmlEscape(atlas) +
                 "</string>\n";
    index += "    </dict>\n</dict>\n" + plistFooter();
    out.writeText("res/atlases.plist", index);
}

}  // namespace ag
