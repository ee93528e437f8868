#pragma once
#include <string>

#include "Output.h"

namespace ag {

// Writes mock-ups of the hall and of an end screen (mockup-*.png in `dir`), composed from the
// pictures and fonts just written (or held for the atlases) at their design places, for judging the art as a
// whole.
void writeMockups(const Output& out, const std::string& dir);

}  // namespace ag
