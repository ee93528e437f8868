#pragma once

// What the hall's sections share: draw orders, the drop's geometry and timings.

#include <string>
#include <string_view>

#include "Classes/GameState.h"
#include "engine/core/Node.h"
#include "engine/scene/SceneAnimationManager.h"

namespace gamehall {

inline constexpr int kPieceZ = 104;
inline constexpr int kPromptZ = 4;
inline constexpr int kStationZ = 2;
// The notice that progress cannot be saved: over every popup.
inline constexpr int kSaveNoticeZ = 30000;
// A landed die's draw order is this minus its station tag, so lower rows draw over upper ones.
inline constexpr int kLandedZBase = 55;
inline constexpr float kLandHalfWidth = 46;
inline constexpr float kLandHalfHeight = 52;
inline constexpr float kLandLift = 15;  // the landing window sits this much below the station centre
inline constexpr float kDragStep = 5;   // a finger this far from where it went down makes the touch a drag
inline constexpr float kLiftStep = 20;  // raised twice on the first drag step
inline constexpr float kTopBand = 100;  // below the jar: the piece no longer follows the finger up
inline constexpr float kFarAbove = 60;  // finger this far above the piece: the piece jumps to it
inline constexpr float kTrayDrop = -5;
inline constexpr float kFlySeconds = 0.1f;
inline constexpr float kFlyLift = 10;
inline constexpr float kMergeDelay = 0.3f;
inline constexpr int kDieCoin = 10;  // a coin die pays this when it merges or breaks
inline constexpr float kNextPieceDelay = 0.4f;
inline constexpr float kBackToTraySeconds = 0.2f;
inline constexpr int kBackToTrayTag =
    7301;  // the flight back to the tray, stopped when the piece is taken again
// Fewer empty stations than this and pairs come more often.
inline constexpr int kLowSpace = 7;
inline constexpr int kDuckFull = 100;  // the duck meter's top: the duck comes

inline eng::Vec2 worldOf(const eng::Node* node) {
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                             : node->getPosition();
}

// Whether a point of the world lies on the node's own rectangle (its content size).
inline bool isOn(const eng::Node* node, const eng::Vec2& world) {
    const eng::Vec2 local = node->convertToNodeSpace(world);
    const eng::Size& size = node->getContentSize();
    return local.x >= 0 && local.y >= 0 && local.x <= size.width && local.y <= size.height;
}

// A tray die's coin mark (a board die's coin is the board record's).
inline bool hasCoin(const eng::Node* die) {
    return die && die->getChildByName("hasCoin") != nullptr;
}

// The format with n written where its one "%d" stands, as printf would: picture and node names
// made at every merge.
inline std::string printed(std::string_view format, int n) {
    const size_t at = format.find("%d");
    if (at == std::string_view::npos) return std::string(format);
    std::string text(format.substr(0, at));
    text += std::to_string(n);
    text += format.substr(at + 2);
    return text;
}

// Plays a named timeline of the scene file that built ROOT, if it has one.
inline void playTimeline(eng::Node* root, const char* name) {
    if (eng::SceneAnimationManager* timelines = eng::SceneAnimationManager::of(root))
        timelines->runAnimationsForSequenceNamed(name);
}

}  // namespace gamehall
