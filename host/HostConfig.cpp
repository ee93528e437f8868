/*
 * Reads a JSON settings file over built-in defaults. Loading starts from a default-filled struct
 * and overwrites a field only when the file holds a usable value for it, so one bad entry costs a
 * warning and the rest still apply. A text that does not parse to an object is dropped whole.
 */
#include "host/HostConfig.h"

#include <rapidjson/document.h>

#include <fstream>
#include <sstream>

#include "engine/platform/Json.h"
#include "engine/platform/Log.h"

namespace host {
namespace {

using rapidjson::Value;

void warnType(const std::string& path, const char* field, const char* type) {
    LOG_WARN("%s: \"%s\" is not %s; its default serves", path.c_str(), field, type);
}

// The value passed as object must be a JSON object, because FindMember requires one; load checks
// that before calling. An absent field leaves out untouched and logs nothing.
void readBool(const Value& object, const char* field, bool& out, const std::string& path) {
    auto it = object.FindMember(field);
    if (it == object.MemberEnd()) return;
    if (it->value.IsBool())
        out = it->value.GetBool();
    else
        warnType(path, field, "a boolean");
}

void readText(const Value& object, const char* field, std::string& out, const std::string& path) {
    auto it = object.FindMember(field);
    if (it == object.MemberEnd()) return;
    if (it->value.IsString())
        out = it->value.GetString();
    else
        warnType(path, field, "a string");
}

}  // namespace

HostConfig HostConfig::load(const std::string& path) {
    HostConfig config;
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives the defaults silently, unlike one that opens but does not
    // parse.
    if (!in) return config;
    std::stringstream text;
    text << in.rdbuf();

    rapidjson::Document doc;
    std::string problem;
    if (!eng::parseJson(text.str(), doc, problem) || !doc.IsObject()) {
        LOG_WARN("%s is damaged (%s); the host's defaults serve", path.c_str(),
                 problem.empty() ? "not a JSON object" : problem.c_str());
        return config;
    }

    auto remote = doc.FindMember("remote");
    if (remote != doc.MemberEnd()) {
        if (!remote->value.IsObject()) {
            warnType(path, "remote", "an object");
        } else {
            // Entries merge into the default map: {"CoinPercent": 20} changes that key from 10 to
            // 20 and keeps the others, and a new key is added. IsInt turns down 20.0 and numbers
            // beyond 32 bits.
            for (auto& member : remote->value.GetObject()) {
                if (member.value.IsInt())
                    config.remote[member.name.GetString()] = member.value.GetInt();
                else
                    warnType(path, member.name.GetString(), "an int");
            }
        }
    }
    auto ads = doc.FindMember("ads");
    if (ads != doc.MemberEnd()) {
        if (!ads->value.IsObject()) {
            warnType(path, "ads", "an object");
        } else {
            readBool(ads->value, "interstitial", config.interstitialFill, path);
            readBool(ads->value, "video", config.videoFill, path);
            auto seconds = ads->value.FindMember("rewardedSeconds");
            if (seconds != ads->value.MemberEnd()) {
                // Whole numbers pass too, so 8 is read as 8.0, and 0 is accepted; -1 is warned
                // about and leaves the default 5.
                if (seconds->value.IsNumber() && seconds->value.GetDouble() >= 0)
                    config.rewardedSeconds = seconds->value.GetDouble();
                else
                    warnType(path, "rewardedSeconds", "a number of seconds");
            }
        }
    }
    readBool(doc, "banner", config.banner, path);
    readText(doc, "storeUrl", config.storeUrl, path);
    readText(doc, "houseAdFeed", config.houseAdFeed, path);
    readText(doc, "houseAdReport", config.houseAdReport, path);
    return config;
}

}  // namespace host
