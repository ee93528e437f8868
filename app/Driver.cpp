/*
 * Steps the Director through fixed frames of virtual time and places one finger's touches between
 * them, so that a touch falls at a known frame.
 */
#include "app/Driver.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"

namespace dj {

long Driver::framesFor(double seconds) {
    // Written as a negation so that NaN gives no frames too. A span of 0.02 s is 1.2 frames and
    // rounds to 1.
    if (!(seconds > 0)) return 0;
    return std::lround(seconds / kFrameSeconds);
}

void Driver::frames(long n) {
    eng::Director* director = eng::Director::getInstance();
    // Frames stop when the application has asked to end.
    for (long i = 0; i < n && !director->getEndStatus(); ++i) {
        director->tick(static_cast<float>(kFrameSeconds));
        if (afterFrame_) afterFrame_();
    }
}

void Driver::framesShowingLast(long n) {
    eng::Director* director = eng::Director::getInstance();
    for (long i = 0; i < n && !director->getEndStatus(); ++i) {
        if (i + 1 < n)
            director->tickUndrawn(static_cast<float>(kFrameSeconds));
        else
            director->tick(static_cast<float>(kFrameSeconds));
        if (afterFrame_) afterFrame_();
    }
}

bool Driver::deliverBackgroundWork(std::chrono::milliseconds limit) {
    eng::TaskQueue& queue = eng::Director::getInstance()->getTaskQueue();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Both counts matter: work may have finished while its result still waits to be drained.
    while (queue.inFlight() > 0 || queue.pending() > 0) {
        if (std::chrono::steady_clock::now() >= deadline || !queue.waitForResults(deadline)) return false;
        queue.drain();  // as the next frame would first; a result may start more work: look again
    }
    return true;
}

void Driver::tap(const eng::Vec2& at) {
    touches_.down(at);
    touches_.up(at);
}

void Driver::drag(const eng::Vec2& from, const eng::Vec2& to, double seconds) {
    const long steps = std::max(1L, framesFor(seconds));
    touches_.down(from);
    for (long i = 1; i <= steps; ++i) {
        // The frame comes before the move, so down and first move are a frame apart. At 0.1 s
        // there are 6 steps, and the last has t = 1, exactly at `to`.
        frames(1);
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        touches_.move(from + (to - from) * t);
    }
    touches_.up(to);
}

}  // namespace dj
