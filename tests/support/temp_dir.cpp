/*
 * Creates a uniquely named folder with mkdtemp, which replaces the six X's in the pattern string
 * itself, and removes the whole tree on destruction, reporting any error through the error code
 * instead of throwing.
 */
#include "support/temp_dir.hpp"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>
#include <system_error>

namespace tv::test_support {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tickvane-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp " + pattern);
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(std::string_view name, std::string_view content) const {
    const std::string path = file(name);
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

}  // namespace tv::test_support
