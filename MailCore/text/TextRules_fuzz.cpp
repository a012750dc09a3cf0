// Feeds arbitrary bytes to every text rule that reads outside input; none may
// crash, hang or hand back invalid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/Unicode.h"
#include "model/Address.h"
#include "model/JSON.h"
#include "model/OutgoingMessage.h"
#include "text/HTMLText.h"
#include "text/MailRule.h"
#include "text/ScamCheck.h"
#include "text/SignInCode.h"

using namespace quillmere;

namespace {
// An abort ends the process, which is how the fuzzer learns of a bad result and keeps the input
// that caused it; a returned flag would go unnoticed.
void requireValid(std::string_view text) {
  if (!Unicode::isValidUTF8(text)) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // The first 0x01 byte parts the two texts, so "a\x01b" gives "a" and "b". Without one, split is
  // npos: the first text is then the whole input and the second is empty.
  auto split = input.find('\x01');
  std::string_view first = input.substr(0, split);
  std::string_view second = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

  requireValid(HTMLText::plainText(input));
  // The limit follows the input's size and stays within 1 to 300: size 299 gives 300, size 300
  // gives 1 again. Zero is not tried.
  auto preview = HTMLText::snippet(input, 1 + static_cast<std::ptrdiff_t>(size % 300));
  requireValid(preview);
  if (Unicode::characterCount(preview) > 1 + size % 300) std::abort();
  requireValid(HTMLText::escape(input));
  if (auto code = SignInCode::find(first, second)) requireValid(*code);
  if (auto warning = ScamCheck::warning(first, second)) requireValid(*warning);
  for (const auto& address : Address::parseList(input)) {
    requireValid(address.name);
    requireValid(address.email);
  }
  // A DecodingError is the expected answer to malformed JSON. Another exception type is not caught
  // here and ends the run as a crash.
  try {
    (void)decodeJSON<OutgoingMessage>(input);
  } catch (const DecodingError&) {
  }
  try {
    (void)decodeJSON<MailRule>(input);
  } catch (const DecodingError&) {
  }
  return 0;
}
