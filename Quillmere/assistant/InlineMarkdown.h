#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::InlineMarkdown {

// The inline part of Markdown as the assistant's answers use it: emphasis
// ("*a*", "_a_"), strong ("**a**", "__a__"), code spans ("`a`"), links
// ("[a](url)", "[a](url \"title\")") and backslash escapes, with the
// delimiter rules of CommonMark. Everything else is text exactly as written:
// white space and line breaks are kept, block syntax ("# ", "- ", "1. ")
// stays literal, raw HTML and autolinks are text, and an image
// ("![alt](src)") is shown as its own source text. Nothing is ever loaded.
//
// A link keeps its target only for the schemes http, https, mailto and
// quillmere-ref; any other target (or none) leaves its text unlinked.

// A stretch of text with one set of styles. Text is valid UTF-8.
struct Run {
  std::string text;
  bool strong = false;
  bool emphasis = false;
  bool code = false;
  std::string link;  // the target; empty: not a link

  bool operator==(const Run&) const = default;
};

// The runs of text, adjacent runs of equal style merged, empty runs left
// out; absent when the text cannot be read as Markdown (it is not valid
// UTF-8, or holds a NUL). Pure; any thread. Linear in the text apart from
// link targets and titles, each read at most kMaximumTarget bytes far.
std::optional<std::vector<Run>> parse(std::string_view text);

inline constexpr size_t kMaximumTarget = 2048;

// Whether a link target may be followed from an answer.
bool isAllowedTarget(std::string_view target);

}  // namespace quillmere::InlineMarkdown
