#pragma once

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <memory>
#include <string_view>

#include "base/ICUText.h"

namespace quillmere::Regex {

// Fixed ICU patterns of the text rules. Each rule keeps its patterns in
// function-local statics, so a pattern is compiled once per process (the
// static's guard makes the first use safe from several threads) and is then
// shared read-only; every call makes its own matcher.

// Compiles a pattern written in UTF-8. Null when it does not compile: for a
// fixed pattern that is a programming error, which the rules' tests catch,
// and the rule then skips the step instead of stopping the process.
std::unique_ptr<const icu::RegexPattern> compile(std::string_view pattern, uint32_t flags = 0);

// The text with every match, left to right without overlap, replaced by a
// fixed text (no group references). The text is returned unchanged when the
// pattern is null or matching fails.
icu::UnicodeString replacingAll(const icu::RegexPattern* pattern, const icu::UnicodeString& text,
                                const icu::UnicodeString& replacement);

}  // namespace quillmere::Regex
