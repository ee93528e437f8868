#pragma once
#include <rapidjson/document.h>

#include <string>

#include "engine/core/Types.h"

namespace eng {

// Typed reading of one node object of a scene file. A value of the wrong shape records an error
// (the first one is kept) and yields the fallback, so a kind can read all it needs and the reader
// then skips the node if anything was wrong. Missing keys are not errors.
class SceneProps {
  public:
    // `relativeTo` is what "%" values of positions are a share of (the parent's size).
    explicit SceneProps(const rapidjson::Value& object, const Size& relativeTo = {})
        : object_(object), relativeTo_(relativeTo) {}

    bool has(const char* key) const { return find(key) != nullptr; }
    const rapidjson::Value* find(const char* key) const;

    std::string getString(const char* key, const std::string& fallback = "");
    float getFloat(const char* key, float fallback = 0);
    int getInt(const char* key, int fallback = 0);
    bool getBool(const char* key, bool fallback = false);
    Vec2 getVec2(const char* key, const Vec2& fallback = {});
    // Like getVec2, and each coordinate may also be a share of the parent's size: "50%".
    Vec2 getPosition(const char* key, const Vec2& fallback = {});
    Size getSize(const char* key, const Size& fallback = {});
    // [x, y, w, h] with no negative value (cap insets).
    Rect getRect(const char* key, const Rect& fallback = {});
    Color3B getColor(const char* key, const Color3B& fallback = Color3B::white());
    // 0..255
    uint8_t getOpacity(const char* key, uint8_t fallback = 255);

    void fail(const std::string& message);
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // Shapes shared with keyframe values: false when `v` does not have the shape.
    static bool toVec2(const rapidjson::Value& v, Vec2& out);
    static bool toColor(const rapidjson::Value& v, Color3B& out);
    static bool toOpacity(const rapidjson::Value& v, uint8_t& out);

  private:
    void failShape(const char* key, const char* shape);

    const rapidjson::Value& object_;
    Size relativeTo_;
    std::string error_;
};

}  // namespace eng
