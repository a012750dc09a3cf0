/*
 * Cuts a line into framed heads and tails, and searches a text for pieces of a secret; both start
 * at four bytes.
 */
#include "tests/support/EchoedSecrets.h"

namespace quillmere::testing {

const std::vector<std::string>& echoFramings() {
  static const std::vector<std::string> framings = {
      "", "\"", "]", ")", "<", ">", ".", ", try again", "****", "\u2026", "...", "\r\n", " ", "Q",
  };
  return framings;
}

std::vector<Echo> cutEchoes(std::string_view line) {
  std::vector<Echo> echoes;
  // A line under four bytes gives no echoes; five bytes give lengths 4 and 5, so 2 x 14 x 2 = 56.
  for (size_t length = 4; length <= line.size(); ++length) {
    for (const auto& framing : echoFramings()) {
      const std::string head(line.substr(0, length));
      const std::string tail(line.substr(line.size() - length));
      echoes.push_back({head + framing, "head of " + std::to_string(length) + " then \"" + framing + "\""});
      echoes.push_back({framing + tail, "\"" + framing + "\" then tail of " + std::to_string(length)});
    }
  }
  return echoes;
}

std::string shownRun(std::string_view text, std::string_view secret) {
  // Written as a sum because size() - 4 would wrap around for a shorter secret, which gives empty
  // here.
  for (size_t at = 0; at + 4 <= secret.size(); ++at) {
    if (text.find(secret.substr(at, 4)) != std::string_view::npos) return std::string(secret.substr(at, 4));
  }
  return {};
}

}  // namespace quillmere::testing
