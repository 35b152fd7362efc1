#pragma once

// The benchmarks that compare Velor with less install it where it is
// missing, as the test command installs what the tests need.

#include <cstdio>
#include <cstdlib>

/// Whether less is there to compare with, installed now if need be; says
/// why not on standard error, in the words of `bench`.
inline bool lessAtHand(const char* bench) {
    if (std::system("command -v less >/dev/null") == 0) return true;
    std::puts("installing less to compare with");
    if (std::system("apt-get install -y --no-install-recommends less >/dev/null 2>&1") == 0) return true;
    std::fprintf(stderr, "%s: less is not installed and could not be\n", bench);
    return false;
}
