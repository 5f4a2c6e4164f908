#pragma once

#include <sys/types.h>

#include <chrono>

namespace tv::test_support {

// How long thread `tid` of process `pid` has waited, in all, for a core while
// it was ready to run (the kernel's scheduler statistics); zero when they
// cannot be read. The difference over a span is what a loaded machine added
// to it, as opposed to the time the thread ran or slept waiting for work.
std::chrono::nanoseconds core_wait(pid_t pid, pid_t tid);

}  // namespace tv::test_support
