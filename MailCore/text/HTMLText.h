#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillmere::HTMLText {

// Stateless operations over message text. Pure: they never fail or throw and
// may be called from any thread. Input that is not valid UTF-8 is read with
// each bad sequence as U+FFFD.

// Readable plain text of an HTML document or fragment: style, script, head
// and title blocks and comments removed, line breaks for <br> and the ends of
// block elements, every other tag removed, then character references
// decoded, horizontal space and blank lines collapsed and the ends trimmed.
// Line breaks of the source survive (no reflowing). Linear in the input.
std::string plainText(std::string_view html);

// A one-line preview of at most length characters (grapheme clusters): runs
// of white space become one space, the ends are trimmed, nothing marks a cut.
// Reads the text only as far as the preview needs.
std::string snippet(std::string_view text, std::ptrdiff_t length);

// The text with "&", "<", ">" and the double quote replaced by entities (the
// apostrophe is left alone), safe to insert into HTML.
std::string escape(std::string_view text);

}  // namespace quillmere::HTMLText
