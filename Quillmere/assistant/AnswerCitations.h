#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::AnswerCitations {

// The summary of an assistant answer as the answer view shows it: inline
// Markdown (see InlineMarkdown.h) with its numbered citations turned into
// links to "quillmere-ref://<n>". Pure; any thread.

// Every number cited in the raw text: "[", one or two ASCII digits, "]",
// read as decimal, each number once, in order of first appearance.
std::vector<int> citedNumbers(std::string_view text);

// A stretch of the shown text with one style; `citation` marks the text of
// a citation marker, which links to its source whatever style it sits in.
struct Segment {
  std::string text;
  bool strong = false;
  bool emphasis = false;
  bool code = false;
  std::string link;  // empty: none
  std::optional<int> citation;

  bool operator==(const Segment&) const = default;
};

// The summary's Markdown runs (the text unstyled when it is not readable as
// Markdown, with bad UTF-8 and NUL shown as U+FFFD), with each marker "[n]"
// of a cited number n (written without leading zeros) found in the shown
// text and carved out as a citation. A citation of a number beyond the
// sources is marked all the same; "[05]" cites 5 but is no marker of it.
std::vector<Segment> segments(std::string_view summary);

// Rich text for a read-only text view: every character of the segments
// escaped, white space kept, line breaks as "<br>", styles as <b>, <i>,
// <code> and <a>; citations in `accent` (a "#rrggbb" colour), semibold and
// smaller, raised a little.
std::string richText(const std::vector<Segment>& segments, std::string_view accent);

// segments() and richText() together.
std::string linkCitations(std::string_view summary, std::string_view accent);

}  // namespace quillmere::AnswerCitations
