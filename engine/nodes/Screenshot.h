#pragma once
#include <optional>
#include <string>

#include "engine/render/Image.h"

namespace eng {

// The running scene, with the Director's overlay over it, drawn now into an offscreen picture of
// the visible size (one pixel per design point) over the Director's clear colour, upright.
// nullopt (logged) without a GL renderer or a running scene.
std::optional<Image> captureScene();
// The same written as a PNG (path absolute or relative to the writable folder); false when it fails.
bool saveScreenshot(const std::string& path);

}  // namespace eng
