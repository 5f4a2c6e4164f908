/*
 * Skips all given bytes at once, and never yields an event or waits.
 */
#include "tui/input_decoder.hpp"

DecodeStep decode_input(std::string_view bytes, bool more_may_follow) {
    (void)more_may_follow;
    return DecodeStep{std::nullopt, bytes.size()};
}
