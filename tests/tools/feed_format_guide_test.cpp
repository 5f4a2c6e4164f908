// docs/feed-format.md, the guide for people who write a server, is held to
// the decoder: its table of row keys is the decoder's table of members, and
// its examples pass `tickvane-feed check`.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "feed/decode/row_members.hpp"
#include "tool_testing.hpp"

namespace tv::feed_tool {

namespace {

// The guide is read from the directory TICKVANE_SOURCE_DIR names, so both tests check the file as
// it is kept beside the code.
const std::string guide_path = std::string(TICKVANE_SOURCE_DIR) + "/docs/feed-format.md";

// The cells of a table row "| a | b | c |", without their padding.
std::vector<std::string> cells_of(std::string_view line) {
    // A row such as "| `sym` | string | yes |" yields "`sym`", "string" and "yes": each cell ends
    // at the first " |", and only its leading spaces are dropped.
    std::vector<std::string> cells;
    // Drops the row's opening bar, so the text starts with the first cell's padding.
    line.remove_prefix(1);
    // After each cell, the cut skips the cell and its " |". The text after the row's last bar
    // contains no " |", so it is never taken as a cell.
    for (std::size_t end; (end = line.find(" |")) != std::string_view::npos; line.remove_prefix(end + 2)) {
        std::string_view cell = line.substr(0, end);
        while (cell.starts_with(' ')) cell.remove_prefix(1);
        cells.emplace_back(cell);
    }
    return cells;
}

// The type a row key's value has, as the guide words it.
std::string documented_type(const feed::RowMember& member) {
    // Each kind maps to the exact words the guide's type column uses.
    std::string type;
    switch (member.kind) {
        case feed::MemberKind::text: type = "string"; break;
        case feed::MemberKind::float64: type = "number"; break;
        case feed::MemberKind::int64: type = "integer"; break;
        case feed::MemberKind::count32: type = "integer from 0 to 4294967295"; break;
    }
    // An optional member adds " or null", so an optional count32 reads "integer from 0 to
    // 4294967295 or null".
    return member.required ? type : type + " or null";
}

}  // namespace

TEST(FeedFormatGuide, RowKeysAreTheDecodersMembersInOrder) {
    std::vector<std::vector<std::string>> rows;
    bool inside = false;
    for (const std::string& line : lines_of(read_file(guide_path))) {
        // Every level-two heading resets `inside`, so only rows under "## Rows" are collected and
        // a table under any later heading is skipped.
        if (line.starts_with("## ")) inside = line == "## Rows";
        // Only key rows start with "| `". The header and separator rows of the table do not, so
        // they are skipped.
        if (inside && line.starts_with("| `")) rows.push_back(cells_of(line));
    }
    // The count is asserted first, because the loop below indexes `row_members` by the row number.
    ASSERT_EQ(rows.size(), feed::row_member_count) << "rows of the key table under \"## Rows\"";
    // Row i must describe member i, so the guide must list the keys in the decoder's order, not
    // just the same set.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const feed::RowMember& member = feed::row_members[i];
        // This guards the three cell indexes used just below.
        ASSERT_GE(rows[i].size(), 3u) << "row " << i;
        EXPECT_EQ(rows[i][0], "`" + std::string(member.key) + "`") << "row " << i;
        EXPECT_EQ(rows[i][1], documented_type(member)) << member.key;
        EXPECT_EQ(rows[i][2], member.required ? "yes" : "no") << member.key;
    }
}

TEST(FeedFormatGuide, ExamplesPassCheckWithoutWarnings) {
    std::vector<std::string> examples;
    // `open` points at the example being filled. A "```json" fence opens an example and a bare
    // "```" closes it. Blocks fenced with any other language are not collected.
    std::string* open = nullptr;
    for (const std::string& line : lines_of(read_file(guide_path))) {
        if (open == nullptr && line == "```json") {
            open = &examples.emplace_back();
        } else if (open != nullptr && line == "```") {
            open = nullptr;
        } else if (open != nullptr) {
            *open += line + "\n";
        }
    }
    // If the guide ends inside a fence, that example's text would be cut short, so the test stops
    // here.
    ASSERT_EQ(open, nullptr) << "an example is not closed";
    ASSERT_FALSE(examples.empty());

    TempDir dir;
    std::vector<std::string> args{"check"};
    // Example i is written to "example{i}.json" and its name is pushed into `args`, so args[i + 1]
    // names example i in the checks below.
    for (std::size_t i = 0; i < examples.size(); ++i) {
        args.push_back("example" + std::to_string(i) + ".json");
        dir.write(args.back(), examples[i]);
    }
    // The tool runs inside the temporary directory so that the bare file names resolve.
    const ToolRun run = run_tool(args, {.directory = dir.path().string()});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::vector<std::string> lines = lines_of(run.out);
    // The output has one line per file, in argument order, then a summary line.
    ASSERT_EQ(lines.size(), examples.size() + 1) << run.out;
    for (std::size_t i = 0; i < examples.size(); ++i) {
        EXPECT_TRUE(lines[i].starts_with(args[i + 1] + ": ok ")) << lines[i] << "\n" << examples[i];
    }
    // Each file holds one message, so the summary's message count and ok count both equal the
    // number of examples.
    EXPECT_EQ(lines.back(), "summary: " + std::to_string(examples.size()) + " messages: " +
                                std::to_string(examples.size()) + " ok, 0 with warnings, 0 with errors");
}

}  // namespace tv::feed_tool
