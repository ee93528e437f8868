// The sample house ad: an archive with the icon and interstitial scene files of a made-up sister
// game and their pictures, and the feed that lists it. Serving the "houseads" folder over HTTP
// makes a working house-ad feed.
#include <openssl/evp.h>
#include <zip.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Jobs.h"
#include "Widgets.h"

namespace ag {
namespace {

const Rgba kLeaf = hex(0x2fb36d);
const Rgba kSky = hex(0x7fd3ff);
// tileGrid steps through these four by index, and its pattern relies on there being four.
const Rgba kTiles[] = {hex(0xff7aa2), hex(0xffc928), hex(0x8a5cf6), hex(0x3e8ef7)};

// A flower on a tile: five round petals around a gold heart.
void flower(cairo_t* cr, double cx, double cy, double r, const Rgba& petal) {
    for (int i = 0; i < 5; ++i) {
        // Subtracting a quarter turn puts the first petal at the top. Each petal reaches 0.55 +
        // 0.42 = 0.97 of r, so the flower stays just inside the radius it is given.
        const double a = i * 2 * M_PI / 5 - M_PI / 2;
        circle(cr, cx + std::cos(a) * r * 0.55, cy + std::sin(a) * r * 0.55, r * 0.42);
        fillColor(cr, petal);
        cairo_new_path(cr);
    }
    // Painted after the petals, so it hides where they overlap in the middle.
    circle(cr, cx, cy, r * 0.32);
    fillColor(cr, hex(0xffe066));
    strokeColor(cr, shade(hex(0xffe066), -0.35), r * 0.06);
    cairo_new_path(cr);
}

// A grid of flower tiles filling the box (x, y, w, h), `n` × `n`.
void tileGrid(cairo_t* cr, double x, double y, double w, double h, int n) {
    // The gap is left on both sides of a tile, so neighbours stand 0.16 of a step apart. It is
    // taken from the width and used for the height too; cells need not be square, but the gaps
    // stay even.
    const double step = w / n, gap = step * 0.08;
    for (int row = 0; row < n; ++row)
        for (int col = 0; col < n; ++col) {
            // With four colours, a step right moves one on and a step down moves three on, so
            // tiles that share an edge never match. The first rows of a 3 x 3 grid use 0 1 2, then
            // 3 0 1.
            const Rgba& c = kTiles[(row * 3 + col) % std::size(kTiles)];
            const double tx = x + col * step + gap, ty = y + row * (h / n) + gap;
            roundedRect(cr, tx, ty, step - 2 * gap, h / n - 2 * gap, step * 0.18);
            fillVertical(cr, ty, ty + h / n, shade(c, 0.35), c);
            strokeColor(cr, shade(c, -0.4), step * 0.04);
            cairo_new_path(cr);
            flower(cr, tx + (step - 2 * gap) / 2, ty + (h / n - 2 * gap) / 2, step * 0.3, hex(0xffffff));
        }
}

// Every measure is a share of the size passed in, so the icon can be rendered at another size
// without changes. The gloss goes on last, over the tiles as well as the background.
void icon(cairo_t* cr, int w, int h) {
    roundedRect(cr, 0, 0, w, h, w * 0.22);
    fillVertical(cr, 0, h, shade(kLeaf, 0.3), shade(kLeaf, -0.15));
    cairo_new_path(cr);
    tileGrid(cr, w * 0.14, h * 0.14, w * 0.72, h * 0.72, 2);
    gloss(
        cr, [&](cairo_t* c) { roundedRect(c, 0, 0, w, h * 0.45, w * 0.22); }, 0, h * 0.45, 0.25);
}

// Mixes fixed margins with shares of the size. At 540 x 800 the picture box runs from 34 to 530
// and the grid from 160 to 484; a clearly wider or flatter poster would let the grid run out of
// the box. Nothing is painted below the second title, and kInterScene adds its own pitch and
// download button to the panel.
void poster(cairo_t* cr, int w, int h) {
    drawPanel(cr, w, h, 10, 10, w - 20, h - 24, 40, pal::kPanel, pal::kPanelEdge);
    roundedRect(cr, 34, 34, w - 68, h * 0.62, 28);
    fillVertical(cr, 34, 34 + h * 0.62, kSky, shade(kLeaf, 0.45));
    cairo_new_path(cr);
    // The width is passed for both sides, which makes the tiles square on a tall poster.
    tileGrid(cr, w * 0.2, h * 0.2, w * 0.6, w * 0.6, 3);
    drawTitle(cr, "BLOCK BLOOM", w / 2.0, h * 0.1, h * 0.06, hex(0xffffff), hex(0xdff7e8),
              shade(kLeaf, -0.5));
    drawTitle(cr, "GROW A GARDEN OF TILES", w / 2.0, h * 0.73, h * 0.04, shade(kLeaf, -0.1),
              shade(kLeaf, -0.3), hex(0xffffff));
}

// The name "wave" ties three places together: the sprite's animation, the timeline and the
// autoplay entry, so they have to be renamed as one. The last keys sit at 2.4, the timeline's
// length. The image name must equal the entry name that makeHouseAds gives the picture in the
// archive.
const char* kIconScene = R"({
  "root": {
    "kind": "layer", "class": "QvIcon", "size": [100, 100],
    "children": [
      {"kind": "node", "name": "tag", "member": {"name": "tag"}},
      {"kind": "sprite", "name": "btnSp", "image": "qv_sample_icon.png", "position": [50, 50],
       "member": {"name": "btnSp"},
       "animations": {
         "wave": {"scale": [{"t": 0, "value": 0.6, "ease": "backOut"}, {"t": 0.4, "value": 1},
                            {"t": 2.0, "value": 1}, {"t": 2.2, "value": 1.08}, {"t": 2.4, "value": 1}],
                  "rotation": [{"t": 2.0, "value": 0}, {"t": 2.1, "value": -6}, {"t": 2.3, "value": 6},
                               {"t": 2.4, "value": 0}]}
       }}
    ]
  },
  "timelines": [{"name": "wave", "length": 2.4}],
  "autoplay": "wave"
}
)";

const char* kInterScene = R"({
  "root": {
    "kind": "layer", "class": "InterLayer",
    "children": [
      {"kind": "scale9", "name": "dimmer", "image": "dim.png", "size": [640, 1388], "position": [320, 694],
       "opacity": 0,
       "animations": {"in": {"opacity": [{"t": 0, "value": 0}, {"t": 0.3, "value": 170}]}}},
      {"kind": "button", "name": "blocker", "size": [640, 1388], "position": [320, 694]},
      {"kind": "node", "name": "panel", "position": [320, 800],
       "animations": {"in": {"scale": [{"t": 0, "value": 0.3, "ease": "backOut"}, {"t": 0.35, "value": 1}]}},
       "children": [
         {"kind": "sprite", "name": "poster", "image": "qv_sample_poster.png"},
         {"kind": "label", "name": "pitch", "font": "fonts/label.fnt",
          "text": "FROM THE MAKERS OF DICE JAR",
          "align": "center", "position": [0, -240], "color": [150, 110, 60]},
         {"kind": "label", "name": "urlget", "font": "fonts/label.fnt", "visible": false,
          "text": "https://dicejar.example/apps/blockbloom?id=org.dicejar.blockbloom",
          "member": {"name": "urlget"}},
         {"kind": "button", "name": "download", "normal": "btn_green.png", "pressed": "btn_green_pressed.png",
          "position": [0, -325],
          "selectors": [{"event": "touchDown", "name": "onDownloadClick"},
                        {"event": "touchUpInside", "name": "onDownloadClick"},
                        {"event": "touchUpOutside", "name": "onDownloadClick"}],
          "children": [
            {"kind": "label", "font": "fonts/white.fnt", "text": "PLAY FREE", "position": [140, 54]}
          ]},
         {"kind": "button", "name": "close", "normal": "btn_close.png", "pressed": "btn_close_pressed.png",
          "position": [250, 380],
          "selectors": [{"event": "touchDown", "name": "onCloseClick"},
                        {"event": "touchUpInside", "name": "onCloseClick"},
                        {"event": "touchUpOutside", "name": "onCloseClick"}]}
       ]}
    ]
  },
  "timelines": [{"name": "in", "length": 0.35}],
  "autoplay": "in"
}
)";

// `name` is the path inside the ZIP, by which the scenes refer to their pictures. The entry owns
// its bytes.
struct ArchiveEntry {
    std::string name;
    std::vector<unsigned char> data;
};

// Copies the characters without a closing zero, so the JSON entries end exactly where their text
// does.
std::vector<unsigned char> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// A ZIP of `entries` with one fixed date, so the same entries give the same bytes.
std::vector<unsigned char> zipArchive(const std::string& scratch, const std::vector<ArchiveEntry>& entries) {
    // The ZIP library is used on a real file here, so the archive is built at `scratch`, read back
    // into memory and deleted. An existing file of that name is overwritten.
    if (!makeParents(scratch)) fatal("cannot make the folder of " + scratch);
    zipFile zip = zipOpen64(scratch.c_str(), APPEND_STATUS_CREATE);
    if (!zip) fatal("cannot create " + scratch);
    zip_fileinfo info{};
    // The fields run from seconds up to the year, and the month counts from 0. A current time here
    // would change the archive's bytes, and with them the hash in the feed, on every run.
    info.tmz_date = {0, 0, 12, 1, 0, 2024};  // 1 January 2024, 12:00
    for (const ArchiveEntry& e : entries) {
        // Each entry is opened, written and closed before the next; the chain stops at the first
        // step that fails. The order of `entries` is the order in the archive, so it too affects
        // the hash.
        if (zipOpenNewFileInZip64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_BEST_COMPRESSION, 0) != ZIP_OK ||
            zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size())) != ZIP_OK ||
            zipCloseFileInZip(zip) != ZIP_OK)
            fatal("cannot add " + e.name + " to " + scratch);
    }
    // Closing writes the ZIP's directory at the end of the file, so reading it back any earlier
    // would give an incomplete archive.
    if (zipClose(zip, nullptr) != ZIP_OK) fatal("cannot finish " + scratch);
    std::ifstream in(scratch, std::ios::binary);
    // The empty braces stand for the default iterator, which marks the end of the stream.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove(scratch);
    return bytes;
}

// Gives 64 lower-case digits for the 32 bytes of the digest. The local string hides the colour
// helper of the same name inside this function.
std::string sha256Hex(const std::vector<unsigned char>& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        fatal("cannot compute a SHA-256");
    std::string hex;
    // Two digits with a leading zero, so a byte of 10 becomes 0a and the length stays fixed.
    for (unsigned i = 0; i < length; ++i) hex += strf("%02x", digest[i]);
    return hex;
}

// Renders the two pictures, packs them with the two scenes, then writes the archive and the feed
// that names it. The entry names must match the image names inside the scene texts.
void makeHouseAds(Output& out) {
    const Image iconPicture = render(100, 100, icon);
    const Image posterPicture = render(540, 800, poster);
    out.contactOnly("houseads", "qv_sample_icon.png", iconPicture);
    out.contactOnly("houseads", "qv_sample_poster.png", posterPicture);
    const std::vector<unsigned char> archive = zipArchive(
        out.root() + "/houseads/sample.zip.scratch", {{"QvIconAd_sample.json", bytesOf(kIconScene)},
                                                      {"QvInterstitialAd_sample.json", bytesOf(kInterScene)},
                                                      {"qv_sample_icon.png", iconPicture.png()},
                                                      {"qv_sample_poster.png", posterPicture.png()}});
    out.write("houseads/sample.zip", archive);
    // The hash is taken from the same bytes that were just written as sample.zip, so the two
    // agree. If the archive is ever changed after this step, the feed has to be made again.
    out.writeText(
        "houseads/feed.json",
        "{\n    \"ads\": [\n        {\"zip\": \"sample.zip\", \"sha256\": \"" + sha256Hex(archive) +
            "\", \"name\": \"sample\", \"id\": \"1\"}\n    ],\n    \"numbers\": [300, 50, 10]\n}\n");
}

}  // namespace

// The generator itself is private to this unit; the job entry, which pairs its name with the
// function, is the way to reach it.
std::vector<Job> houseAdJobs() {
    return {{"houseads", makeHouseAds}};
}

}  // namespace ag
