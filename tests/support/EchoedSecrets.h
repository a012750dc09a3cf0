#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillmere::testing {

// What a hostile or broken server may show of a line it was sent: the line
// cut anywhere, its head or its tail, with text of its own where it cut.

// One echo of a line, and how it was made (for a test's trace).
struct Echo {
  std::string text;
  std::string made;
};

// The texts a server puts where it cut an echoed line: nothing, a quote, a
// bracket, "<", a full stop, ", try again", "****", an ellipsis, a line end,
// a space, a letter.
const std::vector<std::string>& echoFramings();

// Every head of `line` of four or more bytes followed by every framing, and
// every tail of four or more bytes after every framing.
std::vector<Echo> cutEchoes(std::string_view line);

// The first run of four bytes of `secret` that `text` holds, or empty.
std::string shownRun(std::string_view text, std::string_view secret);

}  // namespace quillmere::testing
