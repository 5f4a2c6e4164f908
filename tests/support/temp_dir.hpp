#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tv::test_support {

// A fresh folder under the temporary directory, removed with its contents
// when it goes out of scope: a failed assertion or an exception leaves
// nothing behind.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path of `name` inside the folder.
    std::string file(std::string_view name) const { return (path_ / name).string(); }
    // Writes `content` to `name`; returns its path.
    std::string write(std::string_view name, std::string_view content) const;

private:
    std::filesystem::path path_;
};

}  // namespace tv::test_support
