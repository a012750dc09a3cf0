#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::Linkify {

// The links a reader makes live in a plain-text body: web addresses with
// "http://" or "https://", addresses beginning "www." (opened over http),
// "mailto:" addresses and bare e-mail addresses (opened as mailto). No
// other scheme is ever linked. Trailing sentence punctuation and closing
// brackets without an opening one inside the link stay outside it.
// Pure; any thread.

struct Link {
  size_t begin = 0;  // byte offsets into the UTF-8 text
  size_t end = 0;
  std::string url;   // what opening the link hands on: "http://", "https://" or "mailto:" ...
  bool operator==(const Link&) const = default;
};

// Texts longer than this (in UTF-16 code units) get no links at all.
constexpr size_t kMaxUTF16Units = 199'999;

// Every link of the text, in order and without overlap; none when the text
// is longer than kMaxUTF16Units. Linear in the text.
std::vector<Link> find(std::string_view text);

// The length of UTF-8 text in UTF-16 code units (a bad byte counts one).
size_t utf16Length(std::string_view text);

}  // namespace quillmere::Linkify
