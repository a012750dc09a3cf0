/*
 * Checks IMAP response parsing on two levels. Some tests hand one complete response, line break
 * included, to the static ResponseParser::parse and read the typed result. Others feed append()
 * and take responses from next(), in several splits where framing matters, so that literals,
 * resumed scans and size limits are covered too. A helper picks the expected alternative out of an
 * untagged response. The failure tests separate errors that end the stream from FETCH responses
 * that come back in part, with the reason in unreadable.
 */
#include "net/imap/ResponseParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "net/imap/ImapError.h"

namespace quillmere::imap {
namespace {

// The result points into the response it is given. Callers that pass a temporary copy it with
// plain auto or use it within the same expression; a const auto& is kept only on elements of a
// vector that outlives it. A wrong alternative is reported by the EXPECT and then makes std::get
// throw std::bad_variant_access, which ends the test.
template <typename T>
const T& as(const Response& response) {
  EXPECT_EQ(response.kind, Response::Kind::untagged);
  EXPECT_TRUE(std::holds_alternative<T>(response.data));
  return std::get<T>(response.data);
}

TEST(ResponseParser, StatusResponsesAndCodes) {
  auto tagged = ResponseParser::parse("A12 OK [APPENDUID 38505 3955] APPEND completed\r\n");
  EXPECT_EQ(tagged.kind, Response::Kind::tagged);
  EXPECT_EQ(tagged.tag, "A12");
  EXPECT_EQ(tagged.status.status, ResponseStatus::ok);
  ASSERT_TRUE(tagged.status.code);
  EXPECT_EQ(tagged.status.code->name, "APPENDUID");
  EXPECT_EQ(tagged.status.code->argument, "38505 3955");
  EXPECT_EQ(tagged.status.text, "APPEND completed");

  // The lower-case "no" works because the status word is upper-cased before it is looked up. The
  // code has no space after its name, so parseCode leaves the argument empty.
  auto no = ResponseParser::parse("a2 no [AUTHENTICATIONFAILED] Authentication failed.\r\n");
  EXPECT_EQ(no.status.status, ResponseStatus::no);
  EXPECT_EQ(no.status.code->name, "AUTHENTICATIONFAILED");
  EXPECT_EQ(no.status.code->argument, "");

  auto bad = ResponseParser::parse("a3 BAD Error in IMAP command\r\n");
  EXPECT_EQ(bad.status.status, ResponseStatus::bad);
  EXPECT_FALSE(bad.status.code);

  auto untagged = as<StatusResponse>(ResponseParser::parse("* OK [UIDVALIDITY 3857529045] UIDs valid\r\n"));
  EXPECT_EQ(untagged.code->name, "UIDVALIDITY");
  EXPECT_EQ(untagged.code->argument, "3857529045");

  auto bye = as<StatusResponse>(ResponseParser::parse("* BYE Server shutting down\r\n"));
  EXPECT_EQ(bye.status, ResponseStatus::bye);

  auto plus = ResponseParser::parse("+ idling\r\n");
  EXPECT_EQ(plus.kind, Response::Kind::continuation);
  EXPECT_EQ(plus.continuation, "idling");
  EXPECT_EQ(ResponseParser::parse("+\r\n").continuation, "");
}

TEST(ResponseParser, UntaggedData) {
  auto caps = as<CapabilityData>(ResponseParser::parse("* CAPABILITY IMAP4rev1 idle MOVE AUTH=PLAIN\r\n"));
  EXPECT_EQ(caps.capabilities, (std::vector<std::string>{"IMAP4REV1", "IDLE", "MOVE", "AUTH=PLAIN"}));

  auto exists = as<MessageNumberData>(ResponseParser::parse("* 172 EXISTS\r\n"));
  EXPECT_EQ(exists.kind, MessageNumberData::Kind::exists);
  EXPECT_EQ(exists.number, 172u);
  EXPECT_EQ(as<MessageNumberData>(ResponseParser::parse("* 3 EXPUNGE\r\n")).kind, MessageNumberData::Kind::expunge);
  EXPECT_EQ(as<MessageNumberData>(ResponseParser::parse("* 0 RECENT\r\n")).kind, MessageNumberData::Kind::recent);

  auto flags = as<FlagsData>(ResponseParser::parse("* FLAGS (\\Answered \\Flagged $Forwarded)\r\n"));
  EXPECT_EQ(flags.flags, (std::vector<std::string>{"\\Answered", "\\Flagged", "$Forwarded"}));

  auto search = as<SearchData>(ResponseParser::parse("* SEARCH 2 84 882\r\n"));
  EXPECT_EQ(search.numbers, (std::vector<uint32_t>{2, 84, 882}));
  EXPECT_TRUE(as<SearchData>(ResponseParser::parse("* SEARCH\r\n")).numbers.empty());

  auto vanished = as<VanishedData>(ResponseParser::parse("* VANISHED (EARLIER) 300:310,405\r\n"));
  EXPECT_TRUE(vanished.earlier);
  EXPECT_EQ(vanished.uidSet, "300:310,405");

  // STATUS has no branch of its own in parseUntagged, so the text after the name is kept raw,
  // inner line break included; only the final CRLF is removed. parse() returns before its
  // end-of-line check, because the cursor still stands in front of that raw text.
  auto other = as<OtherData>(ResponseParser::parse("* STATUS {5}\r\nINBOX (MESSAGES 3)\r\n"));
  EXPECT_EQ(other.name, "STATUS");
  EXPECT_EQ(other.rest, "{5}\r\nINBOX (MESSAGES 3)");
}

TEST(ResponseParser, ListLines) {
  struct Case {
    const char* line;
    std::vector<std::string> attributes;
    std::optional<char> delimiter;
    std::string name;
  };
  // The fourth row's delimiter is an escaped backslash on the wire, two characters that unquote to
  // one and so pass the one-character check. A name may also come as a literal (11 bytes for "Sent
  // & more"), and modified UTF-7 is left undecoded. The list after Foo is extended data, which
  // parseList reads past and drops so that the end-of-line check still holds.
  const Case cases[] = {
      {"* LIST (\\HasNoChildren \\Sent) \"/\" Sent\r\n", {"\\HasNoChildren", "\\Sent"}, '/', "Sent"},
      {"* LIST () \".\" INBOX.Junk\r\n", {}, '.', "INBOX.Junk"},
      {"* LIST (\\Noselect) NIL \"\"\r\n", {"\\Noselect"}, std::nullopt, ""},
      {"* LIST (\\HasNoChildren) \"\\\\\" \"Work \\\"A\\\"\"\r\n", {"\\HasNoChildren"}, '\\', "Work \"A\""},
      {"* LIST () \"/\" {11}\r\nSent & more\r\n", {}, '/', "Sent & more"},
      {"* LSUB () \"/\" &AMQ-t]\r\n", {}, '/', "&AMQ-t]"},
      {"* LIST (\\Subscribed) \"/\" Foo (\"CHILDINFO\" (\"SUBSCRIBED\"))\r\n", {"\\Subscribed"}, '/', "Foo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    auto list = as<ListData>(ResponseParser::parse(c.line));
    EXPECT_EQ(list.attributes, c.attributes);
    EXPECT_EQ(list.delimiter, c.delimiter);
    EXPECT_EQ(list.name, c.name);
  }
}

TEST(ResponseParser, FetchWithEveryHeaderItem) {
  // The announced length is taken from header.size(), 44 here, since a wrong count would shift
  // everything after the literal, the MODSEQ item included.
  std::string header = "From: Ann <ann@example.com>\r\nSubject: Hi\r\n\r\n";
  std::string line =
      "* 12 FETCH (UID 4827 FLAGS (\\Seen $Label1) INTERNALDATE \"17-Jul-1996 02:44:25 -0700\" "
      "RFC822.SIZE 4286 ENVELOPE (\"Wed, 17 Jul 1996 02:23:25 -0700 (PDT)\" \"=?utf-8?q?Caf=C3=A9?= menu\" "
      "((\"Terry Gray\" NIL \"gray\" \"cac.washington.edu\")) NIL NIL "
      "((NIL NIL \"imap\" \"cac.washington.edu\")) "
      "((NIL NIL \"friends\" NIL)(\"=?iso-8859-1?q?J=F6rg?=\" NIL \"joerg\" \"example.de\")(NIL NIL NIL NIL)) "
      "NIL \"<a@b>\" \"<B27397-0100000@cac.washington.edu>\") "
      "BODYSTRUCTURE (\"TEXT\" \"PLAIN\" (\"CHARSET\" \"US-ASCII\") NIL NIL \"7BIT\" 3028 92 NIL NIL NIL) "
      "BODY[HEADER] {" +
      std::to_string(header.size()) + "}\r\n" + header + " MODSEQ (624140003))\r\n";
  auto fetch = as<FetchData>(ResponseParser::parse(line));
  EXPECT_EQ(fetch.sequenceNumber, 12u);
  EXPECT_EQ(fetch.uid, 4827u);
  EXPECT_EQ(*fetch.flags, (std::vector<std::string>{"\\Seen", "$Label1"}));
  ASSERT_TRUE(fetch.internalDate);
  // 02:44:25 at -0700 is 09:44:25 UTC, which is 837596665 seconds after the start of 1970.
  EXPECT_EQ(fetch.internalDate->secondsSince1970, 837596665.0);
  EXPECT_EQ(fetch.size, 4286u);
  EXPECT_EQ(fetch.modSeq, 624140003u);
  ASSERT_TRUE(fetch.envelope);
  const auto& env = *fetch.envelope;
  EXPECT_EQ(env.subject, "Café menu");
  ASSERT_EQ(env.from.size(), 1u);
  EXPECT_EQ(env.from[0].address, (MailboxAddress{"Terry Gray", "gray@cac.washington.edu"}));
  EXPECT_TRUE(env.sender.empty());
  // The three cc tuples make one entry: the first opens the group with a name and no host, the
  // second is its member and the all-NIL one closes it.
  ASSERT_EQ(env.cc.size(), 1u);
  EXPECT_EQ(env.cc[0].kind, AddressEntry::Kind::group);
  EXPECT_EQ(env.cc[0].groupName, "friends");
  EXPECT_EQ(env.cc[0].members, (std::vector<MailboxAddress>{{"Jörg", "joerg@example.de"}}));
  EXPECT_EQ(env.inReplyTo, "<a@b>");
  EXPECT_EQ(env.messageID, "<B27397-0100000@cac.washington.edu>");
  ASSERT_TRUE(fetch.bodyStructure);
  EXPECT_EQ(fetch.bodyStructure->type, "text");
  EXPECT_EQ(fetch.bodyStructure->lines, 92u);
  ASSERT_EQ(fetch.sections.size(), 1u);
  EXPECT_EQ(fetch.sections[0].section, "HEADER");
  EXPECT_EQ(fetch.sections[0].data, header);
}

// Group syntax in an ENVELOPE address list: a group opens with (NIL NIL
// "name" NIL) and closes with (NIL NIL NIL NIL). Members the server could not
// parse (no domain) sit between them, and the list grows while a group is
// open, which must not cost the group its later members.
TEST(ResponseParser, EnvelopeGroupShapes) {
  const std::string open = "(NIL NIL \"friends\" NIL)";
  const std::string close = "(NIL NIL NIL NIL)";
  const std::string bare = "(NIL NIL \"bob\" \"MISSING_DOMAIN\")";
  const std::string carol = "(NIL NIL \"carol\" \"example.com\")";
  auto single = [](int i) { return "(NIL NIL \"a" + std::to_string(i) + "\" \"example.org\")"; };
  auto singles = [&](int count) {
    std::string out;
    for (int i = 1; i <= count; ++i) out += single(i);
    return out;
  };
  auto emails = [](int count, std::vector<std::string> after) {
    std::vector<std::string> out;
    for (int i = 1; i <= count; ++i) out.push_back("a" + std::to_string(i) + "@example.org");
    out.insert(out.end(), after.begin(), after.end());
    return out;
  };
  struct Case {
    std::string name;
    std::string list;
    std::vector<std::string> flattened;  // single addresses and group members, in order
    size_t entries;
    size_t unparsable;
  };
  // The entries column counts the top level of the list, where a group is one entry however many
  // members it has and each bob, lacking a usable domain, is an entry of its own. In "two bare
  // members" one group and three bobs make 4 entries, 3 of them unparsable, while both carols stay
  // in the group. In "member after the group" carol follows the close and is a third entry.
  std::vector<Case> cases = {
      {"group alone", open + close, {}, 1, 0},
      {"group with one member", open + carol + close, {"carol@example.com"}, 1, 0},
      {"bare member then a member", open + bare + carol + close, {"carol@example.com"}, 2, 1},
      {"two bare members", open + bare + bare + carol + bare + carol + close,
       {"carol@example.com", "carol@example.com"}, 4, 3},
      {"unterminated group", open + bare + carol, {"carol@example.com"}, 2, 1},
      {"nested group", open + "(NIL NIL \"inner\" NIL)" + bare + carol + close + single(9) + close,
       {"carol@example.com", "a9@example.org"}, 4, 1},
      {"member after the group", open + bare + close + carol, {"carol@example.com"}, 3, 1},
  };
  // Moves the group from second to fifth place. If the list's storage grows by doubling, adding
  // bob behind a group in second place needs new room (2 of 2 slots used), and behind one in third
  // place it does not (3 of 4), so both situations arise with the group still open. The singles,
  // the group and bob give before + 2 entries.
  for (int before = 1; before <= 4; ++before) {
    cases.push_back({std::to_string(before) + " before the group", singles(before) + open + bare + carol + close,
                     emails(before, {"carol@example.com"}), static_cast<size_t>(before) + 2, 1});
  }
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // The list under test is the sixth of the ten envelope fields, which is the To list.
    std::string line = "* 1 FETCH (ENVELOPE (NIL \"s\" NIL NIL NIL (" + test.list + ") NIL NIL NIL NIL))\r\n";
    auto fetch = as<FetchData>(ResponseParser::parse(line));
    ASSERT_TRUE(fetch.envelope);
    const auto& to = fetch.envelope->to;
    std::vector<std::string> got;
    for (const auto& address : flattened(to)) got.push_back(address.email);
    EXPECT_EQ(got, test.flattened);
    EXPECT_EQ(to.size(), test.entries);
    EXPECT_EQ(std::count_if(to.begin(), to.end(),
                            [](const AddressEntry& e) { return e.kind == AddressEntry::Kind::unparsable; }),
              static_cast<long>(test.unparsable));
  }
}

TEST(ResponseParser, NestedBodyStructureFlattensToSections) {
  // multipart/mixed( multipart/alternative(text, html), image inline, message/rfc822(attached) )
  std::string line =
      "* 1 FETCH (BODYSTRUCTURE ("
      "((\"text\" \"plain\" (\"charset\" \"utf-8\") NIL NIL \"quoted-printable\" 120 4 NIL NIL NIL)"
      "(\"text\" \"html\" (\"charset\" \"utf-8\") NIL NIL \"base64\" 400 6 NIL NIL NIL) \"alternative\" "
      "(\"boundary\" \"b2\") NIL NIL)"
      "(\"image\" \"png\" (\"name\" \"a.png\") \"<img1@x>\" NIL \"base64\" 2000 NIL (\"inline\" NIL) NIL)"
      "(\"message\" \"rfc822\" NIL NIL NIL \"7bit\" 900 (NIL \"inner\" NIL NIL NIL NIL NIL NIL NIL NIL) "
      "(\"text\" \"plain\" NIL NIL NIL \"7bit\" 10 1 NIL NIL NIL) 20 NIL (\"attachment\" (\"filename\" "
      "\"fw: re?.eml\")) NIL)"
      "(\"application\" \"pdf\" NIL NIL NIL \"base64\" 10 NIL (\"attachment\" (\"filename*\" "
      "\"utf-8''r%C3%A9sum%C3%A9.pdf\")) NIL)"
      " \"mixed\" (\"boundary\" \"b1\") NIL NIL))\r\n";
  auto fetch = as<FetchData>(ResponseParser::parse(line));
  // Only leaves are listed, five here: the two multiparts get no entry, and the attached message
  // counts as one part whose inner text is not listed.
  auto parts = flattenedParts(*fetch.bodyStructure);
  ASSERT_EQ(parts.size(), 5u);
  // The outermost multipart adds no number of its own. The alternative is its first child, so the
  // parts inside that are 1.1 and 1.2, and the image after it is 2.
  EXPECT_EQ(parts[0].sectionText(), "1.1");
  EXPECT_EQ(parts[0].contentType, "text/plain; charset=utf-8");
  EXPECT_EQ(parts[0].encoding, "quoted-printable");
  EXPECT_EQ(parts[1].sectionText(), "1.2");
  EXPECT_EQ(parts[1].contentType, "text/html; charset=utf-8");
  EXPECT_EQ(parts[2].sectionText(), "2");
  EXPECT_EQ(parts[2].contentID, "<img1@x>");
  EXPECT_EQ(parts[2].disposition, "inline");
  EXPECT_EQ(parts[2].filename, "a.png");
  EXPECT_EQ(parts[3].sectionText(), "3");
  EXPECT_EQ(parts[3].contentType, "message/rfc822");
  EXPECT_EQ(parts[3].suggestedFilename, "fw re.eml");
  EXPECT_EQ(parts[4].filename, "résumé.pdf");
  EXPECT_EQ(parts[4].size, 10u);

  auto single = as<FetchData>(ResponseParser::parse(
      "* 2 FETCH (BODYSTRUCTURE (\"image\" \"jpeg\" NIL NIL NIL \"base64\" 5 NIL NIL NIL))\r\n"));
  auto singleParts = flattenedParts(*single.bodyStructure);
  ASSERT_EQ(singleParts.size(), 1u);
  // A message that is not multipart has its body as section 1. With no name given, the suggested
  // one is made from the section number and the subtype.
  EXPECT_EQ(singleParts[0].sectionText(), "1");
  EXPECT_EQ(singleParts[0].suggestedFilename, "part_1.jpeg");
}

TEST(ResponseParser, SectionsWithOriginsAndNil) {
  auto fetch = as<FetchData>(ResponseParser::parse(
      "* 5 FETCH (UID 9 BODY[1.2] \"hello\" BODY[HEADER.FIELDS (DATE FROM)] NIL BODY[]<0> {3}\r\nabc "
      "RFC822.HEADER {2}\r\nhi X-GM-LABELS (\\Inbox \"a b\"))\r\n"));
  ASSERT_EQ(fetch.sections.size(), 4u);
  EXPECT_EQ(fetch.sections[0].section, "1.2");
  EXPECT_EQ(fetch.sections[0].data, "hello");
  EXPECT_EQ(fetch.sections[1].section, "HEADER.FIELDS (DATE FROM)");
  // NIL leaves data absent, which differs from a literal of zero bytes: that one gives an empty
  // string.
  EXPECT_FALSE(fetch.sections[1].data);
  EXPECT_EQ(fetch.sections[2].origin, 0u);
  EXPECT_EQ(fetch.sections[2].data, "abc");
  EXPECT_EQ(fetch.sections[3].section, "HEADER");
  EXPECT_EQ(fetch.sections[3].data, "hi");
}

TEST(ResponseParser, StreamDeliversInterleavedResponsesFromAnySplit) {
  const std::string stream =
      "* 3 EXISTS\r\n"
      "* 1 FETCH (UID 7 BODY[1] {10}\r\n0123456789)\r\n"
      "* 2 FETCH (UID 8 BODY[1] {0}\r\n)\r\n"
      "+ go ahead\r\n"
      "A1 OK done\r\n";
  // Chunks of 1 byte cut inside the announcement, the CRLF and the literal, so next() has to
  // resume from its saved position. 1000 exceeds the stream, so all five responses lie in the
  // buffer after one append.
  for (size_t chunk : {1u, 2u, 7u, 1000u}) {
    SCOPED_TRACE(chunk);
    ResponseParser parser;
    std::vector<Response> got;
    for (size_t i = 0; i < stream.size(); i += chunk) {
      parser.append(std::string_view(stream).substr(i, chunk));
      while (auto response = parser.next()) got.push_back(std::move(*response));
    }
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(std::get<FetchData>(got[1].data).sections[0].data, "0123456789");
    EXPECT_EQ(std::get<FetchData>(got[2].data).sections[0].data, "");
    EXPECT_EQ(got[3].kind, Response::Kind::continuation);
    EXPECT_EQ(got[4].tag, "A1");
    EXPECT_EQ(parser.buffered(), 0u);
  }
}

TEST(ResponseParser, LimitsAreEnforcedBeforeBuffering) {
  ParserLimits limits;
  limits.literalSizeLimit = 100;
  limits.bufferLimit = 64;
  limits.responseSizeLimit = 150;
  // The first row is refused when its announcement is read, 101 being over 100, before a byte of
  // the literal has arrived. The others fail on line length, the OK row with 105 bytes against 64.
  // The EXISTS row shows that passing by is for FETCH alone.
  const std::string cases[] = {
      "* LIST () \"/\" {101}\r\n",                            // literal over the limit, rejected at once
      "* OK " + std::string(100, 'x'),                           // line over the buffer limit, no line end yet
      "A1 OK " + std::string(100, 'x') + "\r\n",
      "* 1 EXISTS " + std::string(100, 'x'),
  };
  for (const auto& input : cases) {
    ResponseParser parser(limits);
    parser.append(input);
    try {
      parser.next();
      ADD_FAILURE() << "no error for " << input.substr(0, 30);
    } catch (const ImapError& error) {
      EXPECT_EQ(error.kind(), ImapError::Kind::responseTooLarge);
    }
  }
  // A literal that is large but within the limits does not count against the
  // line limit.
  ResponseParser parser(limits);
  // The announcing line takes 25 bytes and the whole response 128, under 150; only 28 of them lie
  // outside the literal, under 64.
  parser.append("* 1 FETCH (BODY[] {100}\r\n" + std::string(100, 'b') + ")\r\n");
  EXPECT_TRUE(parser.next());
}

// One message too large to hold costs only itself: its FETCH response is
// passed by (unbuffered) where it is over the limits, keeps its framing, and
// comes back with what was kept and the reason.
TEST(ResponseParser, AnOverSizeFetchIsPassedByAndTheStreamGoesOn) {
  ParserLimits limits;
  limits.literalSizeLimit = 100;
  limits.bufferLimit = 64;
  limits.responseSizeLimit = 150;
  const std::string big(5000, 'z');
  // Placed after the cut, this literal must be skipped by its byte count: taking its inner line
  // breaks as real ones would end the response early and read the remainder as new responses.
  const std::string tricky = "ab)\r\n* 9 FETCH {3}\r\n";  // a literal holding what looks like line ends
  struct Case {
    const char* name;
    std::string response;
    std::optional<uint32_t> uid;
    std::vector<std::optional<std::string>> sections;  // what each section holds
  };
  // In "response over the limit" both literals are within 100 bytes, but the first ends at byte
  // 121 and the second would end at 226, over 150, so only the second reads as NIL. A cut line
  // keeps 61 bytes plus a space and CRLF, 64 in all. In the row announcing a literal at the cut,
  // "{10}" has 60 bytes before it, so only its opening brace is kept; droppedLineTail_ joins that
  // brace with the dropped rest, and the 10 literal bytes are still skipped.
  const Case cases[] = {
      {"literal over the limit", "* 1 FETCH (UID 5 BODY[1] {5000}\r\n" + big + " FLAGS ())\r\n", 5, {std::nullopt}},
      {"literal8 over the limit", "* 1 FETCH (UID 5 BINARY[1] ~{5000}\r\n" + big + " BODY[2] \"x\")\r\n", 5, {"x"}},
      {"response over the limit",
       "* 1 FETCH (UID 5 BODY[1] {90}\r\n" + std::string(90, 'a') + " BODY[2] {90}\r\n" + std::string(90, 'b') +
           ")\r\n",
       5,
       {std::string(90, 'a'), std::nullopt}},
      {"line over the limit", "* 1 FETCH (UID 5 ENVELOPE (\"" + big + "\"))\r\n", 5, {}},
      {"line over the limit, then literals",
       "* 1 FETCH (UID 5 X-JUNK \"" + big + "\" BODY[1] {" + std::to_string(tricky.size()) + "}\r\n" + tricky +
           " BODY[2] {3}\r\nxyz)\r\n",
       5,
       {}},
      {"line over the limit, announcing a literal at the cut",
       "* 1 FETCH (UID 5 X-JUNK " + std::string(64 - 24 - 4, 'q') + "{10}\r\n0123456789)\r\n", 5, {}},
      {"line over the limit before the UID", "* 1 FETCH (X-JUNK \"" + big + "\" UID 5)\r\n", std::nullopt, {}},
  };
  const std::string after = "* 2 FETCH (UID 6 BODY[1] {2}\r\nok)\r\nA1 OK done\r\n";
  for (const auto& c : cases) {
    for (size_t chunk : {1u, 7u, 100000u}) {
      SCOPED_TRACE(std::string(c.name) + ", chunks of " + std::to_string(chunk));
      ResponseParser parser(limits);
      std::vector<Response> got;
      const std::string stream = c.response + after;
      for (size_t i = 0; i < stream.size(); i += chunk) {
        parser.append(std::string_view(stream).substr(i, chunk));
        while (auto response = parser.next()) got.push_back(std::move(*response));
        // Checked after each chunk, because a 5000-byte body that was collected and discarded
        // later would pass the checks below but not this one.
        EXPECT_LE(parser.buffered(), 400u);
      }
      ASSERT_EQ(got.size(), 3u);
      const auto& odd = as<FetchData>(got[0]);
      EXPECT_EQ(odd.sequenceNumber, 1u);
      EXPECT_EQ(odd.uid, c.uid);
      // The notes for a passed-by literal and for a cut line both contain this word. After a cut,
      // the parse error for the truncated text may stand before the note, so the test searches and
      // does not compare whole strings.
      EXPECT_NE(odd.unreadable.find("bytes"), std::string::npos) << odd.unreadable;
      ASSERT_EQ(odd.sections.size(), c.sections.size());
      for (size_t i = 0; i < c.sections.size(); ++i) EXPECT_EQ(odd.sections[i].data, c.sections[i]);
      const auto& next = as<FetchData>(got[1]);
      EXPECT_EQ(next.uid, 6u);
      EXPECT_TRUE(next.unreadable.empty()) << next.unreadable;
      EXPECT_EQ(got[2].tag, "A1");
      EXPECT_EQ(parser.buffered(), 0u);
    }
  }
}

TEST(ResponseParser, MalformedInputGivesProtocolErrors) {
  // In the last row the FETCH itself reads well. The extra bytes are found after
  // parseFetchAttributes has returned, outside the try block that turns errors into a note, so
  // this error is thrown.
  const std::string cases[] = {
      "* 1 FROB\r\n",
      "* LIST (\\Noselect \"/\" x\r\n",
      "* LIST () \"//\" x\r\n",
      "* BOGUS\r\n" "trailing",
      "A1 MAYBE fine\r\n",
      "A1\r\n",
      "*\r\n",
      "\r\n",
      "* 1 FETCH (UID 1)\r\n" "trailing",
  };
  for (const auto& input : cases) {
    SCOPED_TRACE(input.substr(0, 40));
    try {
      ResponseParser::parse(input);
      // The BOGUS row becomes OtherData, which parse() returns before it looks for leftover bytes,
      // so reaching this line is right for that row alone.
      if (input.rfind("* BOGUS", 0) == 0) continue;  // unknown responses are kept raw
      ADD_FAILURE() << "parsed";
    } catch (const ImapError& error) {
      EXPECT_EQ(error.kind(), ImapError::Kind::protocol);
    }
  }
}

// A FETCH response is framed before it is read, so one the client cannot
// read whole still gives what it could read, and says what it could not.
TEST(ResponseParser, AnUnreadableFetchKeepsWhatCouldBeRead) {
  const std::string header = "Message-ID: <deep@example.com>\r\n\r\n";
  const std::string envelope =
      "ENVELOPE (NIL \"Deep\" ((NIL NIL \"ann\" \"example.com\")) NIL NIL NIL NIL NIL NIL \"<deep@example.com>\")";
  struct Case {
    std::string input;
    std::optional<uint32_t> uid;
    bool flags;
    bool envelope;
    bool header;
  };
  // The first row nests 70 lists where the default limit is 64: only BODYSTRUCTURE is lost, and
  // the BODY[HEADER] after it is still read. The short ENVELOPE likewise leaves the FLAGS after
  // it. A UID of 99999999999 is over the 32-bit maximum of 4294967295 and stays absent, not
  // truncated. Where the line ends before the closing parenthesis, the attributes already read are
  // kept.
  const Case cases[] = {
      {"* 1 FETCH (UID 5 FLAGS (\\Seen) " + envelope + " BODYSTRUCTURE " + std::string(70, '(') +
           "\"text\" \"plain\" NIL NIL NIL \"7bit\" 1 1" + std::string(70, ')') + " BODY[HEADER] {" +
           std::to_string(header.size()) + "}\r\n" + header + ")\r\n",
       5, true, true, true},
      {"* 1 FETCH (UID 5 " + envelope + " BODYSTRUCTURE (\"text\"))\r\n", 5, false, true, false},
      {"* 1 FETCH (UID 5 ENVELOPE (\"date\" \"subject\") FLAGS ())\r\n", 5, true, false, false},
      {"* 1 FETCH (UID 5 FLAGS (\\Seen)\r\n", 5, true, false, false},
      {"* 1 FETCH (UID 5 BODY[1] \"unterminated)\r\n", 5, false, false, false},
      {"* 1 FETCH (UID 5 BODY[1 \"x\")\r\n", 5, false, false, false},
      {"* 1 FETCH (X " + std::string(100, '(') + std::string(100, ')') + " UID 5)\r\n", 5, false, false, false},
      {"* 1 FETCH (FLAGS () UID x)\r\n", std::nullopt, true, false, false},
      {"* 1 FETCH (UID 99999999999)\r\n", std::nullopt, false, false, false},
      {"* 1 FETCH (UID\r\n", std::nullopt, false, false, false},
      {"* 1 FETCH " + std::string(200, '(') + "\r\n", std::nullopt, false, false, false},
      {"* 1 FETCH (BODYSTRUCTURE " + std::string(500, '(') + "\r\n", std::nullopt, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 60));
    auto fetch = as<FetchData>(ResponseParser::parse(c.input));
    EXPECT_EQ(fetch.sequenceNumber, 1u);
    EXPECT_FALSE(fetch.unreadable.empty());
    EXPECT_EQ(fetch.uid, c.uid);
    EXPECT_EQ(fetch.flags.has_value(), c.flags);
    EXPECT_EQ(fetch.envelope.has_value(), c.envelope);
    if (c.envelope) {
      EXPECT_EQ(fetch.envelope->messageID, "<deep@example.com>");
    }
    // A section whose bracket or string never closes must not be stored half read, so only the row
    // with a readable header has one.
    EXPECT_EQ(fetch.sections.size(), c.header ? 1u : 0u);
    EXPECT_FALSE(fetch.bodyStructure);
  }
  // The stream goes on with the next response.
  ResponseParser stream;
  stream.append(cases[0].input + "* 2 FETCH (UID 6)\r\n");
  EXPECT_FALSE(as<FetchData>(*stream.next()).unreadable.empty());
  EXPECT_EQ(as<FetchData>(*stream.next()).uid, 6u);
}

TEST(ResponseParser, ParsesARecordedDovecotSession) {
  const char* source = std::getenv("QUILLMERE_SOURCE_DIR");
  // Checked first and fatally, because building a std::string from a null pointer is undefined
  // behaviour.
  ASSERT_NE(source, nullptr);
  // Binary mode keeps each CRLF as it is on every platform; literal lengths count those bytes, so
  // a translated line break would upset the framing.
  std::ifstream file(std::string(source) + "/MailCore/net/imap/ResponseParser_corpus/dovecot-session", std::ios::binary);
  std::string session((std::istreambuf_iterator<char>(file)), {});
  ASSERT_GT(session.size(), 1000u);
  ResponseParser parser;
  size_t tagged = 0, fetches = 0;
  for (size_t i = 0; i < session.size(); i += 97) {
    parser.append(std::string_view(session).substr(i, 97));
    while (auto response = parser.next()) {
      if (response->kind == Response::Kind::tagged) {
        ++tagged;
        EXPECT_EQ(response->status.status, ResponseStatus::ok) << response->tag;
      }
      if (auto* fetch = std::get_if<FetchData>(&response->data); fetch && fetch->bodyStructure) {
        ++fetches;
        if (fetch->uid == 2u) {
          auto parts = flattenedParts(*fetch->bodyStructure);
          ASSERT_EQ(parts.size(), 4u);
          EXPECT_EQ(parts[3].filename, "ré.eml");
          EXPECT_EQ(fetch->envelope->subject, "Café parts");
          EXPECT_EQ(fetch->envelope->to[0].members.size(), 2u);
        }
      }
    }
  }
  // The totals catch responses lost by the framing, which the checks inside the loop cannot see
  // because they run only on what arrives.
  EXPECT_EQ(tagged, 14u);
  EXPECT_EQ(fetches, 3u);
}

}  // namespace
}  // namespace quillmere::imap
