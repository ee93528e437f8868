// Every asset name the game's code and scene files ask for exists in the generated resources:
// names are collected from the sources themselves, so a new name that has no asset fails here.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "Classes/AppDelegate.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/nodes/TextureCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Plist.h"

namespace fs = std::filesystem;

namespace {

const std::regex kAssetName(R"(^[#A-Za-z0-9_./-]+\.(png|jpg|plist|fnt|mp3|fsh|vert|frag)$)");

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// String literals in C++ sources that look like asset names. Format patterns ("%d") and pieces of
// names built with `+` are left to the tests of the sheets and sequences they expand to.
void collectFromCode(const fs::path& file, std::map<std::string, std::string>& names) {
    static const std::regex literal(R"re((\+\s*)?"((?:[^"\\\n]|\\.)*)")re");
    const std::string text = readFile(file);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), literal); it != std::sregex_iterator();
         ++it) {
        const std::string value = (*it)[2];
        const bool piece = (*it)[1].matched;
        if (!piece && value.find('%') == std::string::npos && std::regex_match(value, kAssetName))
            names.emplace(value, file.filename().string());
    }
}

// Picture, font and particle names in a scene file.
void collectFromScene(const rapidjson::Value& node, const std::string& file,
                      std::map<std::string, std::string>& names) {
    if (node.IsObject()) {
        for (auto& member : node.GetObject()) {
            if (member.value.IsString()) {
                const std::string value = member.value.GetString();
                if (std::regex_match(value, kAssetName)) names.emplace(value, file);
            } else {
                collectFromScene(member.value, file, names);
            }
        }
    } else if (node.IsArray()) {
        for (auto& element : node.GetArray()) collectFromScene(element, file, names);
    }
}

std::set<std::string> allSheetFrames() {
    std::set<std::string> frames;
    for (const auto& entry : fs::recursive_directory_iterator(DJ_RESOURCES)) {
        if (entry.path().extension() != ".plist") continue;
        std::optional<eng::PlistValue> sheet = eng::Plist::parse(readFile(entry.path()));
        if (!sheet) continue;
        for (const auto& [name, frame] : (*sheet)["frames"].asDict()) frames.insert(name);
    }
    return frames;
}

TEST(AssetNames, EveryNameInTheCodeAndTheSceneFilesExists) {
    std::map<std::string, std::string> names;  // name -> where it was found
    const fs::path source = DJ_SOURCE_DIR;
    for (const auto& entry : fs::directory_iterator(source / "Classes")) {
        const auto ext = entry.path().extension();
        if (ext == ".cpp" || ext == ".h") collectFromCode(entry.path(), names);
    }
    if (fs::exists(source / "Resources" / "lyt")) {
        for (const auto& entry : fs::directory_iterator(source / "Resources" / "lyt")) {
            rapidjson::Document doc;
            doc.Parse(readFile(entry.path()).c_str());
            ASSERT_FALSE(doc.HasParseError()) << entry.path();
            collectFromScene(doc, entry.path().filename().string(), names);
        }
    }

    eng::FileUtils& files = eng::FileUtils::getInstance();
    files.setResourceRoot(DJ_RESOURCES);
    files.setSearchPaths(AppDelegate::searchPaths());
    const std::set<std::string> frames = allSheetFrames();
    // Pictures may be frames of the picture atlases; only their sizes are read.
    eng::TextureCache::getInstance().setSizesOnly(true);
    eng::SpriteFrameCache& pictures = eng::SpriteFrameCache::getInstance();
    std::vector<std::string> missing;
    for (const auto& [name, where] : names) {
        const bool frameOnly = name[0] == '#';
        const std::string bare = frameOnly ? name.substr(1) : name;
        const bool picture = !files.fullPathForFilename(bare).empty() || pictures.getAtlasFrame(bare);
        if (frames.count(bare) || (!frameOnly && picture)) continue;
        missing.push_back(name + " (" + where + ")");
    }
    EXPECT_GT(names.size(), 0u);
    EXPECT_TRUE(missing.empty()) << "not in the resources: " << ::testing::PrintToString(missing);
    pictures.removeSpriteFrames();
    eng::AutoreleasePool::getInstance().clear();  // no frame loop drains it here
}

}  // namespace
