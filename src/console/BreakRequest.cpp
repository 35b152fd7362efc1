#include "console/BreakRequest.hpp"

#include <atomic>

namespace {
std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler sets the request");
}  // namespace

void requestBreak() noexcept { requested.store(true); }

bool breakRequested() noexcept { return requested.load(); }

void withdrawBreakRequest() noexcept { requested.store(false); }
