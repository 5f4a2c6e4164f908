#include "command_line/command_line.hpp"

#include <charconv>
#include <cstdio>

namespace tv::feed_tool {

int usage_error(std::string_view verb, std::string_view message) {
    const std::string name = verb.empty() ? "tickvane-feed" : "tickvane-feed " + std::string(verb);
    std::fprintf(stderr, "%s: %.*s\nRun '%s --help' for usage.\n", name.c_str(), static_cast<int>(message.size()),
                 message.data(), name.c_str());
    return 2;
}

std::optional<std::string> option_value(int argc, char** argv, int& i, std::string_view name, bool& missing) {
    const std::string_view arg = argv[i];
    missing = false;
    if (arg == name) {
        if (i + 1 >= argc) {
            missing = true;
            return std::nullopt;
        }
        return std::string(argv[++i]);
    }
    if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
        const std::string value(arg.substr(name.size() + 1));
        missing = value.empty();
        if (missing) return std::nullopt;
        return value;
    }
    return std::nullopt;
}

std::optional<long> whole_seconds(std::string_view text, long low, long high) {
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return value;
}

}  // namespace tv::feed_tool
