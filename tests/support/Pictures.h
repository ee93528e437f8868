#pragma once
#include <string>

#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Plist.h"

// Which picture a sprite shows, for tests that check it: the picture's path under the resources
// root ("img_single/tishi.png"), the same whether it is a frame of a picture atlas or a file of its
// own; "" for none.
inline std::string shownPicture(const eng::Texture2D* texture, const eng::Rect& rect) {
    if (!texture) return "";
    // Read each time: a test may point the search path elsewhere.
    const eng::PlistValue index = eng::FileUtils::getInstance().isFileExist("atlases.plist")
                                      ? eng::Plist::load("atlases.plist").value_or(eng::PlistValue())
                                      : eng::PlistValue();
    eng::SpriteFrameCache& frames = eng::SpriteFrameCache::getInstance();
    for (const auto& [picture, atlas] : index["pictures"].asDict()) {
        const eng::SpriteFrame* frame = frames.getAtlasFrame(picture);
        if (frame && frame->getTexture() == texture && frame->getRect().origin == rect.origin &&
            frame->getRect().size == rect.size)
            return picture;
    }
    const std::string& root = eng::FileUtils::getInstance().getResourceRoot();
    const std::string& path = texture->getPath();
    return path.compare(0, root.size(), root) == 0 ? path.substr(root.size()) : path;
}

inline std::string shownPicture(const eng::Sprite* sprite) {
    return sprite ? shownPicture(sprite->getTexture(), sprite->getTextureRect()) : "";
}

inline std::string shownPicture(const eng::SpriteFrame* frame) {
    return frame ? shownPicture(frame->getTexture(), frame->getRect()) : "";
}

// The picture a name as the game writes it ("tishi.png", "ui1/dice3_1.png") stands for, in the form
// shownPicture gives; "" when there is none.
inline std::string picturePath(const std::string& name) {
    return shownPicture(eng::SpriteFrameCache::getInstance().getFrameForPicture(name));
}
