#include "check.hpp"

#include <cstdio>

int run_check(int, char**) {
    std::fputs("tickvane-feed check: not available yet\n", stderr);
    return 2;
}
