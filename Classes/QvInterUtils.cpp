/*
 * Passes each house-ad request straight to the shared InterInstance and stores nothing.
 */
#include "Classes/QvInterUtils.h"

#include "Classes/InterInstance.h"

QvInterUtils* QvInterUtils::create() {
    return eng::createAutoreleased<QvInterUtils>();
}

void QvInterUtils::preload(const std::string& name) {
    InterInstance::getInstance()->initadMap(name);
}
