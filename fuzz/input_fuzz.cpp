// The input decoder, fed any bytes in pieces of any size, reads nothing past
// its input, always makes progress once no more bytes may follow, and never
// claims more bytes than it was given. The input stream, fed the same pieces,
// leaves nothing unresolved once settled and never makes a control character
// a typed key.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "tui/input/input_decoder.hpp"
#include "tui/input/input_stream.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte chooses how the rest arrives: in chunks of this many bytes.
    const std::size_t chunk = data[0] % 8 + 1;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string pending;
    std::size_t offset = 0;
    while (offset < input.size() || !pending.empty()) {
        const bool arriving = offset < input.size();
        if (arriving) {
            pending.append(input.substr(offset, chunk));
            offset += chunk;
        }
        for (;;) {
            // A heap copy of exactly the pending bytes lets AddressSanitizer see any over-read.
            const auto copy = std::make_unique<char[]>(pending.size());
            std::memcpy(copy.get(), pending.data(), pending.size());
            const std::string_view exact(copy.get(), pending.size());
            const tv::tui::DecodeStep step = tv::tui::decode_input(exact, arriving);
            if (step.consumed > exact.size()) __builtin_trap();
            if (step.consumed == 0) {
                if (step.event) __builtin_trap();                   // an event is made of bytes
                if (!arriving && !exact.empty()) __builtin_trap();  // must resolve at the end
                break;
            }
            pending.erase(0, step.consumed);
            if (pending.empty()) break;
        }
    }

    tv::tui::InputStream stream;
    for (std::size_t at = 0; at < input.size(); at += chunk) stream.push(input.substr(at, chunk));
    stream.settle();
    if (stream.unsettled()) __builtin_trap();
    while (stream.has_event()) {
        const tv::tui::Event event = stream.take();
        if (const auto* key = std::get_if<tv::base::KeyEvent>(&event)) {
            const char32_t c = key->ch;
            if (key->code == tv::base::KeyCode::Char && (c < 0x20 || (c >= 0x7f && c < 0xa0))) __builtin_trap();
        }
    }
    return 0;
}
