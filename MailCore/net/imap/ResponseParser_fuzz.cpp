// libFuzzer target for the IMAP response framer and parser the connection
// reads through (ImapConnection::read), and what reads their output: the
// summaries, and a FETCH answer that keeps, merges and groups them.
// scripts/fuzz.sh builds it with clang and runs it on ResponseParser_corpus/
// (server transcripts recorded from Dovecot plus hand-made edge cases).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "net/imap/Decoders.h"
#include "net/imap/FetchAnswer.h"
#include "net/imap/ImapError.h"
#include "net/imap/MailDate.h"
#include "net/imap/MessageSummary.h"
#include "net/imap/MimeWords.h"
#include "net/imap/ResponseParser.h"
#include "net/imap/UIDSet.h"

using namespace quillmere::imap;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  ParserLimits limits;
  limits.bufferLimit = 1 << 16;
  limits.literalSizeLimit = 1 << 16;
  limits.responseSizeLimit = 1 << 17;
  ResponseParser parser(limits);
  // Feed in two uneven pieces so framing across reads is exercised too.
  size_t split = size ? data[0] % (size + 1) : 0;
  // The first bytes also choose the FETCH the answer is read for.
  const uint8_t choice = size > 1 ? data[1] : 0;
  FetchAnswer::Set set{(choice & 1) != 0, uint32_t(choice >> 4), (choice & 2) ? UINT32_MAX : uint32_t(choice >> 2)};
  size_t summaries = 0;
  FetchAnswer answer(set, (choice & 4) ? FetchItems::headers() : FetchItems::flagsOnly(), choice % 7, 1 + choice % 3,
                     [&](std::vector<MessageSummary> group) { summaries += group.size(); });
  try {
    parser.append(input.substr(0, split));
    for (int round = 0; round < 2; ++round) {
      while (auto response = parser.next()) {
        if (auto* fetch = std::get_if<FetchData>(&response->data)) {
          (void)answer.add(*fetch);
          auto summary = MessageSummary::from(std::move(*fetch));
          (void)summary.date();
          (void)summary.references();
          (void)summary.messageID();
        }
        if (response->kind == Response::Kind::tagged && response->status.code) {
          (void)UIDSet::expand(response->status.code->argument, 1000);
        }
      }
      if (round == 0) parser.append(input.substr(split));
    }
  } catch (const ImapError&) {
  }
  answer.finish();
  (void)decodeHeaderText(input);
  (void)decodeBase64(input);
  (void)decodeQuotedPrintable(input);
  (void)parseMessageDate(input);
  (void)parseInternalDate(input);
  (void)MessageID::parseList(input);
  return 0;
}
