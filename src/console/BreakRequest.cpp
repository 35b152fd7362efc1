/*
 * Keeps the break request as bits of one atomic word, Ctrl+C setting one and any other cause
 * another, so withdrawing Ctrl+C alone keeps any other request standing.
 */
#include "console/BreakRequest.hpp"

#include <atomic>

namespace {

constexpr unsigned InterruptKey = 1;
constexpr unsigned OtherCause = 2;

std::atomic<unsigned> requested{0};
static_assert(std::atomic<unsigned>::is_always_lock_free, "a signal handler sets the request");

}  // namespace

void requestBreak(bool interruptKey) noexcept { requested.fetch_or(interruptKey ? InterruptKey : OtherCause); }

[[gnu::hot]] bool breakRequested() noexcept { return requested.load() != 0; }

bool onlyInterruptKey() noexcept { return requested.load() == InterruptKey; }

void withdrawInterrupt() noexcept { requested.fetch_and(~InterruptKey); }

void withdrawBreakRequest() noexcept { requested.store(0); }
