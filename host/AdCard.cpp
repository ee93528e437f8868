/*
 * Rounds the seconds left up to the whole number shown.
 */
#include "host/AdCard.h"

#include <cmath>

namespace host {

int AdCard::countdownShown() const {
    // The tiny subtraction absorbs rounding error: 2.0000000001 left shows 2, not 3, and 0 left
    // shows 0.
    return static_cast<int>(std::ceil(remaining_ - 1e-9));
}

}  // namespace host
