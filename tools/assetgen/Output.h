#pragma once
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Atlas.h"
#include "Image.h"

namespace ag {

// The resources folder being written. Every write goes through here so that a failure stops the
// generator with a clear message, and so that the names can be checked against the search path.
class Output {
  public:
    Output(std::string root, bool contact);

    const std::string& root() const { return root_; }
    // `rel` is relative to the root ("ui1/dice1_1.png"). Exits with status 1 when it cannot write.
    void write(const std::string& rel, const std::vector<unsigned char>& bytes);
    void writeText(const std::string& rel, const std::string& text);
    // A picture: its own file, or (while atlases are packed) held for one, see joinsAtlas.
    void picture(const std::string& rel, const Image& img, const std::string& contactPage = "pictures");
    // Pictures then join atlases, written by writeAtlases once every job has run. Off, each
    // picture is a file of its own (a partial run must not rewrite the atlases with a few).
    void packAtlases(bool on) { packAtlases_ = on; }
    void writeAtlases();
    // A picture held for an atlas (kept for the mock-ups), or null.
    const Image* atlasPicture(const std::string& rel) const;
    // Adds a thumbnail to a contact page without writing a file (frames of sprite sheets).
    void contactOnly(const std::string& page, const std::string& label, const Image& img);

    // Every bare name must resolve to one file: no file name may sit in two search folders.
    // Returns the clashes found.
    std::vector<std::string> searchPathClashes() const;
    size_t fileCount() const;
    // Writes one PNG per contact page into `dir` (contact-<page>.png).
    void writeContactSheets(const std::string& dir) const;

  private:
    struct Thumb {
        std::string label;
        Image image;
    };
    std::string root_;
    bool contact_;
    bool packAtlases_ = false;
    std::vector<AtlasPicture> atlasPictures_;
    mutable std::mutex mutex_;
    std::vector<std::string> files_;
    std::map<std::string, std::vector<Thumb>> pages_;
};

// Folders of the game's resource search path, in lookup order.
const std::vector<std::string>& searchFolders();

// Creates `path`'s parent folders; false on failure.
bool makeParents(const std::string& path);

// printf-style formatting of asset names ("diu%d_%d.png").
template <typename... Args>
std::string strf(const char* fmt, Args... args) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

// Prints "assetgen: <message>" and ends the process with status 1 at once (workers may be running).
[[noreturn]] void fatal(const std::string& message);

}  // namespace ag
