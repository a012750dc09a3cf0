#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace quillmere {

// The secrets one connection or one request sends (a password, a token, and
// the forms they cross the wire in), and how they are kept out of the texts
// a person reads of it. A server may echo what it was sent only in what
// answers the sign-in, so only there are pieces of a secret looked for;
// anywhere else a password that shares four characters with everyday words
// ("password123", "Mailbox2024") must leave those words alone. Log lines are
// redacted apart, by Log.
// A value; one thread at a time.
class Redaction {
 public:
  // Adds one form of a secret. Forms shorter than four bytes are ignored:
  // they would redact ordinary words.
  void add(std::string_view form);
  bool empty() const { return forms_.empty(); }

  // A server's answer to the sign-in, which may echo what it was sent cut
  // anywhere, with text of its own at the cut, in another letter case, or a
  // password beyond ASCII JSON-escaped ("\u00e9") or percent-encoded
  // ("%C3%A9"): every stretch made of runs of four bytes of any form, in any
  // ASCII case, becomes one "<redacted>".
  std::string echoRedacted(const std::string& text) const;

  // Any other text a person reads: each whole form, and each whole
  // JSON-escaped and percent-encoded one, becomes "<redacted>".
  std::string wholeRedacted(std::string text) const;

 private:
  std::vector<std::string> forms_;       // as added and encoded, longest first
  std::unordered_set<uint32_t> runs_;    // of every form, in ASCII lower case
};

}  // namespace quillmere
