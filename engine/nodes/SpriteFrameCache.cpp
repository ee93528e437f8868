/*
 * Turns sprite-sheet plists into a table of named frames and finds the frame for a picture, in an
 * atlas or loose. A picture lookup goes from the atlas index to the sheet's plist, loads that
 * sheet on demand through the same path as an explicit load, and then reads the frame table. The
 * answers are remembered as plain pointers, so code that alters the frame table must also raise
 * changes_, which makes the next picture lookup discard them.
 */
#include "engine/nodes/SpriteFrameCache.h"

#include <algorithm>
#include <optional>

#include "engine/nodes/TextureCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/Plist.h"

namespace eng {
namespace {

// The two key sets sheets use for a frame.
struct FrameKeys {
    const char* rect;
    const char* offset;
    const char* rotated;
    const char* sourceSize;
};
constexpr FrameKeys kFrameKeys[] = {
    {"frame", "offset", "rotated", "sourceSize"},
    {"textureRect", "spriteOffset", "textureRotated", "spriteSourceSize"},
};

// The sheet's picture: beside the plist when it is there, else by its bare name.
std::string pictureFor(const std::string& plist, const std::string& picture) {
    // The resolved path of the plist gives the folder, so a sheet found through the search paths
    // looks for its picture where the plist really lies.
    FileUtils& files = FileUtils::getInstance();
    const std::string plistPath = files.fullPathForFilename(plist);
    const size_t slash = plistPath.rfind('/');
    if (slash != std::string::npos) {
        std::string beside = FileUtils::confinedPath(plistPath.substr(0, slash), picture);
        if (!beside.empty() && files.isFileExist(beside)) return beside;
    }
    return picture;
}

constexpr const char* kAtlasIndex = "atlases.plist";

// Whether `folder` is one of the search folders (written with or without a trailing slash).
bool isSearchFolder(const std::string& folder) {
    // For "res/img" both "res/img" and "res/img/" match, while "res/img2" does not: it is one
    // character longer but does not end in a slash.
    const std::vector<std::string>& paths = FileUtils::getInstance().getSearchPaths();
    return std::any_of(paths.begin(), paths.end(), [&folder](const std::string& path) {
        return path.compare(0, folder.size(), folder) == 0 &&
               (path.size() == folder.size() || (path.size() == folder.size() + 1 && path.back() == '/'));
    });
}

std::string defaultPicture(const std::string& plist) {
    const size_t dot = plist.rfind('.');
    const size_t slash = plist.rfind('/');
    // A dot before the last slash belongs to a folder: "v1.0/ui" becomes "v1.0/ui.png", while
    // "v1.0/ui.plist" has its extension replaced and gives the same name.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return plist + ".png";
    return plist.substr(0, dot) + ".png";
}

}  // namespace

SpriteFrameCache& SpriteFrameCache::getInstance() {
    static SpriteFrameCache cache;
    return cache;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    return load(plist, "");
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    return load(plist, textureFile);
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return sheets_.count(plist) > 0;
}

// Sheets are known by the plist name exactly as passed, so loading, asking and removing must use
// the same spelling. The entry in sheets_ is made only once the plist and the picture are both
// there, so a sheet that failed does not count as loaded.
bool SpriteFrameCache::load(const std::string& plist, const std::string& textureFile) {
    if (isSpriteFramesWithFileLoaded(plist)) return true;
    // Sheets are assets: one that failed is not read (nor logged) again.
    if (failedSheets_.count(plist)) return false;
    auto failOnce = [this, &plist](const char* why) {
        failedSheets_.insert(plist);
        LOG_WARN("sprite sheet %s: %s", plist.c_str(), why);
        return false;
    };
    LOG_DEBUG("sprite sheet %s: reading", plist.c_str());
    std::optional<PlistValue> doc = Plist::load(plist);
    if (!doc || (*doc)["frames"].type() != PlistValue::Type::Dict)
        return failOnce("cannot be read as a sprite sheet");

    // The caller's picture comes first, then the one named in the metadata, then the plist's own
    // name with .png.
    std::string picture = textureFile;
    if (picture.empty()) picture = (*doc)["metadata"]["textureFileName"].asString();
    if (picture.empty()) picture = defaultPicture(plist);
    Texture2D* texture = TextureCache::getInstance().addImage(pictureFor(plist, picture));
    if (!texture) return failOnce("has no readable picture");

    std::vector<std::string>& names = sheets_[plist];
    for (const auto& [name, entry] : (*doc)["frames"].asDict()) {
        // The loop does not stop at a match, so an entry with both rectangle keys is read with the
        // second key set. With neither, keys stays null and the frame is skipped.
        const FrameKeys* keys = nullptr;
        for (const FrameKeys& k : kFrameKeys)
            if (!entry[k.rect].isNull()) keys = &k;
        std::optional<Rect> rect = keys ? Plist::parseRect(entry[keys->rect].asString()) : std::nullopt;
        if (!rect) {
            LOG_WARN("sprite sheet %s: frame %s has no usable rectangle; skipped", plist.c_str(),
                     name.c_str());
            continue;
        }
        const Vec2 offset = Plist::parseVec2(entry[keys->offset].asString()).value_or(Vec2());
        // Without a source size the frame counts as untrimmed: its original size is that of its
        // rectangle.
        const Size source = Plist::parseSize(entry[keys->sourceSize].asString()).value_or(rect->size);
        const bool rotated = entry[keys->rotated].asBool();
        frames_[name] = SpriteFrame::createWithTexture(texture, *rect, rotated, offset, source);
        names.push_back(name);
    }
    // Raised once for the whole sheet, after its frames are in place.
    ++changes_;
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // Replaces a frame already held under this name, which is why changes_ grows even when the
    // table does not.
    frames_[name] = frame;
    ++changes_;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) {
    auto it = frames_.find(name);
    if (it != frames_.end()) return it->second.get();
    // The insert succeeds only the first time a name is missed, which limits the log to one line
    // per name; removing the frames does not reset this.
    if (warned_.insert(name).second) LOG_WARN("sprite frame %s not found", name.c_str());
    return nullptr;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    if (frames_.erase(name)) ++changes_;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = sheets_.find(plist);
    if (it == sheets_.end()) return;
    for (const std::string& name : it->second) frames_.erase(name);
    sheets_.erase(it);
    ++changes_;
}

// Forgets failed sheets and the atlas index too, so both are read afresh when next needed.
void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
    sheets_.clear();
    failedSheets_.clear();
    atlasIndex_.reset();
    ++changes_;
}

const SpriteFrameCache::AtlasIndex& SpriteFrameCache::atlasIndex() {
    // Read again should the resources move (tests point the root at their own folders).
    const std::string& root = FileUtils::getInstance().getResourceRoot();
    if (atlasIndex_ && atlasIndexRoot_ == root) return *atlasIndex_;
    // Without an index every picture is a file of its own; it is looked for again next time, as
    // the search folders may not be set yet.
    static const AtlasIndex kNone;
    if (!FileUtils::getInstance().isFileExist(kAtlasIndex)) return kNone;
    // The index is set before the plist is read: one that cannot be read stays as an empty index
    // and is not tried again until the root changes or removeSpriteFrames runs.
    atlasIndex_.emplace();
    atlasIndexRoot_ = root;
    std::optional<PlistValue> doc = Plist::load(kAtlasIndex);
    if (!doc) return *atlasIndex_;
    for (const auto& [picture, atlas] : (*doc)["pictures"].asDict()) {
        atlasIndex_->atlasOf[picture] = atlas.asString();
        const size_t slash = picture.rfind('/');
        // "fx/spark.png" is also entered as "spark.png". When two folders hold the same bare name,
        // the one visited last is kept.
        if (slash != std::string::npos) atlasIndex_->pathOf[picture.substr(slash + 1)] = picture;
    }
    return *atlasIndex_;
}

// Remembers null answers as well, so loose pictures skip the index search. If a lookup at changes_
// 5 loads a sheet, the count becomes 6; the next call sees the difference, clears the table and
// finds the frame again without loading.
SpriteFrame* SpriteFrameCache::getAtlasFrame(const std::string& file) {
    // What a name finds holds while no frame and no folder changed.
    const Found now{changes_, FileUtils::getInstance().foldersVersion()};
    if (atlasFramesFound_ != now) {
        // The kept pointers own nothing, and a removed frame may be gone, so they must be cleared
        // before the search below.
        atlasFrameOf_.clear();
        atlasFramesFound_ = now;
    }
    if (auto known = atlasFrameOf_.find(file); known != atlasFrameOf_.end()) return known->second;
    SpriteFrame* frame = findAtlasFrame(file);
    // Loading the frame's sheet changed the frames: what was kept before it is dropped next time.
    atlasFrameOf_.emplace(file, frame);
    return frame;
}

SpriteFrame* SpriteFrameCache::findAtlasFrame(const std::string& file) {
    const AtlasIndex& index = atlasIndex();
    if (index.atlasOf.empty()) return nullptr;
    std::string path = file;
    if (file.find('/') == std::string::npos) {
        // A bare name: the folder holding it must be one the name is looked up in.
        auto bare = index.pathOf.find(file);
        if (bare == index.pathOf.end() || !isSearchFolder(bare->second.substr(0, bare->second.rfind('/'))))
            return nullptr;
        path = bare->second;
    }
    auto atlas = index.atlasOf.find(path);
    if (atlas == index.atlasOf.end()) return nullptr;
    // The picture's path serves as both the index key and the frame's name in the sheet.
    auto it = frames_.find(path);
    // For a sheet already loaded, load returns true without reading it, so a frame removed by name
    // is not brought back here and the result is null.
    if (it == frames_.end() && load(atlas->second, "")) it = frames_.find(path);
    return it == frames_.end() ? nullptr : it->second.get();
}

SpriteFrame* SpriteFrameCache::getFrameForPicture(const std::string& file) {
    // The atlas comes first, so a packed picture is not also loaded as a file of its own.
    if (SpriteFrame* frame = getAtlasFrame(file)) return frame;
    Texture2D* texture = TextureCache::getInstance().addImage(file);
    if (!texture) return nullptr;
    const Size size = texture->getContentSize();
    return SpriteFrame::createWithTexture(texture, Rect(0, 0, size.width, size.height));
}

std::vector<std::string> SpriteFrameCache::getPictureAtlases() {
    // Many pictures share one atlas; the set keeps each plist once and in order.
    std::set<std::string> atlases;
    for (const auto& [picture, atlas] : atlasIndex().atlasOf) atlases.insert(atlas);
    return {atlases.begin(), atlases.end()};
}

}  // namespace eng
