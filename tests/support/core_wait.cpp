#include "support/core_wait.hpp"

#include <fstream>
#include <string>

namespace tv::test_support {

std::chrono::nanoseconds core_wait(pid_t pid, pid_t tid) {
    // "time on a core, time waiting for one, time slices", in nanoseconds.
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/schedstat");
    long long ran = 0, waited = 0;
    if (!(in >> ran >> waited)) return std::chrono::nanoseconds(0);
    return std::chrono::nanoseconds(waited);
}

}  // namespace tv::test_support
