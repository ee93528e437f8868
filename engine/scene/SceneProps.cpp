/*
 * Reads typed values out of one JSON object, giving a fallback for a missing key. A value of the
 * wrong shape also gives the fallback but records an error, so the caller can read many properties
 * in a row and check for failure afterwards. The getters go through find() for the lookup and
 * failShape() for the message, while the static to... helpers only convert and report success.
 */
#include "engine/scene/SceneProps.h"

#include <cstdlib>

namespace eng {

const rapidjson::Value* SceneProps::find(const char* key) const {
    // FindMember requires an object, so any other JSON value is treated as having no keys.
    if (!object_.IsObject()) return nullptr;
    auto it = object_.FindMember(key);
    return it == object_.MemberEnd() ? nullptr : &it->value;
}

void SceneProps::fail(const std::string& message) {
    // Only the first error is kept; later ones are dropped.
    if (error_.empty()) error_ = message;
}

void SceneProps::failShape(const char* key, const char* shape) {
    fail(std::string("\"") + key + "\" must be " + shape);
}

std::string SceneProps::getString(const char* key, const std::string& fallback) {
    const rapidjson::Value* v = find(key);
    if (!v) return fallback;
    if (!v->IsString()) {
        failShape(key, "a string");
        return fallback;
    }
    // Passing the length keeps any zero characters inside the string.
    return std::string(v->GetString(), v->GetStringLength());
}

float SceneProps::getFloat(const char* key, float fallback) {
    const rapidjson::Value* v = find(key);
    if (!v) return fallback;
    // Integers are accepted too: both 2 and 2.5 pass.
    if (!v->IsNumber()) {
        failShape(key, "a number");
        return fallback;
    }
    return v->GetFloat();
}

int SceneProps::getInt(const char* key, int fallback) {
    const rapidjson::Value* v = find(key);
    if (!v) return fallback;
    // Stricter than getFloat(): 2.0 is refused, as is a whole number beyond the range of int.
    if (!v->IsInt()) {
        failShape(key, "an integer");
        return fallback;
    }
    return v->GetInt();
}

bool SceneProps::getBool(const char* key, bool fallback) {
    const rapidjson::Value* v = find(key);
    if (!v) return fallback;
    if (!v->IsBool()) {
        failShape(key, "true or false");
        return fallback;
    }
    return v->GetBool();
}

bool SceneProps::toVec2(const rapidjson::Value& v, Vec2& out) {
    // The order of the tests matters, since Size() and indexing are valid only on an array. `out`
    // is written only on success, which lets callers preload it with a fallback.
    if (!v.IsArray() || v.Size() != 2 || !v[0].IsNumber() || !v[1].IsNumber()) return false;
    out = {v[0].GetFloat(), v[1].GetFloat()};
    return true;
}

bool SceneProps::toColor(const rapidjson::Value& v, Color3B& out) {
    if (!v.IsArray() || v.Size() != 3) return false;
    uint8_t c[3];
    for (rapidjson::SizeType i = 0; i < 3; ++i) {
        // IsInt() must come before GetInt(), which requires an integer. The range test comes
        // before the cast, which would otherwise wrap 256 to 0.
        if (!v[i].IsInt() || v[i].GetInt() < 0 || v[i].GetInt() > 255) return false;
        c[i] = static_cast<uint8_t>(v[i].GetInt());
    }
    out = {c[0], c[1], c[2]};
    return true;
}

bool SceneProps::toOpacity(const rapidjson::Value& v, uint8_t& out) {
    if (!v.IsInt() || v.GetInt() < 0 || v.GetInt() > 255) return false;
    out = static_cast<uint8_t>(v.GetInt());
    return true;
}

Vec2 SceneProps::getVec2(const char* key, const Vec2& fallback) {
    const rapidjson::Value* v = find(key);
    Vec2 out = fallback;
    // After a failed conversion `out` still holds the fallback, so no separate return is needed.
    if (v && !toVec2(*v, out)) failShape(key, "[x, y]");
    return out;
}

Vec2 SceneProps::getPosition(const char* key, const Vec2& fallback) {
    const rapidjson::Value* v = find(key);
    if (!v) return fallback;
    // One coordinate: a number of points, or "N%" of the parent's extent on that axis.
    auto coordinate = [](const rapidjson::Value& c, float extent, float& out) {
        if (c.IsNumber()) {
            out = c.GetFloat();
            return true;
        }
        // The shortest valid text is a digit and a percent sign, so "%" alone is refused here.
        if (!c.IsString() || c.GetStringLength() < 2) return false;
        const char* text = c.GetString();
        char* end = nullptr;
        float share = std::strtof(text, &end);
        // There must be a number, then one percent sign and nothing more: "50%" passes, while
        // "50", "50 %" and "50%x" do not.
        if (end == text || end[0] != '%' || end[1] != '\0') return false;
        // With a parent 480 wide, "25%" on the x axis gives 25 / 100 * 480 = 120.
        out = share / 100.0f * extent;
        return true;
    };
    Vec2 out;
    // Each axis is measured against its own side of relativeTo_, and the two forms may be mixed,
    // as in ["50%", 20]. One bad coordinate rejects the whole pair.
    if (!v->IsArray() || v->Size() != 2 || !coordinate((*v)[0], relativeTo_.width, out.x) ||
        !coordinate((*v)[1], relativeTo_.height, out.y)) {
        failShape(key, "[x, y] (numbers or \"N%\")");
        return fallback;
    }
    return out;
}

Size SceneProps::getSize(const char* key, const Size& fallback) {
    Vec2 v = getVec2(key, {fallback.width, fallback.height});
    // The fallback passes through this test too, so it must have no negative side. If getVec2()
    // has already recorded a shape error, that message stays.
    if (v.x < 0 || v.y < 0) {
        failShape(key, "[w, h] with no negative side");
        return fallback;
    }
    return {v.x, v.y};
}

Rect SceneProps::getRect(const char* key, const Rect& fallback) {
    const rapidjson::Value* v = find(key);
    if (!v) return fallback;
    float n[4];
    bool ok = v->IsArray() && v->Size() == 4;
    // The loop ends at the first bad element, so n is fully set whenever `ok` is still true after
    // it.
    for (rapidjson::SizeType i = 0; ok && i < 4; ++i) {
        ok = (*v)[i].IsNumber() && (*v)[i].GetFloat() >= 0;
        if (ok) n[i] = (*v)[i].GetFloat();
    }
    if (!ok) {
        failShape(key, "[x, y, w, h] with no negative value");
        return fallback;
    }
    return {n[0], n[1], n[2], n[3]};
}

Color3B SceneProps::getColor(const char* key, const Color3B& fallback) {
    const rapidjson::Value* v = find(key);
    Color3B out = fallback;
    if (v && !toColor(*v, out)) {
        failShape(key, "[r, g, b] with 0..255");
        return fallback;
    }
    return out;
}

uint8_t SceneProps::getOpacity(const char* key, uint8_t fallback) {
    const rapidjson::Value* v = find(key);
    uint8_t out = fallback;
    if (v && !toOpacity(*v, out)) {
        failShape(key, "an integer 0..255");
        return fallback;
    }
    return out;
}

}  // namespace eng
