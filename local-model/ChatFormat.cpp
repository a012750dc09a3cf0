/*
 * Prepares prompts for chat models and cleans their replies by plain substring search, keeping no
 * state between calls. For a prompt, the fallback writes the turns up to the opened model turn,
 * the thinking switch may append to that text, and the token limit is worked out from counts
 * alone. For a reply, sections are removed and the ends trimmed first, and the tidying then works
 * line by line on the result. The functions do not call one another, so the caller has to keep
 * this order.
 */
#include "local-model/ChatFormat.h"

#include <algorithm>
#include <array>

namespace quillmere::ChatFormat {
namespace {

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Removes every section from opener to the closer after it, or to the end of
// the text when it is still open.
void removeSections(std::string& text, std::string_view opener, std::string_view closer) {
  // Each round searches from the beginning again, so an opener formed by joining the text around a
  // removed section is also found. The loop ends because every round removes at least the opener.
  for (std::size_t start; (start = text.find(opener)) != std::string::npos;) {
    const std::size_t close = text.find(closer, start + opener.size());
    // For "A <think>x</think>B" the opener is at 2 and the closer at 10, so 10 + 8 - 2 = 16
    // characters go and "A B" stays.
    text.erase(start, close == std::string::npos ? std::string::npos : close + closer.size() - start);
  }
}

// Compares characters directly because std::isspace is undefined for negative char values, which
// UTF-8 bytes can be.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::optional<std::string> fallbackPrompt(std::string_view templateText, std::string_view system,
                                          std::string_view user) {
  std::string prompt;
  // The order of these tests decides for a template that holds several markers: the first match
  // wins.
  if (contains(templateText, "<|turn>")) {
    prompt.append("<|turn>system\n").append(system).append("<turn|>\n<|turn>user\n");
    prompt.append(user).append("<turn|>\n<|turn>model\n");
  } else if (contains(templateText, "<start_of_turn>")) {
    // These templates have no system role: the instructions open the user turn.
    prompt.append("<start_of_turn>user\n").append(system).append("\n\n").append(user);
    prompt.append("<end_of_turn>\n<start_of_turn>model\n");
  } else if (contains(templateText, "<|im_start|>") || templateText.empty()) {
    prompt.append("<|im_start|>system\n").append(system).append("<|im_end|>\n<|im_start|>user\n");
    prompt.append(user).append("<|im_end|>\n<|im_start|>assistant\n");
  } else {
    return std::nullopt;
  }
  return prompt;
}

void applyThinkingSwitch(std::string_view templateText, std::string& prompt) {
  constexpr std::string_view closed = "</think>\n\n";
  // Only an exact ending counts. A prompt that closes its section with a single newline still gets
  // another one.
  if (contains(templateText, "<think>") && !std::string_view(prompt).ends_with(closed)) {
    prompt += "<think>\n\n</think>\n\n";
  }
}

std::size_t promptTokensKept(std::size_t promptTokens, std::size_t contextSize, std::size_t maxTokens) {
  const std::size_t reserved = maxTokens + 8;
  // The comparison keeps the unsigned subtraction from wrapping to a huge number when the reserve
  // exceeds the context.
  const std::size_t keep = contextSize > reserved ? contextSize - reserved : 0;
  return std::min(promptTokens, keep);
}

std::string cleanReply(std::string text) {
  removeSections(text, "<|channel>", "<channel|>");
  removeSections(text, "<think>", "</think>");
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && isSpace(text[begin])) ++begin;
  while (end > begin && isSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::string tidyReply(std::string_view text) {
  // Longer markers come first: if "* " were tried before "*   ", two spaces would remain after the
  // bullet.
  static constexpr std::array<std::string_view, 4> markers = {"*   ", "* ", "-   ", "- "};
  std::string tidied;
  tidied.reserve(text.size());
  for (std::size_t start = 0;;) {
    const std::size_t lineEnd = text.find('\n', start);
    std::string_view line = text.substr(start, lineEnd == std::string_view::npos ? text.npos : lineEnd - start);
    std::string out;
    for (std::string_view marker : markers) {
      if (line.starts_with(marker)) {
        out = "\u2022 ";
        line.remove_prefix(marker.size());
        break;
      }
    }
    out.append(line);
    // Runs after the marker check, so a line starting with "**" is not taken for a list item.
    // Unpaired markers go as well, and "***" leaves one asterisk.
    for (std::size_t bold; (bold = out.find("**")) != std::string::npos;) out.erase(bold, 2);
    tidied += out;
    // Leaving before the newline is added keeps the line ends as they were: none is added after
    // the last line, and a trailing one survives.
    if (lineEnd == std::string_view::npos) break;
    tidied += '\n';
    start = lineEnd + 1;
  }
  return tidied;
}

}  // namespace quillmere::ChatFormat
