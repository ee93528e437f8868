/*
 * Plays the winning sound once the scene has loaded and binds no button handlers.
 */
#include "Classes/TaskWin.h"

#include "Classes/AudioCtrl.h"

bool TaskWin::init() {
    return eng::Layer::init();
}

eng::Control::Handler TaskWin::resolveSelector(eng::Ref*, const std::string&) {
    return {};
}

void TaskWin::onNodeLoaded(eng::Node*) {
    AudioCtrl::playEffect("taskwin.mp3");
}
