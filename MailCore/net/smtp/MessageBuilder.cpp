/*
 * Turns an Email into the bytes of a MIME message, using GMime. build checks the message ID and
 * extra headers first, then fills in the headers, attaches the tree made by bodyTree and renders
 * it with CRLF line ends. Text passes through the cleaning helpers before it reaches GMime. The
 * functions that return a GMimeObject hand over one reference, which the caller must release or
 * pass to multipart.
 */
#include "net/smtp/MessageBuilder.h"

#include <gmime/gmime.h>

#include <algorithm>
#include <array>

#include "base/ASCII.h"
#include "base/Unicode.h"
#include "model/UUID.h"
#include "net/GMimeLibrary.h"

namespace quillmere::MessageBuilder {
namespace {

// GObject references released on scope exit.
template <typename T>
struct Owned {
  T* object;
  // Takes over the caller's reference without adding one, so the caller must not release it too.
  explicit Owned(T* owned) : object(owned) {}
  ~Owned() {
    if (object) g_object_unref(object);
  }
  // A copy would release the same reference twice.
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  T* get() const { return object; }
};

// One line of printable text: valid UTF-8, every control character a space.
std::string headerText(std::string_view text) {
  std::string result = Unicode::repaired(text);
  for (char& c : result) {
    unsigned char byte = static_cast<unsigned char>(c);
    // A line break left in would end the header field early. Each control byte becomes its own
    // space, so CRLF gives two; the bytes of multi-byte characters are 0x80 or more and stay.
    if (byte < 0x20 || byte == 0x7f) c = ' ';
  }
  return result;
}

// An address keeps only its visible characters.
std::string addressText(std::string_view address) {
  std::string result;
  for (char c : Unicode::repaired(address)) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte > 0x20 && byte != 0x7f) result += c;
  }
  return result;
}

// Body text with bare CR and CRLF turned into LF; the writer emits CRLF.
std::string bodyText(std::string_view text) {
  std::string repaired = Unicode::repaired(text);
  std::string result;
  result.reserve(repaired.size());
  for (size_t i = 0; i < repaired.size(); ++i) {
    if (repaired[i] == '\r') {
      result += '\n';
      // Skips the LF of a CRLF pair so that it gives one line break, not two: CRLF, CR and LF each
      // end up as a single LF.
      if (i + 1 < repaired.size() && repaired[i + 1] == '\n') ++i;
    } else {
      result += repaired[i];
    }
  }
  return result;
}

// True for a MIME token: at least one character, printable ASCII only, without spaces or the
// listed separators.
bool isToken(std::string_view text) {
  static constexpr std::string_view kSpecials = "()<>@,;:\\\"/[]?=";
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return c > 0x20 && c < 0x7f && kSpecials.find(static_cast<char>(c)) == std::string_view::npos;
  });
}

std::pair<std::string, std::string> mediaType(const std::string& mimeType) {
  size_t slash = mimeType.find('/');
  if (slash != std::string::npos) {
    std::string type = asciiLowercased(mimeType.substr(0, slash));
    std::string subtype = asciiLowercased(mimeType.substr(slash + 1));
    // Composite types may not be base64-encoded, and attachmentPart encodes everything that way,
    // so they fall back too. "Image/PNG" gives image and png, while "text/plain; charset=utf-8"
    // falls back because its subtype holds a semicolon and a space.
    if (isToken(type) && isToken(subtype) && type != "multipart" && type != "message") return {type, subtype};
  }
  return {"application", "octet-stream"};
}

// 7bit when every line is short ASCII; otherwise quoted-printable, which
// keeps text readable and every line under the limit.
GMimeContentEncoding bestEncoding(std::string_view text) {
  size_t lineLength = 0;
  for (unsigned char c : text) {
    // The length is tested before the current character is counted: a line of 900 characters stays
    // 7bit and one of 901 does not. SMTP allows 998 characters on a line.
    if (c >= 0x80 || c == 0 || lineLength > 900) return GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE;
    lineLength = c == '\n' ? 0 : lineLength + 1;
  }
  // Catches a long last line that no further character follows.
  return lineLength > 900 ? GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE : GMIME_CONTENT_ENCODING_7BIT;
}

GMimeObject* textPart(const char* subtype, const std::string& text) {
  std::string content = bodyText(text);
  // Tested on the cleaned text, since that is what the part holds; it picks the charset label
  // below.
  bool ascii = std::all_of(content.begin(), content.end(), [](unsigned char c) { return c < 0x80; });
  GMimeTextPart* part = g_mime_text_part_new_with_subtype(subtype);
  // The part keeps its own references to the content, so the local ones can go when this function
  // returns.
  Owned<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(content.data(), content.size()));
  Owned<GMimeDataWrapper> wrapper(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
  g_mime_part_set_content(GMIME_PART(part), wrapper.get());
  // Always UTF-8 (GMime would pick the smallest charset that fits).
  g_mime_object_set_content_type_parameter(GMIME_OBJECT(part), "charset", ascii ? "us-ascii" : "utf-8");
  // Long lines, 8-bit text or a trailing space get quoted-printable (or
  // base64 when that is shorter); short plain ASCII stays 7bit.
  g_mime_part_set_content_encoding(GMIME_PART(part), bestEncoding(content));
  return GMIME_OBJECT(part);
}

GMimeObject* attachmentPart(const Email::Attachment& attachment) {
  auto [type, subtype] = mediaType(attachment.mimeType);
  GMimePart* part = g_mime_part_new_with_type(type.c_str(), subtype.c_str());
  Owned<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(attachment.data.data(), attachment.data.size()));
  Owned<GMimeDataWrapper> content(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
  g_mime_part_set_content(part, content.get());
  // Base64 carries arbitrary bytes and keeps lines short, so the data needs no inspection.
  g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
  g_mime_object_set_disposition(GMIME_OBJECT(part), attachment.isInline ? "inline" : "attachment");
  std::string name = headerText(attachment.fileName);
  if (!name.empty()) {
    g_mime_part_set_filename(part, name.c_str());
    // UTF-8 rather than the smallest charset that happens to fit.
    GMimeObject* object = GMIME_OBJECT(part);
    // GMime may hold the file name both as "name" on the content type and as "filename" on the
    // disposition, so both lists are tried with both keys and absent ones are skipped.
    for (GMimeParamList* list : {g_mime_content_type_get_parameters(g_mime_object_get_content_type(object)),
                                 g_mime_content_disposition_get_parameters(g_mime_object_get_content_disposition(object))}) {
      for (const char* key : {"name", "filename"}) {
        if (GMimeParam* param = list ? g_mime_param_list_get_parameter(list, key) : nullptr) {
          g_mime_param_set_charset(param, "UTF-8");
        }
      }
    }
  }
  std::string contentID = addressText(attachment.contentID);
  if (!contentID.empty()) {
    // GMime adds the angle brackets itself, so "<img1>" is reduced to "img1". Text that starts
    // with "<" and ends with ">" has at least two characters, so the subtraction cannot wrap.
    if (contentID.front() == '<' && contentID.back() == '>') contentID = contentID.substr(1, contentID.size() - 2);
    g_mime_part_set_content_id(part, contentID.c_str());
  }
  return GMIME_OBJECT(part);
}

// Uses up the caller's reference to each part: the container takes its own and the passed one is
// released. The parts keep the order given.
GMimeObject* multipart(const char* subtype, const std::vector<GMimeObject*>& parts) {
  GMimeMultipart* result = g_mime_multipart_new_with_subtype(subtype);
  for (GMimeObject* part : parts) {
    g_mime_multipart_add(result, part);
    g_object_unref(part);
  }
  return GMIME_OBJECT(result);
}

// Builds only the layers that are needed. With HTML, one inline image that has a content ID and
// one PDF, the result is mixed(alternative(plain, related(html, image)), PDF); plain text alone is
// just the text part.
GMimeObject* bodyTree(const Email& email) {
  std::vector<GMimeObject*> related, attached;
  for (const auto& attachment : email.attachments) {
    // Without HTML or a content ID nothing could refer to the inline part, so it goes with the
    // ordinary attachments.
    bool relatedToHTML = email.html && attachment.isInline && !attachment.contentID.empty();
    (relatedToHTML ? related : attached).push_back(attachmentPart(attachment));
  }
  GMimeObject* body = textPart("plain", email.text);
  if (email.html) {
    GMimeObject* html = textPart("html", *email.html);
    if (!related.empty()) {
      // The HTML goes first because the first part of a related group is its root by default.
      related.insert(related.begin(), html);
      html = multipart("related", related);
    }
    // Alternatives run from plainest to richest, as mail readers prefer the last one they can
    // show.
    body = multipart("alternative", {body, html});
  }
  if (!attached.empty()) {
    attached.insert(attached.begin(), body);
    body = multipart("mixed", attached);
  }
  return body;
}

void addMailboxes(GMimeMessage* message, GMimeAddressType type, const std::vector<Email::Mailbox>& mailboxes) {
  // The list belongs to the message and must not be released here.
  InternetAddressList* list = g_mime_message_get_addresses(message, type);
  for (const auto& mailbox : mailboxes) {
    std::string name = headerText(mailbox.name);
    // A null name gives a bare address.
    InternetAddress* address = internet_address_mailbox_new(name.empty() ? nullptr : name.c_str(),
                                                            addressText(mailbox.address).c_str());
    internet_address_set_charset(address, "UTF-8");
    internet_address_list_add(list, address);
    // The list holds its own reference by now.
    g_object_unref(address);
  }
}

bool isOwnedHeader(std::string_view header) {
  std::string name = asciiLowercased(header);
  static const std::array<std::string_view, 9> owned = {"from", "to", "cc", "bcc", "subject", "date",
                                                        "message-id", "mime-version", "sender"};
  // The rfind call, limited to position 0, is a prefix test, so every "Content-" header is
  // refused. Case does not matter, as the name was lowercased above.
  return std::find(owned.begin(), owned.end(), name) != owned.end() || name.rfind("content-", 0) == 0;
}

std::string render(GMimeMessage* message) {
  GMimeFormatOptions* options = g_mime_format_options_new();
  g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
  Owned<GMimeStream> stream(g_mime_stream_mem_new());
  g_mime_object_write_to_stream(GMIME_OBJECT(message), options, stream.get());
  g_mime_format_options_free(options);
  GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get()));
  // The byte array belongs to the stream, so the bytes are copied out before the stream is
  // released.
  return std::string(reinterpret_cast<const char*>(bytes->data), bytes->len);
}

}  // namespace

bool isValidMessageID(const std::string& messageID) {
  // The shortest valid form, "<a@b>", has 5 characters. The size test comes first, so front and
  // back are not called on an empty string.
  if (messageID.size() < 5 || messageID.size() > 900 || messageID.front() != '<' || messageID.back() != '>') {
    return false;
  }
  std::string_view inner(messageID.data() + 1, messageID.size() - 2);
  size_t at = inner.find('@');
  // Needs exactly one "@" with text on both sides.
  if (at == std::string_view::npos || at == 0 || at + 1 == inner.size() || inner.find('@', at + 1) != inner.npos) {
    return false;
  }
  return std::all_of(inner.begin(), inner.end(), [](unsigned char c) {
    return c > 0x20 && c < 0x7f && c != '<' && c != '>' && c != '"' && c != '\\' && c != ',';
  });
}

std::string newMessageID(const std::string& address) {
  // The domain is what follows the last "@" that has something after it
  // ("a@b@c.org" gives "c.org", "trailing@" gives "trailing"), or the whole
  // text when it has no "@".
  std::string domain;
  size_t start = 0;
  while (start <= address.size()) {
    size_t end = address.find('@', start);
    if (end == std::string::npos) end = address.size();
    // A later non-empty piece replaces an earlier one. For "trailing@" the piece after the "@" is
    // empty, so "trailing" stays.
    if (end > start) domain = address.substr(start, end - start);
    // After the last piece this is one past the size, which ends the loop.
    start = end + 1;
  }
  std::string messageID = "<" + UUID::random().uuidString() + "@" + domain + ">";
  // A domain that cannot stand in a Message-ID (none, spaces, brackets)
  // would make the message unsendable: the fallback is used instead.
  if (domain.empty() || !isValidMessageID(messageID)) messageID = "<" + UUID::random().uuidString() + "@" + kFallbackDomain + ">";
  return messageID;
}

std::string build(const Email& email, const Clock& now) {
  // Must come before the other GMime calls below.
  initialiseGMime();
  std::string messageID = email.messageID.empty() ? newMessageID(email.sender.address) : email.messageID;
  // An ID supplied by the caller is never repaired or replaced: a bad one throws. An empty one has
  // just been given a new value.
  if (!isValidMessageID(messageID)) throw MessageBuildError("The message ID is not valid.");
  for (const auto& [name, value] : email.extraHeaders) {
    // Field names are printable ASCII without a colon (RFC 5322 2.2).
    bool printable = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
      return c > 0x20 && c < 0x7f && c != ':';
    });
    if (!printable) throw MessageBuildError("A header name is not valid.");
    // Refused because the field would otherwise appear twice or contradict what is written below.
    // All these checks finish before the message object is created.
    if (isOwnedHeader(name)) throw MessageBuildError("The header " + name + " is written by the message builder.");
  }

  Owned<GMimeMessage> message(g_mime_message_new(TRUE));
  // From, To and Cc are the only address lists written; the Bcc list is not read here.
  addMailboxes(message.get(), GMIME_ADDRESS_TYPE_FROM, {email.sender});
  addMailboxes(message.get(), GMIME_ADDRESS_TYPE_TO, email.to);
  addMailboxes(message.get(), GMIME_ADDRESS_TYPE_CC, email.cc);
  g_mime_message_set_subject(message.get(), headerText(email.subject).c_str(), "utf-8");
  Date date = email.date ? *email.date : now();
  // The instant is written with the machine's local time zone offset, and fractions of a second
  // are dropped.
  GDateTime* when = g_date_time_new_from_unix_local(static_cast<gint64>(date.secondsSince1970));
  g_mime_message_set_date(message.get(), when);
  g_date_time_unref(when);
  // Stripped of its angle brackets, which GMime puts back.
  g_mime_message_set_message_id(message.get(), messageID.substr(1, messageID.size() - 2).c_str());
  for (const auto& [name, value] : email.extraHeaders) {
    // Appending keeps the caller's order. Control characters in a value become spaces, whereas a
    // bad name has already thrown.
    g_mime_object_append_header(GMIME_OBJECT(message.get()), name.c_str(), headerText(value).c_str(), "utf-8");
  }
  GMimeObject* body = bodyTree(email);
  g_mime_message_set_mime_part(message.get(), body);
  // The message holds its own reference to the body, so the one from bodyTree is released.
  g_object_unref(body);
  return render(message.get());
}

}  // namespace quillmere::MessageBuilder
