/*
 * Writes a generated asset tree and keeps count of what went into it. A picture is either encoded
 * and written at once or copied and held until writeAtlases hands the held ones to the atlas
 * packer, and thumbnails gather per page to become contact sheets at the end. One mutex guards the
 * lists of written files, held pictures and thumbnails; write, picture and contactOnly do their
 * encoding, scaling and disk work before taking it, so jobs on several threads hold each other up
 * little. A failed write ends the process through fatal, so callers get no error to check.
 */
#include "Output.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include "Paint.h"

namespace ag {

namespace fs = std::filesystem;

const std::vector<std::string>& searchFolders() {
    static const std::vector<std::string> folders = {
        "img_single", "fonts", "music", "particle", "res",  "lyt",     "QvRes", "ui1",
        "ui4",        "ui6",   "ui8",   "ui10",     "ui11", "ui13",    "ui14",  "ui15",
        "ui16",       "ui19",  "ui20",  "ui21",     "ui22", "Vantorel"};
    return folders;
}

// Success is judged by the error code and by the folder being there afterwards, because
// create_directories returns false when the folders already exist.
bool makeParents(const std::string& path) {
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    // A bare file name such as "a.png" has an empty parent and needs no folder.
    if (parent.empty()) return true;
    fs::create_directories(parent, ec);
    return !ec && fs::is_directory(parent);
}

void fatal(const std::string& message) {
    std::fprintf(stderr, "assetgen: %s\n", message.c_str());
    std::fflush(stderr);
    // _Exit runs no destructors or atexit handlers, so static objects stay intact under worker
    // threads that are still running. It need not flush stdio either, hence the fflush before it.
    std::_Exit(1);
}

Output::Output(std::string root, bool contact) : root_(std::move(root)), contact_(contact) {}

// An empty byte vector counts as a failed encoding and stops the program, so writeText cannot make
// an empty file either. The name is recorded only after the rename, which keeps files_ a list of
// finished files.
void Output::write(const std::string& rel, const std::vector<unsigned char>& bytes) {
    std::string path = root_ + "/" + rel;
    // Written beside and renamed, so a reader never sees half a file.
    std::string tmp = path + ".part";
    bool ok = makeParents(path) && !bytes.empty();
    if (ok) {
        FILE* f = std::fopen(tmp.c_str(), "wb");
        ok = f != nullptr;
        if (ok) {
            ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
            // fclose stands first so that the file is closed even after a short write. Its result
            // matters too: buffered bytes go out here, and a full disk may show only now.
            ok = (std::fclose(f) == 0) && ok;
        }
        ok = ok && std::rename(tmp.c_str(), path.c_str()) == 0;
    }
    if (!ok)
        fatal("cannot write " + path + ": " +
              (bytes.empty() ? std::string("nothing to write (encoding failed)") : std::strerror(errno)));
    std::lock_guard<std::mutex> lock(mutex_);
    files_.push_back(rel);
}

void Output::writeText(const std::string& rel, const std::string& text) {
    write(rel, std::vector<unsigned char>(text.begin(), text.end()));
}

void Output::picture(const std::string& rel, const Image& img, const std::string& contactPage) {
    if (packAtlases_ && joinsAtlas(rel, img.width(), img.height())) {
        // The caller keeps its image, so the held picture is a pixel copy. The SOURCE operator
        // replaces pixels, alpha included, instead of blending them.
        Image copy(img.width(), img.height());
        cairo_set_operator(copy.cr(), CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(copy.cr(), img.surface(), 0, 0);
        cairo_paint(copy.cr());
        // A file left by an older run would be found before the atlas frame by anything reading files.
        std::error_code ec;
        fs::remove(root_ + "/" + rel, ec);
        std::lock_guard<std::mutex> lock(mutex_);
        atlasPictures_.push_back({rel, contactPage, std::move(copy)});
    } else {
        write(rel, img.png());
    }
    // The lock taken in the atlas branch has ended with its block by now; contactOnly takes the
    // same non-recursive mutex and would block otherwise.
    if (contact_) contactOnly(contactPage, fs::path(rel).filename().string(), img);
}

// Runs after the jobs, and passes the list without locking: the packer receives this object too,
// and a call back into write would block on a mutex already held.
void Output::writeAtlases() {
    ag::writeAtlases(*this, atlasPictures_);
}

// The pointer leads into atlasPictures_ and outlives the lock, so it holds only until another
// picture is added and the vector moves its elements.
const Image* Output::atlasPicture(const std::string& rel) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const AtlasPicture& p : atlasPictures_)
        if (p.rel == rel) return &p.image;
    return nullptr;
}

namespace {
constexpr int kCell = 160;

// "a2" before "a10": runs of digits compare by value.
bool naturalLess(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::isdigit(static_cast<unsigned char>(a[i])) &&
            std::isdigit(static_cast<unsigned char>(b[j]))) {
            size_t i2 = i, j2 = j;
            while (i2 < a.size() && std::isdigit(static_cast<unsigned char>(a[i2]))) ++i2;
            while (j2 < b.size() && std::isdigit(static_cast<unsigned char>(b[j2]))) ++j2;
            // "a2" against "a10" compares 2 with 10 here and ends with true. Equal values, even
            // "02" and "2", carry on after both runs.
            long x = std::stol(a.substr(i, i2 - i)), y = std::stol(b.substr(j, j2 - j));
            if (x != y) return x < y;
            i = i2;
            j = j2;
        } else {
            if (a[i] != b[j]) return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // One name has run out, and the one with less left comes first: "a2" against "a2b" gives 0 <
    // 1. "a02" and "a2" both have nothing left and count as equal.
    return a.size() - i < b.size() - j;
}
// Thumbnails fit a square of 136, which leaves 24 pixels of the 160 pixel cell for the label.
constexpr int kThumb = 136;
constexpr int kColumns = 10;
}  // namespace

void Output::contactOnly(const std::string& page, const std::string& label, const Image& img) {
    if (!contact_) return;
    // The cap of 1.0 keeps small pictures at their own size. A 640x44 bar gets 136 / 640 = 0.2125
    // and becomes 136x9; the lower bound of 1 below saves very thin pictures from a zero side.
    double s = std::min(
        1.0, std::min(static_cast<double>(kThumb) / img.width(), static_cast<double>(kThumb) / img.height()));
    int w = std::max(1, static_cast<int>(img.width() * s)),
        h = std::max(1, static_cast<int>(img.height() * s));
    Image thumb(w, h);
    drawImage(thumb.cr(), img, 0, 0, w, h);
    std::lock_guard<std::mutex> lock(mutex_);
    pages_[page].push_back({label, std::move(thumb)});
}

std::vector<std::string> Output::searchPathClashes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::set<std::string> folders(searchFolders().begin(), searchFolders().end());
    std::map<std::string, std::string> seen;  // bare name -> folder
    std::vector<std::string> clashes;
    std::vector<std::string> names = files_;
    for (const AtlasPicture& p : atlasPictures_) names.push_back(p.rel);
    for (const auto& rel : names) {
        fs::path p(rel);
        std::string folder = p.parent_path().string();
        // Only an exact folder match counts, so a file in a subfolder of a search folder is
        // skipped.
        if (!folders.count(folder)) continue;
        std::string name = p.filename().string();
        // emplace keeps the first folder seen, so a name in ui1, ui4 and ui6 gives two clashes,
        // both against ui1. The same folder twice is no clash.
        auto [it, inserted] = seen.emplace(name, folder);
        if (!inserted && it->second != folder)
            clashes.push_back(name + " in " + it->second + " and " + folder);
    }
    return clashes;
}

// Counts successful writes, so a file written twice counts twice and a picture held for an atlas
// does not count.
size_t Output::fileCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return files_.size();
}

void Output::writeContactSheets(const std::string& dir) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [page, thumbs] : pages_) {
        // Sorting pointers leaves pages_ untouched in this const method and moves no images. They
        // stay valid because the lock is held to the end.
        std::vector<const Thumb*> sorted;
        for (const auto& t : thumbs) sorted.push_back(&t);
        std::sort(sorted.begin(), sorted.end(),
                  [](const Thumb* a, const Thumb* b) { return naturalLess(a->label, b->label); });
        // Rounds up: 23 thumbnails give (23 + 9) / 10 = 3 rows.
        int rows = (static_cast<int>(sorted.size()) + kColumns - 1) / kColumns;
        Image sheet(kColumns * kCell, std::max(1, rows) * kCell);
        cairo_t* cr = sheet.cr();
        // A checkerboard shows transparency.
        for (int y = 0; y < sheet.height(); y += 16)
            for (int x = 0; x < sheet.width(); x += 16) {
                setColor(cr, ((x + y) / 16) % 2 ? hex(0x8a8f99) : hex(0x9aa0aa));
                cairo_rectangle(cr, x, y, 16, 16);
                cairo_fill(cr);
            }
        TextStyle label;
        label.size = 11;
        label.weight = Weight::Regular;
        label.fillTop = label.fillBottom = hex(0xffffff);
        label.outline = hex(0x000000);
        label.outlineWidth = 2.5;
        for (size_t i = 0; i < sorted.size(); ++i) {
            int cx = static_cast<int>(i % kColumns) * kCell, cy = static_cast<int>(i / kColumns) * kCell;
            const Image& im = sorted[i]->image;
            drawImage(cr, im, cx + (kCell - im.width()) / 2, cy + (kThumb - im.height()) / 2 + 2, im.width(),
                      im.height());
            drawText(cr, sorted[i]->label, cx + kCell / 2.0, cy + kCell - 12, label);
        }
        std::string path = dir + "/contact-" + page + ".png";
        std::vector<unsigned char> bytes = sheet.png();
        // Opened directly instead of through write, so the sheets enter neither fileCount nor the
        // clash check.
        FILE* f = makeParents(path) ? std::fopen(path.c_str(), "wb") : nullptr;
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
            fatal("cannot write " + path);
    }
}

}  // namespace ag
