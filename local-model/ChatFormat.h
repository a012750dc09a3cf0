#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere::ChatFormat {

// The text rules around a local model's chat: the prompts built when the
// llama library cannot format a model's template itself, the empty reasoning
// section that switches thinking models straight to their answer, and the
// cleaning and tidying of the reply shown to the user. Stateless; any thread.

// The prompt for a template the library could not format, chosen by markers
// in the template text (empty when the model has none); absent when no known
// marker is there.
std::optional<std::string> fallbackPrompt(std::string_view templateText, std::string_view system,
                                          std::string_view user);

// Appends an empty, closed reasoning section when the template mentions
// "<think>" and the prompt does not already end with one.
void applyThinkingSwitch(std::string_view templateText, std::string& prompt);

// How many prompt tokens stay when the context holds contextSize tokens and
// maxTokens must remain free for the reply (plus a margin of 8). A longer
// prompt loses tokens from its front.
std::size_t promptTokensKept(std::size_t promptTokens, std::size_t contextSize, std::size_t maxTokens);

// The reply text so far without channel and reasoning sections (an open
// section hides the rest of the text) and without surrounding white space.
std::string cleanReply(std::string text);

// The cleaned reply made fit for plain display: list markers become bullets
// and bold markers go.
std::string tidyReply(std::string_view text);

}  // namespace quillmere::ChatFormat
