#pragma once
#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// A whole file as text; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A JSON file parsed; not an object (IsObject() false) when missing or malformed.
inline rapidjson::Document readJsonFile(const std::filesystem::path& path) {
    rapidjson::Document d;
    d.Parse(readFile(path).c_str());
    return d;
}
