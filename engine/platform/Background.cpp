/*
 * Keeps the process-wide inline or threaded switch in an atomic, its starting value picked at
 * build time by DJ_INLINE_WORK.
 */
#include "engine/platform/Background.h"

#include <atomic>

namespace eng::background {
namespace {

#ifdef DJ_INLINE_WORK
std::atomic<bool> inlineWork{true};
#else
std::atomic<bool> inlineWork{false};
#endif

}  // namespace

bool isInline() {
    return inlineWork;
}
void setInline(bool on) {
    inlineWork = on;
}

}  // namespace eng::background
