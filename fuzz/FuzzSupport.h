#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/platform/Log.h"

namespace fuzz {

// The input as text (may hold NULs).
inline std::string text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// A folder of this process's own, made once and emptied before each input, for readers that take
// files. The log stays quiet: only errors reach stderr.
inline const std::string& freshFolder() {
    static const std::string folder = [] {
        eng::Log::setLevel(eng::LogLevel::Error);
        std::string pattern = (std::filesystem::temp_directory_path() / "dicejar-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) abort();
        return pattern + "/";
    }();
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    return folder;
}

inline void quiet() {
    static const bool once = [] {
        eng::Log::setLevel(eng::LogLevel::Error);
        return true;
    }();
    (void)once;
}

}  // namespace fuzz
