/*
 * Reads text font descriptions and lays out strings with them. load() finds the file, has parse()
 * turn it into a BMFont and caches the result by name; parse() refuses the whole font at the first
 * bad line, so a loaded font has a file for every page and glyph rectangles inside the declared
 * page size. layout() then decodes UTF-8, places glyphs line by line with y downwards, and finally
 * aligns them and turns y upwards.
 */
#include "engine/nodes/BMFont.h"

#include <charconv>
#include <sstream>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"

namespace eng {
namespace {

// One line of a font file: its tag and its key=value pairs (values unquoted).
struct FntLine {
    std::string tag;
    std::map<std::string, std::string> values;
};

// Values may be quoted to hold spaces: page id=0 file="my font.png" gives the tag "page" and the
// values "0" and "my font.png". A blank line gives an empty tag, which parse() passes over.
FntLine splitLine(const std::string& line) {
    FntLine out;
    size_t i = 0, n = line.size();
    auto skipSpace = [&] {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    };
    skipSpace();
    while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') out.tag += line[i++];
    while (true) {
        skipSpace();
        if (i >= n) break;
        std::string key;
        while (i < n && line[i] != '=' && line[i] != ' ' && line[i] != '\t') key += line[i++];
        std::string value;
        if (i < n && line[i] == '=') {
            ++i;
            if (i < n && line[i] == '"') {
                ++i;
                while (i < n && line[i] != '"') value += line[i++];
                if (i < n) ++i;
            } else {
                while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') value += line[i++];
            }
        }
        // A word without '=' is stored with an empty value, and a repeated key keeps its last
        // value.
        out.values[key] = value;
    }
    return out;
}

// Reads the named whole number; a missing or non-numeric value is a fault unless a fallback is given.
struct Fields {
    const FntLine& line;
    std::string fault;

    // Only the first fault is kept, so a caller can read several fields in a row and check once.
    // The results must not be dereferenced before that check, as a faulty field comes back empty.
    std::optional<long> number(const char* key, std::optional<long> fallback = std::nullopt) {
        auto it = line.values.find(key);
        if (it == line.values.end()) {
            if (!fallback && fault.empty()) fault = std::string("'") + line.tag + "' without " + key;
            return fallback;
        }
        long v = 0;
        const char* begin = it->second.data();
        const char* end = begin + it->second.size();
        auto [ptr, ec] = std::from_chars(begin, end, v);
        // The whole value has to be a number: "12px" stops before the end and is a fault, even
        // where a fallback was given.
        if (ec != std::errc() || ptr != end) {
            if (fault.empty()) fault = std::string("'") + line.tag + "' has a bad " + key;
            return std::nullopt;
        }
        return v;
    }
};

// Keeps the trailing slash; a path without one gives an empty folder.
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::map<std::string, std::shared_ptr<const BMFont>>& cache() {
    static std::map<std::string, std::shared_ptr<const BMFont>> fonts;
    return fonts;
}

}  // namespace

// Malformed input never fails: each byte that can't start a complete sequence becomes U+FFFD and
// decoding resumes at the next byte.
std::u32string utf8ToUtf32(const std::string& utf8) {
    std::u32string out;
    size_t i = 0, n = utf8.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        // The lead byte's high bits tell how many continuation bytes follow; 4 marks a byte that
        // can't lead, such as a stray continuation byte.
        size_t extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 4;
        bool ok = extra < 4 && i + extra < n;
        // Masks off the length bits. For C3 A9, extra is 1, the lead leaves 3, and (3 << 6) | 0x29
        // gives U+00E9.
        char32_t code = extra == 0 ? c : c & (0x3F >> extra);
        for (size_t k = 1; ok && k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(utf8[i + k]);
            ok = (cc & 0xC0) == 0x80;
            code = (code << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        out += code;
        i += extra + 1;
    }
    return out;
}

std::optional<BMFont> BMFont::parse(const std::string& text, const std::string& fullPath) {
    auto refuse = [&](const std::string& why) -> std::optional<BMFont> {
        LOG_WARN("font: %s refused: %s", fullPath.c_str(), why.c_str());
        return std::nullopt;
    };
    // Checked before splitting, because a binary file has no text lines to report on.
    if (text.compare(0, 3, "BMF") == 0) return refuse("binary font files are not read");

    BMFont font;
    font.path_ = fullPath;
    const std::string folder = folderOf(fullPath);
    bool haveCommon = false;
    long pageCount = 0;
    std::istringstream lines(text);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(lines, raw)) {
        ++lineNumber;
        FntLine line = splitLine(raw);
        Fields f{line, {}};
        // Reads f.fault when called, so it must be used while the fault is set.
        auto failed = [&] { return refuse("line " + std::to_string(lineNumber) + ": " + f.fault); };
        if (line.tag == "common") {
            auto lh = f.number("lineHeight"), base = f.number("base", 0), w = f.number("scaleW"),
                 h = f.number("scaleH"), pages = f.number("pages", 1);
            if (!f.fault.empty()) return failed();
            // Safe to dereference only after the fault check above. The page limit also bounds the
            // table allocated below.
            if (*lh <= 0 || *w <= 0 || *h <= 0 || *pages <= 0 || *pages > 64)
                return refuse("line " + std::to_string(lineNumber) + ": bad 'common' sizes");
            font.lineHeight_ = static_cast<float>(*lh);
            font.base_ = static_cast<float>(*base);
            font.pageSize_ = {static_cast<float>(*w), static_cast<float>(*h)};
            pageCount = *pages;
            // Empty names mark pages not yet described; the check after the loop refuses the font
            // if one remains.
            font.pages_.assign(static_cast<size_t>(pageCount), std::string());
            haveCommon = true;
        } else if (line.tag == "page") {
            if (!haveCommon) return refuse("'page' before 'common'");
            auto id = f.number("id");
            if (!f.fault.empty()) return failed();
            auto file = line.values.find("file");
            if (*id < 0 || *id >= pageCount || file == line.values.end())
                return refuse("line " + std::to_string(lineNumber) + ": bad page");
            // The page name comes from the font file, so it is resolved against the font's folder,
            // and an empty result refuses the font.
            std::string page = FileUtils::confinedPath(folder, file->second);
            if (page.empty())
                return refuse("line " + std::to_string(lineNumber) + ": page '" + file->second +
                              "' is not a name inside the font's folder");
            font.pages_[static_cast<size_t>(*id)] = page;
        } else if (line.tag == "char") {
            if (!haveCommon) return refuse("'char' before 'common'");
            auto id = f.number("id"), x = f.number("x"), y = f.number("y"), w = f.number("width"),
                 h = f.number("height"), xo = f.number("xoffset"), yo = f.number("yoffset"),
                 xa = f.number("xadvance"), page = f.number("page", 0);
            if (!f.fault.empty()) return failed();
            // Edges may touch: on a page 256 wide, x=240 with width=16 passes and width=17 is
            // refused. Zero sizes are allowed, as a space may have only an advance.
            if (*id < 0 || *id > 0x10FFFF || *w < 0 || *h < 0 || *x < 0 || *y < 0 || *page < 0 ||
                *page >= pageCount || *x + *w > font.pageSize_.width || *y + *h > font.pageSize_.height)
                return refuse("line " + std::to_string(lineNumber) + ": glyph outside its page");
            BMFontGlyph g;
            g.rect = Rect(float(*x), float(*y), float(*w), float(*h));
            g.xOffset = float(*xo);
            g.yOffset = float(*yo);
            g.xAdvance = float(*xa);
            g.page = int(*page);
            font.glyphs_[static_cast<char32_t>(*id)] = g;
        } else if (line.tag == "kerning") {
            auto first = f.number("first"), second = f.number("second"), amount = f.number("amount");
            if (!f.fault.empty()) return failed();
            // The pair is ordered: kerning for "AV" says nothing about "VA".
            font.kernings_[{static_cast<char32_t>(*first), static_cast<char32_t>(*second)}] = float(*amount);
        }
        // "info", "chars", "kernings" and unknown tags carry nothing the layout needs.
    }
    if (!haveCommon) return refuse("no 'common' line");
    for (size_t i = 0; i < font.pages_.size(); ++i)
        if (font.pages_[i].empty()) return refuse("page " + std::to_string(i) + " has no file");
    if (font.glyphs_.empty()) return refuse("no glyphs");
    return font;
}

// Returns null when the file is missing or refused. Failures are not cached, so a later call tries
// again and logs again.
std::shared_ptr<const BMFont> BMFont::load(const std::string& name) {
    auto& fonts = cache();
    auto it = fonts.find(name);
    if (it != fonts.end()) return it->second;
    FileUtils& files = FileUtils::getInstance();
    std::string full = files.fullPathForFilename(name);
    std::optional<std::string> text = full.empty() ? std::nullopt : files.getStringFromFile(full);
    if (!text) {
        LOG_WARN("font: %s not found", name.c_str());
        return nullptr;
    }
    std::optional<BMFont> parsed = parse(*text, full);
    if (!parsed) return nullptr;
    auto font = std::make_shared<const BMFont>(std::move(*parsed));
    fonts[name] = font;
    return font;
}

// Fonts still held through a shared_ptr stay alive; the next load() of their name reads the file
// anew.
void BMFont::purgeCache() {
    cache().clear();
}

const BMFontGlyph* BMFont::findGlyph(char32_t code) const {
    auto it = glyphs_.find(code);
    return it == glyphs_.end() ? nullptr : &it->second;
}

float BMFont::getKerning(char32_t first, char32_t second) const {
    auto it = kernings_.find({first, second});
    return it == kernings_.end() ? 0.f : it->second;
}

// Empty text gives a layout with no glyphs and its default size.
TextLayout BMFont::layout(const std::string& utf8, TextHAlignment alignment) const {
    struct Line {
        // Index into out.glyphs; a line runs up to the next line's firstGlyph, so an empty line
        // has an empty range.
        size_t firstGlyph;
        float width;
    };
    TextLayout out;
    std::u32string text = utf8ToUtf32(utf8);
    if (text.empty()) return out;

    // Pass 1: place glyphs on lines with the first line's top at y = 0 (y grows downwards here).
    std::vector<Line> lines{{0, 0}};
    float pen = 0;
    char32_t previous = 0;
    for (char32_t c : text) {
        // Resetting previous keeps kerning from reaching across the break. A trailing newline
        // still opens a line, so "A\n" is two lines high.
        if (c == U'\n') {
            lines.back().width = pen;
            lines.push_back({out.glyphs.size(), 0});
            pen = 0;
            previous = 0;
            continue;
        }
        const BMFontGlyph* g = findGlyph(c);
        if (!g) {
            // The set makes each missing character log once per font rather than at every layout.
            // It is skipped without moving the pen, and previous stays, so its neighbours are
            // kerned together.
            if (missingLogged_.insert(c).second)
                LOG_WARN("font: %s has no glyph U+%04X", path_.c_str(), static_cast<unsigned>(c));
            continue;
        }
        // Kerning has to move the pen before the quad is placed, so that it shifts this glyph and
        // all that follow on the line.
        if (previous) pen += getKerning(previous, c);
        float top = static_cast<float>(lines.size() - 1) * lineHeight_ + g->yOffset;
        out.glyphs.push_back(
            {Rect(pen + g->xOffset, top, g->rect.size.width, g->rect.size.height), g->rect, g->page});
        pen += g->xAdvance;
        previous = c;
    }
    // The last line has no newline to record its width. Widths are pen positions, so they count
    // advances, not the edges of the quads.
    lines.back().width = pen;

    float widest = 0;
    for (const Line& l : lines) widest = std::max(widest, l.width);
    out.size = {widest, lineHeight_ * static_cast<float>(lines.size())};

    // Pass 2: align each line and flip to y up with the origin at the box's bottom-left.
    const float share = alignment == TextHAlignment::Left     ? 0.f
                        : alignment == TextHAlignment::Center ? 0.5f
                                                              : 1.f;
    for (size_t li = 0; li < lines.size(); ++li) {
        size_t end = li + 1 < lines.size() ? lines[li + 1].firstGlyph : out.glyphs.size();
        // With the widest line at 100, a centred line of 60 moves right by 20.
        float shift = (widest - lines[li].width) * share;
        for (size_t gi = lines[li].firstGlyph; gi < end; ++gi) {
            Rect& q = out.glyphs[gi].quad;
            q.origin.x += shift;
            // Needs the final height, hence the second pass. With two lines of 20, a glyph 12 high
            // whose top is at 3 gets its bottom at 40 - 3 - 12 = 25.
            q.origin.y = out.size.height - q.origin.y - q.size.height;
        }
    }
    return out;
}

}  // namespace eng
