#pragma once

namespace eng {

// Where background work runs: decoding pictures and sounds, writing files. Threaded, each service
// has a worker thread of its own that posts its results to the main-thread queue. Inline, the job
// itself waits in the main-thread queue and runs there between frames, then posts its result as a
// worker would (a file write, which has no result to post, is done at once). The web build runs
// inline, so that its page needs no cross-origin isolation (without it a page has no threads).
namespace background {

bool isInline();
// For tests; a build chooses its mode once, before any work starts.
void setInline(bool on);

}  // namespace background
}  // namespace eng
