/*
 * Splits plain text into blocks of limited size and gives each block the links that lie in it.
 * Line breaks are unified first, and links are found in that unified text, so their offsets fit it
 * and not the original. Each round prefers to cut at a line break, then after a blank, then
 * between characters, and moves the cut if it would split a link.
 */
#include "models/reader/PlainTextBlocks.h"

#include <algorithm>

namespace quillmere::PlainTextBlocks {

namespace {

std::string withNewlines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
    } else {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
  }
  return out;
}

bool continuesCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

std::vector<Block> split(std::string_view original, size_t blockBytes) {
  blockBytes = std::max<size_t>(blockBytes, 4);  // room for any one character
  const std::string text = withNewlines(original);
  std::vector<Linkify::Link> links;
  if (Linkify::utf16Length(original) <= Linkify::kMaxUTF16Units) links = Linkify::find(text);

  std::vector<Block> blocks;
  size_t start = 0;
  size_t nextLink = 0;
  for (;;) {
    size_t cut = text.size();
    size_t next = cut;
    bool endsLine = false;
    if (text.size() - start > blockBytes) {
      const size_t limit = start + blockBytes;
      // The search includes limit itself, so a line of exactly blockBytes bytes still fits.
      size_t newline = text.rfind('\n', limit);
      if (newline != std::string::npos && newline >= start) {
        // Blank lines go to the next block: a trailing empty line draws no space.
        while (newline > start && text[newline - 1] == '\n') --newline;
        cut = newline;
        next = newline + 1;
        endsLine = true;
      } else {
        const size_t blank = text.find_last_of(" \t", limit - 1);
        if (blank != std::string::npos && blank >= start) {
          cut = blank + 1;
        } else {
          cut = limit;
          while (cut > start && continuesCharacter(text[cut])) --cut;
          // A cut at start would make no progress and loop forever.
          if (cut == start) cut = limit;  // not UTF-8: any byte will do
        }
        next = cut;
      }
      // Links hold no line breaks, so only a cut inside a line can split one.
      for (size_t i = nextLink; i < links.size() && links[i].begin < cut; ++i) {
        if (links[i].end > cut) {
          // A link that opens the block is kept whole, even beyond blockBytes.
          cut = next = links[i].begin > start ? links[i].begin : links[i].end;
          endsLine = false;
          break;
        }
      }
    }
    Block block{text.substr(start, cut - start), {}, endsLine};
    for (; nextLink < links.size() && links[nextLink].end <= cut; ++nextLink) {
      Linkify::Link link = links[nextLink];
      link.begin -= start;
      link.end -= start;
      block.links.push_back(std::move(link));
    }
    blocks.push_back(std::move(block));
    // Tests cut, not next: a final newline used as a cut still yields an empty last block.
    if (cut == text.size()) break;
    start = next;
  }
  return blocks;
}

}  // namespace quillmere::PlainTextBlocks
