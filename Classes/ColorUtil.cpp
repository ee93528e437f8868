#include "Classes/ColorUtil.h"

#include "engine/nodes/GLProgram.h"
#include "engine/nodes/Sprite.h"

using namespace eng;

ColorUtil* ColorUtil::getInstance() {
    static ColorUtil instance;
    return &instance;
}

void ColorUtil::addGray(Sprite* sprite) {
    if (sprite) sprite->setProgram(GLProgram::createWithFragmentFile("Shaders/v_GreyScale.fsh"));
}

void ColorUtil::removeGray(Sprite* sprite) {
    if (sprite) sprite->setProgram(GLProgram::getStandard());
}
