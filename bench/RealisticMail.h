/*
 * Builds test mail from a message number alone: the constructor picks charset, encoding and shape
 * from remainders of n, then draws the wording from a Words generator seeded with n. raw() only
 * joins the finished fields into MIME, so repeated calls give the same bytes. seededInboxServer
 * stores raw() on a server, while bench/StoreBodies.cpp reads the fields directly and describes
 * the MIME structure by hand, so the two views must stay in step. A mailbox already marked as
 * seeded keeps its old bytes after a change here.
 */
#pragma once
// Realistic mail for the benchmarks, in conversations of five (each message
// answers the one before it): a few KB of text as plain and HTML
// alternatives in varied charsets and transfer encodings, some HTML only,
// one in six with an attachment. The same n always gives the same bytes.

#include <cctype>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Base64.h"

namespace quillmere::bench {

// Each draw advances the one state, so adding, removing or reordering a call changes what is drawn
// after it for that message.
class Words {
 public:
  explicit Words(int n) : state_(static_cast<std::uint32_t>(n) * 2654435761u + 12345u) {}
  std::uint32_t next(std::uint32_t below) {
    // Unsigned arithmetic wraps modulo 2^32. The low 8 bits are dropped because they repeat in
    // short cycles in this kind of generator; the limit passed in must not be 0.
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) % below;
  }
  // Sentences of ASCII words with the given non-ASCII word now and then.
  std::string paragraph(std::string_view special) {
    static constexpr const char* kWords[] = {"the",     "report", "meeting", "schedule", "project", "review",
                                             "budget",  "team",   "update",  "please",   "attached", "draft",
                                             "quarter", "client", "numbers", "shipping", "release", "notes",
                                             "thanks",  "friday", "office",  "question", "answer",  "invoice"};
    std::string text;
    int sentences = 3 + static_cast<int>(next(4));
    for (int s = 0; s < sentences; ++s) {
      int words = 8 + static_cast<int>(next(10));
      for (int w = 0; w < words; ++w) {
        std::string word = next(12) == 0 ? std::string(special) : kWords[next(std::size(kWords))];
        // The cast matters when the special word starts with a byte above 127: a negative char
        // passed to toupper is undefined behaviour.
        if (w == 0) word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
        text += (w ? " " : "") + word;
      }
      text += s + 1 < sentences ? ". " : ".";
    }
    return text;
  }

 private:
  std::uint32_t state_;
};

inline std::string quotedPrintable(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  size_t column = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '\n') {
      out += '\n';
      column = 0;
      continue;
    }
    std::string piece = c == '\r' || (c >= 32 && c < 127 && c != '=') ? std::string(1, static_cast<char>(c))
                                                                       : std::string{'=', kHex[c >> 4], kHex[c & 15]};
    // Stopping at 75 leaves room for the "=" of the soft break within the 76-character line limit.
    // The piece is measured whole so that an escape is not split: at column 73, "=E9" would reach
    // 76, so it moves to the next line.
    if (c != '\r' && column + piece.size() > 75) {
      out += "=\r\n";
      column = 0;
    }
    out += piece;
    if (c != '\r') column += piece.size();
  }
  return out;
}

inline std::string base64Lines(std::string_view bytes) {
  std::string encoded = base64Encoded(bytes);
  std::string out;
  for (size_t i = 0; i < encoded.size(); i += 76) out += encoded.substr(i, 76) + "\r\n";
  return out;
}

struct Charset {
  const char* name;
  const char* special;  // one word in that charset's bytes
};
inline constexpr Charset kUTF8{"utf-8", "caf\xC3\xA9 \xE2\x80\x94 \xE2\x9C\x93"};
inline constexpr Charset kLatin1{"iso-8859-1", "r\xE9sum\xE9 na\xEFve"};
// The literal is split because a hex escape takes every hex digit after it: "\x805" would be one
// value, too large for a char.
inline constexpr Charset kWindows1252{"windows-1252", "\x93quoted\x94 \x80" "5"};

// Message n of the realistic mailbox: its header fields, its text parts in
// their charset's bytes (before any transfer encoding) and how it is sent.
struct RealisticMail {
  explicit RealisticMail(int n);

  int sender;  // "Sender <sender>" <sender<sender>@example.com>
  std::string subject;
  std::string messageID;                 // without the angle brackets
  std::optional<std::string> inReplyTo;  // likewise
  // Points at one of the constants above, so copies of the message can share it.
  const Charset* charset;
  bool base64;
  bool htmlOnly;
  std::string text;        // empty when HTML only
  std::string html;
  std::string attachment;  // the whole MIME part, or empty

  std::string textContentType() const { return std::string("text/plain; charset=") + charset->name; }
  std::string htmlContentType() const { return std::string("text/html; charset=") + charset->name; }
  // The message as the server holds it.
  std::string raw() const;

 private:
  std::string part(const std::string& body, bool isHTML) const;
};

inline std::string attachmentPart(Words& words, int n) {
  // The constructor calls this only when n % 6 is 3, so n % 12 is 3 or 9: n = 15 gives the PDF, n
  // = 9 the PNG. headerOf in bench/StoreBodies.cpp repeats this test.
  bool pdf = n % 12 == 3;
  std::string bytes(pdf ? 24000 + words.next(40000) : 6000 + words.next(14000), '\0');
  for (auto& byte : bytes) byte = static_cast<char>(words.next(256));
  return std::string("Content-Type: ") + (pdf ? "application/pdf; name=\"report.pdf\"" : "image/png; name=\"photo.png\"") +
         "\r\nContent-Disposition: attachment; filename=\"" + (pdf ? "report.pdf" : "photo.png") +
         "\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + base64Lines(bytes);
}

// Numbering starts at 1: messages 1 to 5 share subject number 1, 6 to 10 number 2. The remainders
// overlap: HTML-only mail and mail with an attachment both need an odd n, so neither is ever
// base64, and attachments, needing a multiple of 3, come only with UTF-8 text.
inline RealisticMail::RealisticMail(int n)
    : sender(n % 97),
      subject("Status report " + std::to_string((n + 4) / 5)),
      messageID("bench-" + std::to_string(n) + "@example.com"),
      charset(n % 3 == 0 ? &kUTF8 : n % 3 == 1 ? &kLatin1 : &kWindows1252),
      base64(n % 4 == 2),
      htmlOnly(n % 10 == 7) {
  // Message 6 opens a conversation and has no parent; message 7 answers 6.
  if (n % 5 != 1) inReplyTo = "bench-" + std::to_string(n - 1) + "@example.com";
  Words words(n);
  std::vector<std::string> paragraphs;
  int count = 4 + static_cast<int>(words.next(8));
  for (int p = 0; p < count; ++p) paragraphs.push_back(words.paragraph(charset->special));
  text = "Hello,\r\n\r\n";
  html = "<html><head><style>p{margin:0 0 1em}</style></head><body><div class=\"mail\"><p>Hello,</p>\r\n";
  for (const auto& paragraph : paragraphs) {
    text += paragraph + "\r\n\r\n";
    html += "<p style=\"font-family:Arial,sans-serif;font-size:14px\">" + paragraph + "</p>\r\n";
  }
  text += "Regards,\r\nSender " + std::to_string(sender) + "\r\n";
  html += "<p>Regards,<br><b>Sender " + std::to_string(sender) + "</b></p></div></body></html>\r\n";
  if (htmlOnly) text.clear();
  // n = 27 meets both conditions and goes out as HTML only. The attachment is drawn after the
  // paragraphs, so its size does not affect their wording.
  if (!htmlOnly && n % 6 == 3) attachment = attachmentPart(words, n);
}

inline std::string RealisticMail::part(const std::string& body, bool isHTML) const {
  std::string head = "Content-Type: " + (isHTML ? htmlContentType() : textContentType()) +
                     "\r\nContent-Transfer-Encoding: " + (base64 ? "base64" : "quoted-printable") + "\r\n\r\n";
  // Both branches end in CRLF, so a boundary appended next starts on its own line.
  return head + (base64 ? base64Lines(body) : quotedPrintable(body) + "\r\n");
}

inline std::string RealisticMail::raw() const {
  std::string head = "From: \"Sender " + std::to_string(sender) + "\" <sender" + std::to_string(sender) +
                     "@example.com>\r\nTo: Alice <alice@example.com>\r\nSubject: " + subject +
                     "\r\nDate: Sun, 13 Dec 2026 09:00:00 +0000\r\nMessage-ID: <" + messageID + ">\r\n" +
                     (inReplyTo ? "In-Reply-To: <" + *inReplyTo + ">\r\n" : std::string()) + "MIME-Version: 1.0\r\n";
  if (htmlOnly) return head + part(html, true);
  // Plain text comes first because MIME orders alternatives from least to most preferred. The
  // string opens with its own Content-Type, so it can either complete the message header or stand
  // as the first part of the mixed body.
  std::string alternative = "Content-Type: multipart/alternative; boundary=\"alt\"\r\n\r\n--alt\r\n" + part(text, false) +
                            "--alt\r\n" + part(html, true) + "--alt--\r\n";
  if (attachment.empty()) return head + alternative;
  // The alternatives become sections 1.1 and 1.2 and the attachment section 2, the numbers
  // headerOf in bench/StoreBodies.cpp writes out.
  return head + "Content-Type: multipart/mixed; boundary=\"mix\"\r\n\r\n--mix\r\n" + alternative + "--mix\r\n" +
         attachment + "--mix--\r\n";
}

}  // namespace quillmere::bench
