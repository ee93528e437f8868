/*
 * Holds the one run configuration, built with its defaults on first use.
 */
#include "engine/platform/Application.h"

namespace eng {

RunConfig& RunConfig::getInstance() {
    static RunConfig config;
    return config;
}

}  // namespace eng
