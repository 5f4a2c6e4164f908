#include "shell/args.hpp"

// Placeholder until the command-line parser lands: defaults only.
Args read_command_line(int, char**) {
    return Args{default_url, default_max_rows};
}
