#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/nodes/SpriteFrame.h"

namespace eng {

// Named sprite frames, loaded from sprite-sheet plists: a "frames" dict of name → frame, and a
// "metadata" dict whose "textureFileName" names the sheet's picture (looked up beside the plist
// first, then through the search paths). A frame has either "frame", "offset", "rotated",
// "sourceSize" or "textureRect", "spriteOffset", "textureRotated", "spriteSourceSize".
class SpriteFrameCache {
  public:
    static SpriteFrameCache& getInstance();

    // Loads every frame of the sheet (once; later calls do nothing and return true). False, with
    // one log line, when the plist or its picture cannot be read (later calls then fail at once);
    // a malformed frame is skipped with a log line.
    bool addSpriteFramesWithFile(const std::string& plist);
    // The same with the picture given.
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null, with one log line per name, when there is no such frame.
    SpriteFrame* getSpriteFrameByName(const std::string& name);
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrames();

    // The frame of a picture named as a file: its atlas frame, else the whole loose picture (a new
    // frame), else null (the texture cache has logged it). A bare name is looked for under the
    // search folders, as a file would be.
    SpriteFrame* getFrameForPicture(const std::string& file);
    // The atlas frame of a picture, or null when no atlas holds it.
    SpriteFrame* getAtlasFrame(const std::string& file);
    // The plists of every picture atlas in the index, sorted; empty without an index.
    std::vector<std::string> getPictureAtlases();
    // Grows whenever a frame is added, replaced or removed: what was built from frames looked up
    // before holds while it stays the same.
    unsigned long changes() const { return changes_; }

  private:
    SpriteFrameCache() = default;
    bool load(const std::string& plist, const std::string& textureFile);
    // Hashed: pictures are looked up by name for every sprite an effect makes.
    struct AtlasIndex {
        std::unordered_map<std::string, std::string> atlasOf;  // picture path → atlas plist
        std::unordered_map<std::string, std::string> pathOf;   // bare file name → picture path
    };
    const AtlasIndex& atlasIndex();
    SpriteFrame* findAtlasFrame(const std::string& file);

    std::unordered_map<std::string, RefPtr<SpriteFrame>> frames_;
    std::map<std::string, std::vector<std::string>> sheets_;  // plist → its frame names
    std::set<std::string> failedSheets_;
    std::set<std::string> warned_;          // frame names reported missing
    std::optional<AtlasIndex> atlasIndex_;  // read on first use
    std::string atlasIndexRoot_;            // the resources root it was read from
    unsigned long changes_ = 0;
    // Every sprite asks for its picture's atlas frame by name: the answers, null ones too, kept for
    // the frames and folders they were found with.
    struct Found {
        unsigned long changes;
        uint64_t folders;
        bool operator==(const Found&) const = default;
    };
    std::unordered_map<std::string, SpriteFrame*> atlasFrameOf_;
    Found atlasFramesFound_{~0UL, ~uint64_t{0}};
};

}  // namespace eng
