/*
 * Reports on stderr that serving is unavailable and exits with status 2.
 */
#include "serve.hpp"

#include <cstdio>

int run_serve(int, char**) {
    std::fputs("tickvane-feed serve: not available yet\n", stderr);
    return 2;
}
