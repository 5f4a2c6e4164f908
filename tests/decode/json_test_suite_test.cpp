// The public JSONTestSuite parsing corpus, read through the decoder: each case
// as the ignored value of a ping, and each case as a whole message.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "decode_testing.hpp"

namespace tv::feed {

namespace {

namespace fs = std::filesystem;

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string join(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += "\n  " + name;
    return text;
}

TEST(JsonTestSuite, EveryCaseThroughTheDecoder) {
    const fs::path dir = fs::path(TICKVANE_SOURCE_DIR) / "tests/data/JSONTestSuite/test_parsing";
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());

    std::vector<std::string> failing;
    int accept_cases = 0;
    int reject_cases = 0;
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        // The case's exact bytes: some are invalid only for a BOM or trailing bytes.
        const std::string bytes = read_bytes(file);
        const DecodeResult embedded = decode_message("{\"type\":\"ping\",\"x\":" + bytes + "}");
        const DecodeResult alone = decode_message(bytes);
        const std::string embedded_outcome = outcome(embedded);
        if (name.starts_with("y_")) {
            ++accept_cases;
            if (embedded_outcome != "ping") failing.push_back(name + " embedded: " + embedded_outcome);
        } else if (name.starts_with("n_")) {
            ++reject_cases;
            if (!embedded_outcome.starts_with("rejected: ")) failing.push_back(name + " embedded: " + embedded_outcome);
        }
        // None of the cases is a feed message of its own.
        if (!std::holds_alternative<Rejection>(alone)) failing.push_back(name + " alone: " + outcome(alone));
    }
    EXPECT_GT(accept_cases, 90);
    EXPECT_GT(reject_cases, 180);
    EXPECT_TRUE(failing.empty()) << failing.size() << " failing cases:" << join(failing);
}

}  // namespace

}  // namespace tv::feed
