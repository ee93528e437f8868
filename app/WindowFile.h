#pragma once
#include <optional>
#include <string>

#include "engine/platform/Window.h"

namespace dj {

// "window.json" in the data folder: where the window was and how large, and whether it was
// fullscreen, so the next run opens it the same way.
//     {"x": 120, "y": 40, "width": 440, "height": 954, "fullscreen": false}
// An unreadable or incomplete file is nothing (logged); the window then takes its default.
std::optional<eng::Window::Placement> readWindowFile(const std::string& path);
// Written whole under a temporary name and renamed into place, so a crash leaves the old file or
// the new. False (logged) when it cannot be written.
bool writeWindowFile(const std::string& path, const eng::Window::Placement& placement);

}  // namespace dj
