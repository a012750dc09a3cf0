#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text/Linkify.h"

namespace quillmere::PlainTextBlocks {

// A plain-text body cut into pieces that are laid out one at a time, so a
// long body costs only the pieces on screen. Pure; any thread.

struct Block {
  std::string text;                  // line breaks as "\n"
  std::vector<Linkify::Link> links;  // byte offsets into `text`
  bool endsLine = false;             // a line break follows; else the text goes on in the next block
  bool operator==(const Block&) const = default;
};

// A block ends at a line break before it passes this many bytes.
constexpr size_t kBlockBytes = 2048;

// The text, "\r\n" and a lone "\r" read as "\n", cut into blocks of at most
// `blockBytes` bytes: at the last line break that fits, else (one long
// line) after the last space or tab, else at the start of a character. A
// cut never splits a link: the link starts the next block, or, when it
// starts this one, this block ends with it and is longer by the rest of
// the link. Links are those of the whole text, none past Linkify's limit
// (counted on the text as given). The blocks, each followed by "\n" when
// it ends a line, give back the text; the last never ends one.
std::vector<Block> split(std::string_view text, size_t blockBytes = kBlockBytes);

}  // namespace quillmere::PlainTextBlocks
