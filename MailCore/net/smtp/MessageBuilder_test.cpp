/*
 * Checks the rendered bytes of a message in two ways: directly, for line length, line ends, 7-bit
 * content and text that must not appear, and by parsing them back with GMime and comparing the
 * result with the Email that went in. The tests start from one sample message full of awkward
 * input and change only the fields they are about. The parse helper owns the GMime message, so the
 * objects read from it stay valid only while that helper lives.
 */
#include "net/smtp/MessageBuilder.h"

#include <gmime/gmime.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace quillmere {
namespace {

// The rendered message parsed back with GMime, for reading what a
// receiving client will see.
struct Parsed {
  // Owned reference, released in the destructor. It may be null when nothing could be parsed, and
  // the accessors below don't check for that, so a test that doubts the parse asserts on it first.
  GMimeMessage* message = nullptr;
  explicit Parsed(const std::string& bytes) {
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size());
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    message = g_mime_parser_construct_message(parser, nullptr);
    // GMime objects are reference counted: the parsed message holds its own references to what it
    // needs, so the parser and stream can be released here.
    g_object_unref(parser);
    g_object_unref(stream);
  }
  ~Parsed() {
    if (message) g_object_unref(message);
  }
  // A missing header and an empty one both read as "", so this cannot tell them apart.
  std::string header(const char* name) const {
    const char* value = g_mime_object_get_header(GMIME_OBJECT(message), name);
    return value ? value : "";
  }
  std::string decodedHeader(const char* name) const {
    // Undoes RFC 2047 encoding and returns a newly allocated string, which is why it is copied and
    // then freed with g_free.
    char* decoded = g_mime_utils_header_decode_text(nullptr, header(name).c_str());
    std::string result = decoded;
    g_free(decoded);
    return result;
  }
  std::vector<std::string> headerNames() const {
    std::vector<std::string> names;
    GMimeHeaderList* headers = g_mime_object_get_header_list(GMIME_OBJECT(message));
    for (int i = 0; i < g_mime_header_list_get_count(headers); ++i) {
      names.push_back(g_mime_header_get_name(g_mime_header_list_get_header_at(headers, i)));
    }
    return names;
  }
  // "Name <address>" per mailbox of the list, names decoded.
  std::vector<std::string> mailboxes(GMimeAddressType type) const {
    std::vector<std::string> result;
    // The list belongs to the message and must not be released here.
    InternetAddressList* list = g_mime_message_get_addresses(message, type);
    for (int i = 0; i < internet_address_list_length(list); ++i) {
      InternetAddress* address = internet_address_list_get_address(list, i);
      const char* name = internet_address_get_name(address);
      result.push_back(std::string(name ? name : "") + " <" +
                       internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)) + ">");
    }
    return result;
  }
};

// Takes a leaf part, not a multipart. Writing the data wrapper to a stream undoes the base64 or
// quoted-printable encoding, so the result is the content as a recipient gets it.
std::string decodedContent(GMimeObject* object) {
  GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(object));
  GMimeStream* stream = g_mime_stream_mem_new();
  g_mime_data_wrapper_write_to_stream(content, stream);
  GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
  // The byte array belongs to the memory stream, so it is copied before the stream is released.
  // The explicit length keeps NUL bytes.
  std::string result(reinterpret_cast<const char*>(bytes->data), bytes->len);
  g_object_unref(stream);
  return result;
}

// Text bodies travel with CRLF while the sample uses bare LF, so both sides compare equal once CR
// is gone. Unfit for binary content, where a CR is data.
std::string withoutCR(std::string text) {
  std::string result;
  for (char c : text) {
    if (c != '\r') result += c;
  }
  return result;
}

std::string contentType(GMimeObject* object) {
  char* type = g_mime_content_type_get_mime_type(g_mime_object_get_content_type(object));
  std::string result = type;
  g_free(type);
  return result;
}

// Every line ends in CRLF, holds at most 998 octets and only 7-bit characters.
void expectWireSafe(const std::string& bytes) {
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find("\r\n", start);
    // A failed ASSERT returns from this helper only; the calling test carries on. Text after the
    // last CRLF ends up here too, because no further line end is found.
    ASSERT_NE(end, std::string::npos) << "the message does not end with CRLF";
    std::string_view line(bytes.data() + start, end - start);
    EXPECT_LE(line.size(), 998u) << line.substr(0, 60);
    // The line was cut at the first CRLF, so a CR or LF still inside it stands alone.
    EXPECT_EQ(line.find_first_of("\r\n"), std::string_view::npos) << "a bare CR or LF in: " << line.substr(0, 60);
    for (unsigned char c : line) {
      if (c >= 0x80) {
        ADD_FAILURE() << "8-bit octet in: " << line.substr(0, 60);
        // One failure for a line is enough; without the break a binary body would report
        // thousands.
        break;
      }
    }
    start = end + 2;
  }
}

// Gives 776 bytes: three rounds of all 256 values, then 8 bytes with lone dots between mixed line
// ends. The rounds include NUL and 8-bit values, and the tail holds CRLF, dot, CRLF, the sequence
// that ends SMTP content.
std::string everyByte() {
  std::string bytes;
  for (int round = 0; round < 3; ++round) {
    for (int c = 0; c < 256; ++c) bytes += static_cast<char>(c);
  }
  return bytes + "\r\n.\r\n\n.\n";
}

Email sampleEmail() {
  Email email;
  email.sender = {"Zoë Ångström", "zoe@example.test"};
  // The comma would split this name into two recipients if it were written without quotes, and the
  // second mailbox has no name at all.
  email.to = {{"Bob, Jr.", "bob@example.test"}, {"", "carol@example.test"}};
  email.cc = {{"Dávid \"D\" Kovács", "dave@example.test"}};
  email.bcc = {{"Hidden Person", "hidden@example.test"}};
  email.subject = "Grüße aus Köln 👋 — the plan";
  // Lines of one and two dots and the signature mark with its trailing space are easily altered in
  // transport, so they show whether the body survives unchanged.
  email.text = "Hello Bob,\n\nSee the attached plan.\n.\n..\n-- \nZoë\n";
  email.html = "<p>Hello <b>Bob</b>, see the <i>plan</i>.</p>\n<p>.</p>";
  email.attachments = {{"Plan für 2025.pdf", "application/pdf", everyByte(), "", false}};
  email.extraHeaders = {{"In-Reply-To", "<first@example.test>"},
                        {"References", "<root@example.test> <first@example.test>"}};
  email.messageID = "<6B1F2C1E-7E6A-4E1B-9C44-1A2B3C4D5E6F@example.test>";
  email.date = Date::fromUnix(1700000000);
  return email;
}

TEST(MessageBuilder, RendersHeadersPartsAndAttachmentsThatParseBackExactly) {
  Email email = sampleEmail();
  std::string bytes = MessageBuilder::build(email);
  expectWireSafe(bytes);
  Parsed parsed(bytes);
  ASSERT_NE(parsed.message, nullptr);

  EXPECT_EQ(parsed.mailboxes(GMIME_ADDRESS_TYPE_FROM), std::vector<std::string>{"Zoë Ångström <zoe@example.test>"});
  EXPECT_EQ(parsed.mailboxes(GMIME_ADDRESS_TYPE_TO),
            (std::vector<std::string>{"Bob, Jr. <bob@example.test>", " <carol@example.test>"}));
  EXPECT_EQ(parsed.mailboxes(GMIME_ADDRESS_TYPE_CC),
            std::vector<std::string>{"Dávid \"D\" Kovács <dave@example.test>"});
  EXPECT_TRUE(parsed.mailboxes(GMIME_ADDRESS_TYPE_BCC).empty());
  // Searches the raw bytes, since a hidden recipient could leak through a header other than Bcc.
  EXPECT_EQ(bytes.find("hidden@example.test"), std::string::npos);
  EXPECT_EQ(bytes.find("Bcc"), std::string::npos);
  // Pins the exact form on the wire: quotes around the name with the comma, and a bare address
  // without angle brackets for the nameless recipient.
  EXPECT_NE(bytes.find("\r\nTo: \"Bob, Jr.\" <bob@example.test>, carol@example.test\r\n"), std::string::npos);

  EXPECT_EQ(parsed.decodedHeader("Subject"), email.subject);
  EXPECT_NE(bytes.find("\r\nSubject: =?UTF-8?"), std::string::npos) << "the subject must be encoded";
  EXPECT_EQ(parsed.header("Message-ID"), email.messageID);
  EXPECT_EQ(parsed.header("In-Reply-To"), "<first@example.test>");
  EXPECT_EQ(parsed.header("References"), "<root@example.test> <first@example.test>");
  EXPECT_EQ(parsed.header("MIME-Version"), "1.0");
  GDateTime* date = g_mime_message_get_date(parsed.message);
  ASSERT_NE(date, nullptr);
  EXPECT_EQ(g_date_time_to_unix(date), 1700000000);

  GMimeObject* root = g_mime_message_get_mime_part(parsed.message);
  ASSERT_EQ(contentType(root), "multipart/mixed");
  GMimeMultipart* mixed = GMIME_MULTIPART(root);
  ASSERT_EQ(g_mime_multipart_get_count(mixed), 2);
  GMimeObject* alternative = g_mime_multipart_get_part(mixed, 0);
  ASSERT_EQ(contentType(alternative), "multipart/alternative");
  GMimeObject* plain = g_mime_multipart_get_part(GMIME_MULTIPART(alternative), 0);
  GMimeObject* html = g_mime_multipart_get_part(GMIME_MULTIPART(alternative), 1);
  EXPECT_EQ(contentType(plain), "text/plain");
  EXPECT_EQ(contentType(html), "text/html");
  EXPECT_EQ(withoutCR(decodedContent(plain)), email.text);
  EXPECT_EQ(withoutCR(decodedContent(html)), *email.html);

  GMimeObject* attachment = g_mime_multipart_get_part(mixed, 1);
  EXPECT_EQ(contentType(attachment), "application/pdf");
  EXPECT_STREQ(g_mime_part_get_filename(GMIME_PART(attachment)), "Plan für 2025.pdf");
  EXPECT_STREQ(g_mime_object_get_disposition(attachment), "attachment");
  // Compared without dropping CR, unlike the text bodies: an attachment has to come back byte for
  // byte.
  EXPECT_EQ(decodedContent(attachment), everyByte());
}

TEST(MessageBuilder, ShapesTheTreeByWhatTheMessageHas) {
  Email plainOnly = sampleEmail();
  plainOnly.html.reset();
  plainOnly.attachments.clear();
  Parsed plain(MessageBuilder::build(plainOnly));
  EXPECT_EQ(contentType(g_mime_message_get_mime_part(plain.message)), "text/plain");

  Email withInline = sampleEmail();
  // The logo is inline and has a content ID, so it moves next to the HTML. That leaves three
  // children in the outer multipart: the alternative, the PDF from the sample and notes.txt at
  // index 2.
  withInline.attachments.push_back({"logo.png", "image/png", "PNGDATA", "logo@local", true});
  withInline.attachments.push_back({"notes.txt", "not a type", "notes", "", false});
  Parsed related(MessageBuilder::build(withInline));
  GMimeMultipart* mixed = GMIME_MULTIPART(g_mime_message_get_mime_part(related.message));
  ASSERT_EQ(g_mime_multipart_get_count(mixed), 3);
  GMimeObject* alternative = g_mime_multipart_get_part(mixed, 0);
  GMimeObject* relatedPart = g_mime_multipart_get_part(GMIME_MULTIPART(alternative), 1);
  ASSERT_EQ(contentType(relatedPart), "multipart/related");
  GMimeObject* logo = g_mime_multipart_get_part(GMIME_MULTIPART(relatedPart), 1);
  EXPECT_STREQ(g_mime_part_get_content_id(GMIME_PART(logo)), "logo@local");
  EXPECT_STREQ(g_mime_object_get_disposition(logo), "inline");
  // "not a type" is no valid MIME type, so the part falls back to the generic binary type instead
  // of failing the build.
  EXPECT_EQ(contentType(g_mime_multipart_get_part(mixed, 2)), "application/octet-stream");
}

TEST(MessageBuilder, LineBreaksInTextFieldsNeverStartAHeader) {
  struct Case {
    const char* field;
    void (*inject)(Email&, const std::string&);
  };
  // The lambdas capture nothing, so they convert to the plain function pointer in Case. Each one
  // puts the break text into a single field and leaves the rest of the sample as it was.
  const std::vector<Case> cases = {
      {"sender name", [](Email& e, const std::string& v) { e.sender.name = "Zoë" + v; }},
      {"recipient name", [](Email& e, const std::string& v) { e.to[0].name = "Bob" + v; }},
      {"recipient address", [](Email& e, const std::string& v) { e.to[0].address = "bob@example.test" + v; }},
      {"subject", [](Email& e, const std::string& v) { e.subject = "Plan" + v; }},
      {"header value", [](Email& e, const std::string& v) { e.extraHeaders[0].second = "<a@b>" + v; }},
      {"file name", [](Email& e, const std::string& v) { e.attachments[0].fileName = "plan" + v + ".pdf"; }},
      {"mime type", [](Email& e, const std::string& v) { e.attachments[0].mimeType = "text/plain" + v; }},
      {"content id", [](Email& e, const std::string& v) {
         e.attachments[0].contentID = "id" + v;
         // The content ID is tested on an inline attachment, the kind whose ID the HTML refers to.
         e.attachments[0].isInline = true;
       }},
  };
  // Covers CRLF, bare LF, bare CR and a doubled CRLF; the last would end the header block and turn
  // the remaining headers into body text.
  for (const std::string& breakText : {std::string("\r\nX-Injected: yes"), std::string("\nX-Injected: yes"),
                                       std::string("\rX-Injected: yes"), std::string("\r\n\r\nX-Injected: yes")}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.field);
      Email email = sampleEmail();
      c.inject(email, breakText);
      std::string bytes = MessageBuilder::build(email);
      expectWireSafe(bytes);
      EXPECT_EQ(bytes.find("\r\nX-Injected"), std::string::npos);
      Parsed parsed(bytes);
      for (const auto& name : parsed.headerNames()) EXPECT_NE(name, "X-Injected");
      // Two children at the root show that no part was added or lost. Normally they are the
      // alternative and the attachment; in the content ID case the attachment joins the HTML, and
      // the root holds the plain text and the related part.
      EXPECT_EQ(g_mime_multipart_get_count(GMIME_MULTIPART(g_mime_message_get_mime_part(parsed.message))), 2);
    }
  }
}

TEST(MessageBuilder, LongLinesDotsAndLongHeadersStayWithinTheLineLimit) {
  Email email = sampleEmail();
  // Joins several hard cases: lines of 5000 and 2001 characters, a lone dot, a long line starting
  // with a dot, a line starting with "From ", trailing spaces and blank lines at the end.
  email.text = std::string(5000, 'x') + "\n.\n" + "." + std::string(2000, 'y') + "\nFrom here\nend   \n\n";
  email.html = "<p>" + std::string(3000, 'z') + "</p>";
  // Far too long for one encoded word, so the subject has to be split, and decoding must join the
  // pieces without gaps or extra spaces.
  email.subject = std::string(1500, 'S') + " Grüße " + std::string(1200, 'T');
  email.sender.name = std::string(1100, 'N');
  std::string references;
  // Adds up to 5290 characters, so the header must be folded over several lines; the spaces
  // between the IDs are where it can break.
  for (int i = 0; i < 200; ++i) references += "<message-" + std::to_string(i) + "@example.test> ";
  email.extraHeaders = {{"References", references}};

  std::string bytes = MessageBuilder::build(email);
  expectWireSafe(bytes);
  Parsed parsed(bytes);
  EXPECT_EQ(parsed.decodedHeader("Subject"), email.subject);
  GMimeObject* alternative = g_mime_multipart_get_part(GMIME_MULTIPART(g_mime_message_get_mime_part(parsed.message)), 0);
  EXPECT_EQ(withoutCR(decodedContent(g_mime_multipart_get_part(GMIME_MULTIPART(alternative), 0))), email.text);
  EXPECT_EQ(withoutCR(decodedContent(g_mime_multipart_get_part(GMIME_MULTIPART(alternative), 1))), *email.html);
}

TEST(MessageBuilder, MessageIDsAndHeaderNames) {
  // In order: no brackets, no @, two @, a space, text after the closing bracket, and an empty
  // local part. build must refuse the same values that isValidMessageID does.
  for (const char* bad : {"no-brackets@example.test", "<no-at>", "<two@at@x>", "<a b@c>", "<a@b>\r\nX: y", "<@b>"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(MessageBuilder::isValidMessageID(bad));
    Email email = sampleEmail();
    email.messageID = bad;
    EXPECT_THROW(MessageBuilder::build(email), MessageBuildError);
  }
  EXPECT_TRUE(MessageBuilder::isValidMessageID("<A1.b-c_d@mail.example.test>"));

  Email fresh = sampleEmail();
  fresh.messageID.clear();
  Parsed parsed(MessageBuilder::build(fresh));
  std::string made = parsed.header("Message-ID");
  EXPECT_TRUE(MessageBuilder::isValidMessageID(made)) << made;
  // "@example.test>" is 14 characters long, so this compares the end of the new ID with the
  // sender's domain.
  EXPECT_EQ(made.substr(made.size() - 14), "@example.test>");
  // An opening bracket and a 36-character UUID fill positions 0 to 36, so position 37 is the @. An
  // empty address has no domain and gets kFallbackDomain.
  EXPECT_EQ(MessageBuilder::newMessageID("").substr(37), "@quillmere.app>");

  // Bcc would reveal hidden recipients and content-type would clash with the builder's own header;
  // its lower case shows that the check ignores case. The others are not valid header names.
  for (const char* name : {"Bcc", "content-type", "X Bad", "X:Bad", ""}) {
    SCOPED_TRACE(name);
    Email email = sampleEmail();
    email.extraHeaders = {{name, "value"}};
    EXPECT_THROW(MessageBuilder::build(email), MessageBuildError);
  }
}

}  // namespace
}  // namespace quillmere
