// Bitmap-font descriptions, and laying out text with what was read.
#include "FuzzSupport.h"
#include "engine/nodes/BMFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    const std::string text = fuzz::text(data, size);
    if (auto font = eng::BMFont::parse(text, "/fuzz/font.fnt"))
        font->layout(text.substr(0, 64), eng::TextHAlignment::Center);
    return 0;
}
