#include "base/result.hpp"

#include <cstring>

Error os_error(int errnum) {
    return Error{std::string(std::strerror(errnum)) + " (os error " + std::to_string(errnum) + ")"};
}
