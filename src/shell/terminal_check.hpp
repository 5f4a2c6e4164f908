#pragma once

#include "base/result.hpp"

namespace tv::shell {

// The client reads keys from standard input and draws on standard output, so
// both must be terminals. The error names the first that is not, standard
// output before standard input; the terminal is not touched either way.
base::Result<void> check_terminals();

}  // namespace tv::shell
