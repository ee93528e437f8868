#include "Classes/ColorUtil.h"

#include "engine/nodes/Sprite.h"
#include "engine/render/Program.h"

using namespace eng;

namespace {

// One program for every grey sprite: each build is a shader compile and its memory in the driver.
// Made on first use, after the GL context's bookkeeping, so it is let go of before that at exit.
Program* greyProgram() {
    static const RefPtr<Program> program = Program::createWithFragmentFile("Shaders/v_GreyScale.fsh");
    return program.get();
}

}  // namespace

ColorUtil* ColorUtil::getInstance() {
    static ColorUtil instance;
    return &instance;
}

void ColorUtil::addGray(Sprite* sprite) {
    if (sprite) sprite->setProgram(greyProgram());
}

void ColorUtil::removeGray(Sprite* sprite) {
    if (sprite) sprite->setProgram(Program::getStandard());
}
