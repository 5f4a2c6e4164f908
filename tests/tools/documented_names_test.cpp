// The README and the manual pages list exactly the options and keys the
// programs have: each list in a document is compared with the table the
// program itself reads, so a key or option added, renamed or dropped on
// either side fails here until the other side follows.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/command_line_options.hpp"
#include "client/verb_options.hpp"
#include "model/key_bindings.hpp"
#include "server/serve_options.hpp"

namespace tv::feed_tool {

namespace {

using Names = std::set<std::string>;

std::string source_file(std::string_view path) {
    std::ifstream in(std::string(TICKVANE_SOURCE_DIR) + "/" + std::string(path));
    EXPECT_TRUE(in) << "cannot read " << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// "1" and "8" with a range mark between them stand for every digit between.
void add_range(Names& names, const std::string& first, const std::string& last) {
    if (first.size() != 1 || last.size() != 1 || first[0] > last[0]) {
        ADD_FAILURE() << "a range of keys from " << first << " to " << last;
        return;
    }
    for (char c = first[0]; c <= last[0]; ++c) names.insert(std::string(1, c));
}

// The lines of a section: from its heading line up to the next heading of the
// same or a higher level (`stops` lists the prefixes that end it).
std::vector<std::string> section(const std::string& text, std::string_view heading,
                                 std::vector<std::string_view> stops) {
    std::vector<std::string> found;
    bool inside = false;
    for (const std::string& line : lines_of(text)) {
        if (inside) {
            for (std::string_view stop : stops) {
                if (line.starts_with(stop)) return found;
            }
            found.push_back(line);
        } else {
            inside = line == heading;
        }
    }
    EXPECT_TRUE(inside) << "no section " << heading;
    return found;
}

// The names a manual section lists: the bold words of each tagged paragraph's
// tag line (".TP" then ".BR q \", \" Ctrl+C"). Quoted words are separators or
// value names; a quoted "..." marks a range.
Names man_names(const std::vector<std::string>& lines) {
    Names names;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] != ".TP") continue;
        std::istringstream words(lines[i + 1]);
        std::string word;
        words >> word;  // the font macro
        bool range = false;
        std::string last;
        while (words >> std::ws && !words.eof()) {
            if (words.peek() == '"') {
                words.get();
                std::getline(words, word, '"');
                if (word.find("...") != std::string::npos) range = true;
                continue;
            }
            words >> word;
            std::string name;
            for (std::size_t k = 0; k < word.size(); ++k) {
                if (word[k] == '\\' && k + 1 < word.size()) {
                    ++k;
                    name += word[k] == 'e' ? '\\' : word[k];  // \- is a hyphen, \e a backslash
                } else {
                    name += word[k];
                }
            }
            if (range) {
                add_range(names, last, name);
                range = false;
            }
            names.insert(name);
            last = name;
        }
    }
    return names;
}

// The names a README table lists: the code spans of each row's first cell,
// the first word of each ("--url URL" names --url); "`1` … `8`" is a range.
Names readme_names(const std::vector<std::string>& lines) {
    Names names;
    for (const std::string& line : lines) {
        if (!line.starts_with("| `")) continue;
        const std::string cell = line.substr(1, line.find(" |", 1) - 1);
        std::string last;
        bool range = false;
        for (std::size_t at = cell.find('`'); at != std::string::npos;) {
            const std::size_t end = cell.find('`', at + 1);
            const std::string span = cell.substr(at + 1, end - at - 1);
            const std::string name = span.substr(0, span.find(' '));
            if (range) add_range(names, last, name);
            names.insert(name);
            last = name;
            at = cell.find('`', end + 1);
            range = at != std::string::npos && cell.substr(end + 1, at - end - 1).find("…") != std::string::npos;
        }
    }
    return names;
}

// An option's default as each document gives it, by the option's long name.
using Defaults = std::map<std::string, std::string>;

std::string without(std::string text, std::string_view mark) {
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark)) text.erase(at, mark.size());
    return text;
}

// A README options table: the first cell's first name, the second cell.
Defaults readme_defaults(const std::vector<std::string>& lines) {
    Defaults defaults;
    for (const std::string& line : lines) {
        if (!line.starts_with("| `")) continue;
        const std::size_t second = line.find(" | ", 1);
        const std::size_t third = line.find(" |", second + 3);
        const std::string name = line.substr(3, line.find_first_of(" `", 3) - 3);
        defaults[name] = without(line.substr(second + 3, third - second - 3), "`");
    }
    return defaults;
}

// A manual's options: the "Default: " sentence of each tagged paragraph.
Defaults man_defaults(const std::vector<std::string>& lines) {
    Defaults defaults;
    std::string name;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == ".TP" && i + 1 < lines.size()) {
            const std::string tag = without(lines[i + 1], "\\");
            const std::size_t dashes = tag.find("--");
            name = dashes == std::string::npos ? "" : tag.substr(dashes, tag.find(' ', dashes) - dashes);
        }
        const std::size_t at = lines[i].find("Default: ");
        if (at == std::string::npos || name.empty()) continue;
        std::string value = without(without(lines[i].substr(at + 9), "\\fB"), "\\fR");
        if (value.ends_with('.')) value.pop_back();
        defaults[name] = value;
    }
    return defaults;
}

Names client_options() {
    Names names;
    for (const cli::OptionSpec& option : cli::command_options) {
        names.insert(std::string(option.name));
        if (!option.short_name.empty()) names.insert(std::string(option.short_name));
    }
    return names;
}

Names client_keys() {
    Names names;
    for (const model::KeyBinding& binding : model::KEY_BINDINGS) {
        for (const model::KeyPress& press : binding.presses) names.insert(std::string(press.name));
    }
    return names;
}

std::string listed(const Names& names) {
    std::string text;
    for (const std::string& name : names) text += " " + name;
    return text;
}

void expect_same(const Names& documented, const Names& program, std::string_view where) {
    Names missing, unknown;
    for (const std::string& name : program) {
        if (!documented.contains(name)) missing.insert(name);
    }
    for (const std::string& name : documented) {
        if (!program.contains(name)) unknown.insert(name);
    }
    EXPECT_TRUE(missing.empty()) << where << " leaves out" << listed(missing);
    EXPECT_TRUE(unknown.empty()) << where << " names what the program lacks:" << listed(unknown);
}

// The tool's commands that have options of their own, each with its table;
// "--help" is left out of the tables, as every command has it.
struct VerbOptions {
    std::string_view verb;
    std::span<const OptionSpec> (*table)();
};
const VerbOptions tool_verbs[] = {
    {"serve", serve_options_table},   {"probe", probe_options_table},     {"check", check_options_table},
    {"record", record_options_table}, {"receive", receive_options_table},
};

// The words of the tagged paragraph of `option` in a manual section, without
// fonts, macros or line breaks: "Seconds between full snapshots; 0 sends ...".
std::string man_paragraph(const std::vector<std::string>& lines, std::string_view option) {
    std::string text;
    bool inside = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line == ".TP" || line.starts_with(".PP") || line.starts_with(".SS") || line.starts_with(".SH")) {
            if (inside) break;
            if (line == ".TP" && i + 1 < lines.size()) {
                const std::string tag = without(lines[i + 1], "\\");
                inside = tag.find(std::string(option) + " ") != std::string::npos || tag.ends_with(option);
                ++i;
            }
            continue;
        }
        if (!inside) continue;
        std::string words = line.starts_with(".") ? line.substr(std::min(line.find(' '), line.size())) : line;
        for (const char* font : {"\\fB", "\\fR", "\\fI", "\\fP", "\""}) words = without(words, font);
        text += " " + without(words, "\\");
    }
    std::string plain;
    for (const char c : text) {
        if (c == ' ' && (plain.empty() || plain.back() == ' ')) continue;
        plain += c;
    }
    return plain;
}

// Each clause of a help text that gives a number a meaning: "0 sends one only
// to each client as it connects".
std::vector<std::string> number_rules(std::string_view help) {
    std::string text(help);
    for (char& c : text) c = c == '\n' ? ' ' : c;
    std::vector<std::string> rules;
    static const std::regex clause(R"(\b[0-9]+( [a-z]+)+)");
    for (auto at = std::sregex_iterator(text.begin(), text.end(), clause); at != std::sregex_iterator(); ++at) {
        rules.push_back(at->str());
    }
    return rules;
}

// The range of values the program takes for `option`, as its complaint about
// -1 states it ("from 1 to 86400"); empty when the complaint states none.
std::string program_range(std::string_view verb, std::span<const OptionSpec> table, std::string_view option) {
    std::vector<std::string> words{std::string(verb), std::string(option), "-1"};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    std::string complaint;
    if (verb == "serve") {
        auto parsed = parse_serve_options(static_cast<int>(argv.size()), argv.data());
        if (!parsed) complaint = parsed.error().message;
    } else {
        auto parsed = parse_args(table, static_cast<int>(argv.size()), argv.data());
        if (auto* args = std::get_if<ParsedArgs>(&parsed)) {
            auto limits = session_limits(*args);
            if (auto* error = std::get_if<std::string>(&limits)) complaint = *error;
        }
    }
    const std::size_t from = complaint.find("from ");
    return from == std::string::npos ? "" : complaint.substr(from);
}

}  // namespace

TEST(DocumentedNames, ClientOptionsAndKeysInReadmeAndManual) {
    const std::string readme = source_file("README.md");
    const std::string manual = source_file("docs/man/tickvane.1.in");
    expect_same(readme_names(section(readme, "### Options", {"#"})), client_options(), "README.md, Options");
    expect_same(readme_names(section(readme, "### Keys", {"#"})), client_keys(), "README.md, Keys");
    expect_same(man_names(section(manual, ".SH OPTIONS", {".SH"})), client_options(), "tickvane(1), OPTIONS");
    expect_same(man_names(section(manual, ".SH KEYS", {".SH"})), client_keys(), "tickvane(1), KEYS");
}

TEST(DocumentedNames, ClientDefaultsInReadmeAndManual) {
    const Defaults readme = readme_defaults(section(source_file("README.md"), "### Options", {"#"}));
    const Defaults manual = man_defaults(section(source_file("docs/man/tickvane.1.in"), ".SH OPTIONS", {".SH"}));
    for (const cli::OptionSpec& option : cli::command_options) {
        if (!cli::takes_value(option)) continue;
        const std::string name(option.name);
        EXPECT_EQ(readme.contains(name) ? readme.at(name) : "(none)", option.default_value) << "README.md, " << name;
        EXPECT_EQ(manual.contains(name) ? manual.at(name) : "(none)", option.default_value) << "tickvane(1), " << name;
    }
}

TEST(DocumentedNames, ToolOptionsInManual) {
    const std::string manual = source_file("docs/man/tickvane-feed.1.in");
    for (const VerbOptions& verb : tool_verbs) {
        Names program;
        for (const OptionSpec& option : verb.table()) {
            program.insert(std::string(option.name));
            if (!option.short_name.empty()) program.insert(std::string(option.short_name));
        }
        Names documented = man_names(section(manual, ".SS " + std::string(verb.verb), {".SS", ".SH"}));
        documented.erase("--help");
        documented.erase("-h");
        expect_same(documented, program, "tickvane-feed(1), " + std::string(verb.verb));
    }
}

// Where the help states a rule for an option's value, the manual states it
// too, and the manual gives the range of values the program takes.
TEST(DocumentedNames, ToolOptionRulesInHelpManualAndProgram) {
    const std::string manual = source_file("docs/man/tickvane-feed.1.in");
    for (const VerbOptions& verb : tool_verbs) {
        const auto lines = section(manual, ".SS " + std::string(verb.verb), {".SS", ".SH"});
        for (const OptionSpec& option : verb.table()) {
            SCOPED_TRACE(std::string(verb.verb) + " " + std::string(option.name));
            const std::string paragraph = man_paragraph(lines, option.name);
            ASSERT_FALSE(paragraph.empty());
            for (const std::string& rule : number_rules(option.help)) {
                EXPECT_NE(paragraph.find(rule), std::string::npos)
                    << "the help says \"" << rule << "\"; the manual:" << paragraph;
            }
            if (option.value.empty()) continue;
            const std::string range = program_range(verb.verb, verb.table(), option.name);
            if (!range.empty()) {
                EXPECT_NE(paragraph.find(range), std::string::npos)
                    << "the program takes values " << range << "; the manual:" << paragraph;
            }
        }
    }
}

}  // namespace tv::feed_tool
