#pragma once
#include <string>

namespace ag {

// Writes mock-ups of the hall and of an end screen (mockup-*.png in `dir`), composed from the
// pictures and fonts under `root` at their design places, for judging the art as a whole.
void writeMockups(const std::string& root, const std::string& dir);

}  // namespace ag
