#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

// How a secret is found in a text by its runs, for the log's redaction and
// for a connection's (Redaction). A server that echoes a command may cut it
// anywhere and put anything after the cut (a quote, a full stop, ", try
// again") or show only its tail, and every such piece of four or more bytes
// is a run of these. A shorter run could be any word. Pure; any thread.
namespace quillmere::SecretRuns {

constexpr size_t kLength = 4;

// The run of kLength bytes at text[at], which must be within the text.
inline uint32_t at(std::string_view text, size_t at) {
  uint32_t run;
  std::memcpy(&run, text.data() + at, sizeof run);
  return run;
}

// `text` with every stretch made of runs for which `isSecret` holds replaced
// by one "<redacted>". The runs are read from `matched`, which is as long as
// `text` (the text itself, or it in one letter case). A stretch is widened
// to whole characters, so what is left stays UTF-8.
std::string redacted(const std::string& text, std::string_view matched, const std::function<bool(uint32_t)>& isSecret);

}  // namespace quillmere::SecretRuns
