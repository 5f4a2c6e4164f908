#pragma once

#include <string>
#include <string_view>

namespace tv::model {

// The language-independent full upper-case mapping of UTF-8 text: one character
// may become several ("ß" becomes "SS"). Invalid UTF-8 passes through unchanged.
std::string upper_case(std::string_view text);

// The same mapping into `out`, replacing its contents, so that a caller that
// upper-cases many texts can reuse one buffer.
void upper_case_into(std::string_view text, std::string& out);

}  // namespace tv::model
