/*
 * Checks TopList<Item, 3>, fed one item at a time through offer with a key function, against a
 * table of offer sequences. After each sequence, items() must hold the three largest keys, largest
 * first. Equal keys stay in the order they were offered, and a later equal key never displaces an
 * earlier one.
 */
#include "view/summary_top.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tv::view {

namespace {

struct Item {
    std::string name;
    int key = 0;
};

struct TopCase {
    const char* name;
    std::vector<Item> offered;
    std::vector<std::string> kept;
};

TEST(SummaryTopTest, KeepsTheThreeLargestWithTiesInOfferOrder) {
    const std::vector<TopCase> cases = {
        {"nothing offered", {}, {}},
        {"fewer than three", {{"a", 1}, {"b", 2}}, {"b", "a"}},
        {"rising keys", {{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 5}}, {"e", "d", "c"}},
        {"falling keys", {{"a", 5}, {"b", 4}, {"c", 3}, {"d", 2}, {"e", 1}}, {"a", "b", "c"}},
        {"all equal", {{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}}, {"a", "b", "c"}},
        {"a later tie stays behind", {{"a", 1}, {"b", 3}, {"c", 3}, {"d", 2}, {"e", 3}, {"f", 5}}, {"f", "b", "c"}},
        {"a new largest pushes the last out", {{"a", 3}, {"b", 2}, {"c", 1}, {"d", 9}}, {"d", "a", "b"}},
        {"one into the middle", {{"a", 9}, {"b", 1}, {"c", 5}, {"d", 7}}, {"a", "d", "c"}},
        {"negative keys", {{"a", -5}, {"b", -1}, {"c", -3}, {"d", -2}}, {"b", "d", "c"}},
    };
    for (const TopCase& c : cases) {
        SCOPED_TRACE(c.name);
        TopList<Item, 3> top;
        // Trace for "a later tie stays behind": after a, b and c the list is b, c, a. Then d (2)
        // replaces a. Then e (3) ties c, goes behind it and pushes d out. Finally f (5) goes first
        // and pushes e out, leaving f, b, c.
        for (const Item& item : c.offered) top.offer(item, [](const Item& i) { return i.key; });
        std::vector<std::string> kept;
        for (const Item& item : top.items()) kept.push_back(item.name);
        EXPECT_EQ(kept, c.kept);
    }
}

}  // namespace

}  // namespace tv::view
