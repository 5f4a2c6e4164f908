/*
 * Turns an errno value into an Error holding the system's description and the number.
 */
#include "base/result.hpp"

#include <cstring>

namespace tv::base {

Error os_error(int errnum) {
    return Error{std::string(std::strerror(errnum)) + " (os error " + std::to_string(errnum) + ")"};
}

}  // namespace tv::base
