// The lookup of row keys against a plain search of the row table, over the
// keys and texts that differ from one by a byte.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "feed/decode/row_members.hpp"

namespace tv::feed {

namespace {

int linear_search(std::string_view key) {
    for (std::size_t i = 0; i < row_member_count; ++i)
        if (row_members[i].key == key) return static_cast<int>(i);
    return no_member;
}

TEST(RowMembers, KeyLookupAgreesWithAPlainSearch) {
    std::vector<std::string> texts = {
        "", "type", "symbols", "x", "float_", std::string("\0", 1), "sym_longer_than_eight"};
    for (const RowMember& member : row_members) {
        const std::string key(member.key);
        std::string upper = key;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        texts.insert(texts.end(), {key, key + std::string("\0", 1), key.substr(0, key.size() - 1), key.substr(1),
                                   key + "c", "_" + key, upper, key + key});
        for (std::size_t at = 0; at < key.size(); ++at) {
            std::string changed = key;
            changed[at] = static_cast<char>(changed[at] ^ 0x01);
            texts.push_back(changed);
        }
    }
    for (const std::string& text : texts)
        EXPECT_EQ(find_row_member(text), linear_search(text)) << "key \"" << text << '"';
    for (std::size_t i = 0; i < row_member_count; ++i) EXPECT_EQ(find_row_member(row_members[i].key), int(i));
}

}  // namespace

}  // namespace tv::feed
