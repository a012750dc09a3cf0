#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>

#include "net/SignInForms.h"
#include "net/imap/ImapClient.h"
#include "platform/Log.h"
#include "tests/support/EchoedSecrets.h"
#include "tests/support/FloodingImapServer.h"
#include "tests/support/MemoryWatch.h"
#include "tests/support/ScriptedImapServer.h"

namespace quillmere::imap {
namespace {

using ScriptedServer = testing::ScriptedImapServer;

constexpr const char* kGreeting = "* OK [CAPABILITY IMAP4rev1 UIDPLUS MOVE IDLE LITERAL+] ready\r\n";
const std::string kPassword = "hunter2-very-secret";

// Answers LOGIN and SELECT normally and FETCH with `fetchReply`.
ScriptedServer::Script mailbox(std::string fetchReply) {
  return [fetchReply](const std::string& line) -> std::string {
    if (line.find(" LOGIN ") != std::string::npos) return "$TAG OK [CAPABILITY IMAP4rev1 UIDPLUS MOVE IDLE] in\r\n";
    if (line.find(" SELECT ") != std::string::npos) return "* 3 EXISTS\r\n$TAG OK [READ-WRITE] done\r\n";
    if (line.find("FETCH") != std::string::npos) return fetchReply;
    return "$TAG BAD unexpected\r\n";
  };
}

// Three messages: the first two unreadable in some way, the third plain.
// `summaries` answers the fetch of all three, `firstPart` the fetch of the
// first's body; the third's body is "words".
ScriptedServer::Script threeMessages(std::string summaries, std::string firstPart) {
  return [summaries, firstPart](const std::string& line) -> std::string {
    if (line.find(" LOGIN ") != std::string::npos) return "$TAG OK [CAPABILITY IMAP4rev1] in\r\n";
    if (line.find(" SELECT ") != std::string::npos) return "* 3 EXISTS\r\n$TAG OK [READ-WRITE] done\r\n";
    if (line.find("UID FETCH 1:3 ") != std::string::npos) return summaries + "$TAG OK\r\n";
    if (line.find("UID FETCH 1 ") != std::string::npos) {
      return "* 1 FETCH (UID 1 BODY[1] " + firstPart + ")\r\n$TAG OK\r\n";
    }
    if (line.find("UID FETCH 3 ") != std::string::npos) return "* 3 FETCH (UID 3 BODY[1] \"words\")\r\n$TAG OK\r\n";
    return "$TAG BAD unexpected\r\n";
  };
}

// After the first message's part could not be read, the third's arrives and
// the connection stays in use.
void expectTheThirdPartAndTheConnection(ImapClient& client) {
  auto parts = client.fetchParts({{1, "1"}, {3, "1"}}, std::chrono::seconds(10));
  EXPECT_FALSE(parts.count(1));
  ASSERT_EQ(parts[3].size(), 1u);
  EXPECT_EQ(parts[3][0].bytes, "words");
  EXPECT_TRUE(client.isConnected());
  EXPECT_EQ(client.select("INBOX").messageCount, 3u);
}

// The read limit is far above what a scripted answer needs even on a loaded
// machine; only the case that waits for silence asks for a short one.
// A scripted server's address, in the clear.
ConnectionSettings loopback(int port) {
  ConnectionSettings settings;
  settings.host = "127.0.0.1";
  settings.port = port;
  settings.security = TransportSecurity::plain;
  settings.readTimeout = std::chrono::seconds(10);
  return settings;
}

std::unique_ptr<ImapClient> clientFor(const ScriptedServer& server, ParserLimits limits = {},
                                      std::chrono::milliseconds readTimeout = std::chrono::seconds(10)) {
  ConnectionSettings settings = loopback(server.port());
  settings.readTimeout = readTimeout;
  settings.limits = limits;
  return std::make_unique<ImapClient>(settings);
}

TEST(ImapClientBadServer, EveryBadAnswerIsATypedErrorAndClosesTheConnection) {
  struct Case {
    const char* name;
    std::string fetchReply;
    std::optional<ImapError::Kind> expected;  // none: a TimeoutError
  };
  const Case cases[] = {
      {"malformed line", "* 1 FETCH (UID 1)\r\n* 2 FROB\r\n$TAG OK done\r\n", ImapError::Kind::protocol},
      {"garbage", "\x01\x02 nonsense\r\n", ImapError::Kind::protocol},
      {"literal over the limit", "* LIST () \"/\" {900000000}\r\n", ImapError::Kind::responseTooLarge},
      {"line over the limit", "* OK " + std::string(5000, 'a') + "\r\n$TAG OK\r\n", ImapError::Kind::responseTooLarge},
      {"unterminated literal", "* 1 FETCH (UID 1 BODY[1] {100}\r\nonly this$CLOSE", ImapError::Kind::connectionFailed},
      {"closed mid-line", "* 1 FETCH (UID 1 FLA$CLOSE", ImapError::Kind::connectionFailed},
      {"BYE mid-command", "* 1 FETCH (UID 1 FLAGS ())\r\n* BYE shutting down\r\n", ImapError::Kind::bye},
      {"answer to another command", "Z99 OK what\r\n", ImapError::Kind::protocol},
      {"silence", "* 1 FETCH (UID 1 FLAGS ())\r\n", std::nullopt},  // the one TimeoutError
  };
  ParserLimits limits;
  limits.bufferLimit = 4096;
  limits.literalSizeLimit = 1 << 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer server(kGreeting, mailbox(c.fetchReply));
    auto client = clientFor(server, limits, c.expected ? std::chrono::seconds(10) : std::chrono::seconds(1));
    client->connect();
    client->login("ann", kPassword);
    client->select("INBOX");
    try {
      client->fetchByUID(1, 3, FetchItems::headers());
      ADD_FAILURE() << "no error";
    } catch (const ImapError& error) {
      EXPECT_EQ(error.kind(), c.expected) << error.what();
      EXPECT_FALSE(client->isConnected());
    } catch (const TimeoutError& error) {
      EXPECT_FALSE(c.expected) << error.what();
      EXPECT_FALSE(client->isConnected());
    }
    try {
      client->select("INBOX");
      ADD_FAILURE() << "a broken connection was used again";
    } catch (const ImapError& error) {
      EXPECT_EQ(error.kind(), ImapError::Kind::notConnected);
    }
  }
}

// A message the client cannot read whole costs only what could not be read:
// the others of the fetch arrive and the connection stays in use.
TEST(ImapClientBadServer, AnUnreadableMessageHoldsNoOtherBack) {
  const std::string deep = std::string(100, '(') + "\"text\" \"plain\" NIL NIL NIL \"7bit\" 1 1" + std::string(100, ')');
  ScriptedServer server(kGreeting, threeMessages("* 1 FETCH (UID 1 FLAGS (\\Seen) BODYSTRUCTURE " + deep + ")\r\n"
                                                "* 2 FETCH (UID x FLAGS ())\r\n"
                                                "* 3 FETCH (UID 3 BODYSTRUCTURE (\"text\" \"plain\" NIL NIL NIL "
                                                "\"7bit\" 1 1))\r\n",
                                                deep));
  auto client = clientFor(server);
  client->connect();
  client->login("ann", kPassword);
  client->select("INBOX");
  auto summaries = client->fetchByUID(1, 3, FetchItems::headers());
  ASSERT_EQ(summaries.size(), 3u);
  EXPECT_EQ(summaries[0].uid, 1u);
  EXPECT_TRUE(summaries[0].hasFlag("\\Seen"));
  EXPECT_FALSE(summaries[0].bodyStructure);
  EXPECT_NE(summaries[0].unreadable.find("nested too deeply"), std::string::npos) << summaries[0].unreadable;
  EXPECT_FALSE(summaries[1].uid);
  EXPECT_FALSE(summaries[1].unreadable.empty());
  EXPECT_TRUE(summaries[2].unreadable.empty());
  EXPECT_EQ(summaries[2].parts.size(), 1u);

  expectTheThirdPartAndTheConnection(*client);
}

// A message split over several FETCH lines is handed out only once it holds
// all that was asked; a part of one already handed out comes in the last
// group on its own. Read whole, the same answer merges every part.
TEST(ImapClientBadServer, SplitAnswersInGroups) {
  ScriptedServer server(kGreeting, mailbox("* 1 FETCH (UID 1 FLAGS ())\r\n"
                                           "* 2 FETCH (UID 2)\r\n"
                                           "* 3 FETCH (UID 3 FLAGS (\\Seen))\r\n"
                                           "* 2 FETCH (FLAGS (\\Flagged))\r\n"
                                           "* 4 FETCH (UID 4 FLAGS ())\r\n"
                                           "* 1 FETCH (FLAGS (\\Seen))\r\n"
                                           "* 5 FETCH (UID 5 FLAGS ())\r\n"
                                           "$TAG OK done\r\n"));
  auto client = clientFor(server);
  client->connect();
  client->login("ann", kPassword);
  client->select("INBOX");

  std::vector<std::vector<MessageSummary>> groups;
  client->fetchByUID(1, 5, FetchItems::flagsOnly(), 2,
                     [&](std::vector<MessageSummary> group) { groups.push_back(std::move(group)); });
  ASSERT_EQ(groups.size(), 2u);
  ASSERT_EQ(groups[0].size(), 3u);
  EXPECT_EQ(groups[0][0].uid, 1u);
  EXPECT_FALSE(groups[0][0].hasFlag("\\Seen"));
  EXPECT_EQ(groups[0][1].uid, 2u);
  EXPECT_TRUE(groups[0][1].hasFlag("\\Flagged"));
  EXPECT_EQ(groups[0][2].uid, 3u);
  ASSERT_EQ(groups[1].size(), 3u);
  EXPECT_EQ(groups[1][0].uid, 4u);
  EXPECT_EQ(groups[1][1].sequenceNumber, 1u);
  EXPECT_FALSE(groups[1][1].uid);
  EXPECT_TRUE(groups[1][1].hasFlag("\\Seen"));
  EXPECT_EQ(groups[1][2].uid, 5u);

  auto whole = client->fetchByUID(1, 5, FetchItems::flagsOnly());
  ASSERT_EQ(whole.size(), 5u);
  EXPECT_TRUE(whole[0].hasFlag("\\Seen"));
  EXPECT_TRUE(whole[1].hasFlag("\\Flagged"));
  EXPECT_TRUE(client->isConnected());
}

// Bursts of part fetches on the wire at once: each gets its own answers,
// even those the server sends before it has finished the burst before, and
// a refused burst fails alone.
TEST(ImapClientBadServer, BurstsOnTheWireKeepTheirOwnAnswers) {
  std::string firstTag;
  ScriptedServer server(kGreeting, [&](const std::string& line) -> std::string {
    if (line.find(" LOGIN ") != std::string::npos) return "$TAG OK [CAPABILITY IMAP4rev1] in\r\n";
    if (line.find(" SELECT ") != std::string::npos) return "* 3 EXISTS\r\n$TAG OK [READ-WRITE] done\r\n";
    if (line.find("UID FETCH 1 ") != std::string::npos) {
      firstTag = line.substr(0, line.find(' '));
      return "* 1 FETCH (UID 1 BODY[1] \"one\")\r\n";  // finished only after the next burst's answer
    }
    if (line.find("UID FETCH 2 ") != std::string::npos) {
      return "* 2 FETCH (UID 2 BODY[1] \"two\")\r\n" + firstTag + " OK done\r\n$TAG OK done\r\n";
    }
    if (line.find("UID FETCH 3 ") != std::string::npos) return "$TAG NO refused\r\n";
    return "$TAG BAD unexpected\r\n";
  });
  auto client = clientFor(server);
  client->connect();
  client->login("ann", kPassword);
  client->select("INBOX");
  for (std::uint32_t uid : {1u, 2u, 3u}) client->sendParts({{uid, "1"}}, std::chrono::seconds(10));
  EXPECT_EQ(client->burstsInFlight(), 3u);
  auto first = client->receiveParts();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[1].at(0).bytes, "one");
  auto second = client->receiveParts();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[2].at(0).bytes, "two");
  try {
    client->receiveParts();
    ADD_FAILURE() << "the refused burst did not fail";
  } catch (const ImapError& error) {
    EXPECT_EQ(error.kind(), ImapError::Kind::fetchFailed);
  }
  EXPECT_EQ(client->burstsInFlight(), 0u);
  EXPECT_TRUE(client->isConnected());
  EXPECT_EQ(client->select("INBOX").messageCount, 3u);
}

// A message too large to hold is passed by, not held: it arrives without
// what was over the limits and costs neither the others nor the connection.
TEST(ImapClientBadServer, AMessageOverTheLimitsHoldsNoOtherBack) {
  ParserLimits limits;
  limits.bufferLimit = 4096;
  limits.literalSizeLimit = 1 << 20;
  const std::string header = "Subject: hi\r\n\r\n";
  const std::string hugeHeader = "Subject: " + std::string(3 << 20, 'h') + "\r\n\r\n";
  const std::string envelope = "ENVELOPE (NIL \"Big\" NIL NIL NIL NIL NIL NIL NIL \"<big@example.com>\")";
  auto literal = [](const std::string& bytes) { return "{" + std::to_string(bytes.size()) + "}\r\n" + bytes; };
  ScriptedServer server(kGreeting,
                        threeMessages("* 1 FETCH (UID 1 " + envelope + " BODY[HEADER] " + literal(hugeHeader) + ")\r\n"
                                      "* 2 FETCH (UID 2 FLAGS (\\Seen \"" + std::string(8000, 'f') + "\"))\r\n"
                                      "* 3 FETCH (UID 3 BODY[HEADER] " + literal(header) + ")\r\n",
                                      literal(std::string(2 << 20, 'b'))));
  auto client = clientFor(server, limits);
  client->connect();
  client->login("ann", kPassword);
  client->select("INBOX");
  auto summaries = client->fetchByUID(1, 3, FetchItems::headers());
  ASSERT_EQ(summaries.size(), 3u);
  EXPECT_EQ(summaries[0].uid, 1u);
  ASSERT_TRUE(summaries[0].envelope);
  EXPECT_EQ(summaries[0].envelope->subject, "Big");
  EXPECT_TRUE(summaries[0].headers.fields().empty());
  EXPECT_NE(summaries[0].unreadable.find("bytes passed by"), std::string::npos) << summaries[0].unreadable;
  EXPECT_EQ(summaries[1].uid, 2u);
  EXPECT_NE(summaries[1].unreadable.find("cut"), std::string::npos) << summaries[1].unreadable;
  EXPECT_TRUE(summaries[2].unreadable.empty());
  EXPECT_EQ(summaries[2].headers.value("Subject"), "hi");

  expectTheThirdPartAndTheConnection(*client);
}

// Only the server's refusal of the credentials is a failed sign-in; a
// connection lost while signing in is a connection failure.
TEST(ImapClientBadServer, SignInFailuresAreRefusalsOnlyWhenTheServerSaysSo) {
  const std::pair<std::string, ImapError::Kind> cases[] = {
      {"$TAG NO [AUTHENTICATIONFAILED] Invalid credentials\r\n", ImapError::Kind::loginFailed},
      {"* BYE [AUTHENTICATIONFAILED] Invalid credentials\r\n$CLOSE", ImapError::Kind::loginFailed},
      {"* BYE [AUTHORIZATIONFAILED] Not for you\r\n$CLOSE", ImapError::Kind::loginFailed},
      {"* BYE Too many connections\r\n$CLOSE", ImapError::Kind::bye},
      {"* BYE [UNAVAILABLE] Try later\r\n$CLOSE", ImapError::Kind::bye},
      {"", ImapError::Kind::connectionFailed},
      {"* OK still thinking\r\n$CLOSE", ImapError::Kind::connectionFailed},
  };
  for (const auto& [answer, kind] : cases) {
    SCOPED_TRACE(answer);
    ScriptedServer server(kGreeting, [answer](const std::string&) { return answer; });
    auto client = clientFor(server);
    client->connect();
    try {
      client->login("ann", kPassword);
      ADD_FAILURE() << "signed in";
    } catch (const ImapError& error) {
      EXPECT_EQ(error.kind(), kind) << error.what();
    }
    ScriptedServer oauth(kGreeting, [answer](const std::string& line) -> std::string {
      return line.find("AUTHENTICATE") != std::string::npos && answer.starts_with("* BYE") ? answer : std::string();
    });
    if (!answer.starts_with("* BYE")) continue;
    auto second = clientFor(oauth);
    second->connect();
    try {
      second->authenticateXOAUTH2("ann@example.com", "token-abcdef");
      ADD_FAILURE() << "signed in";
    } catch (const ImapError& error) {
      EXPECT_EQ(error.kind(), kind == ImapError::Kind::loginFailed ? ImapError::Kind::authenticationFailed : kind);
    }
  }
}

TEST(ImapClientBadServer, BadGreetings) {
  const std::pair<std::string, ImapError::Kind> cases[] = {
      {"* BYE too busy\r\n", ImapError::Kind::bye},
      {"HTTP/1.1 400 Bad Request\r\n", ImapError::Kind::protocol},
      {"* NO go away\r\n", ImapError::Kind::protocol},
  };
  for (const auto& [greeting, expected] : cases) {
    SCOPED_TRACE(greeting);
    ScriptedServer server(greeting, mailbox(""));
    auto client = clientFor(server);
    try {
      client->connect();
      ADD_FAILURE();
    } catch (const ImapError& error) {
      EXPECT_EQ(error.kind(), expected) << error.what();
    }
  }
}

TEST(ImapClientBadServer, SecretsEchoedByTheServerNeverReachErrorsOrLogs) {
  ScriptedServer server(kGreeting, [](const std::string& line) -> std::string {
    // A hostile or broken server quoting the command back.
    return "$TAG NO [AUTHENTICATIONFAILED] rejected: " + line + "\r\n";
  });
  // A quoted string escapes " and \, so those passwords go out in another
  // form than the one the user typed; that form must be hidden too.
  const std::pair<std::string, std::string> passwords[] = {
      {kPassword, kPassword},
      {"hunter\"2-secret", "hunter\\\"2-secret"},
      {"back\\slash-secret", "back\\\\slash-secret"},
      {"\"\\both\\\"", "\\\"\\\\both\\\\\\\""},
  };
  for (const auto& [password, onTheWire] : passwords) {
    SCOPED_TRACE(password);
    auto client = clientFor(server);
    client->connect();
    try {
      client->login("ann", password);
      ADD_FAILURE();
    } catch (const ImapError& error) {
      EXPECT_EQ(error.kind(), ImapError::Kind::loginFailed);
      std::string text = error.what();
      EXPECT_EQ(text.find(password), std::string::npos) << text;
      EXPECT_EQ(text.find(onTheWire), std::string::npos) << text;
      EXPECT_NE(text.find("<redacted>"), std::string::npos) << text;
      EXPECT_EQ(Log::redact("log line " + onTheWire).find(onTheWire), std::string::npos);
    }
  }

  const std::string token = "ya29.token-abcdef";
  ScriptedServer oauth(kGreeting, [](const std::string& line) -> std::string {
    return "* BYE closing after " + line + "\r\n";
  });
  auto second = clientFor(oauth);
  second->connect();
  try {
    second->authenticateXOAUTH2("ann@example.com", token);
    ADD_FAILURE();
  } catch (const ImapError& error) {
    std::string text = error.what();
    EXPECT_EQ(text.find(token), std::string::npos) << text;
    EXPECT_EQ(text.find("dXNlcj1hbm5AZXhhbXBsZS5jb20"), std::string::npos) << text;  // the encoded form
  }
}

// A server that echoes the LOGIN line cut at its own limit shows the
// password's first characters at the cut, quoted or as a literal, with text
// of its own after them: wherever the cut falls and whatever follows it, no
// four characters of the password reach the error.
TEST(ImapClientBadServer, AnEchoCutAnywhereShowsNoPartOfThePassword) {
  const std::string password = "Correct-Horse-92";
  for (bool literal : {false, true}) {
    // A password beyond ASCII goes out as a literal.
    const std::string sent = literal ? password + "\u00e9" : password;
    for (size_t cut = 10; cut <= 52; ++cut) {
      for (const auto& framing : testing::echoFramings()) {
        // One line of answer, which never ends as a literal's length would.
        if (framing.find('\n') != std::string::npos) continue;
        SCOPED_TRACE((literal ? "literal, cut at " : "quoted, cut at ") + std::to_string(cut) + " then " + framing);
        std::string first;
        ScriptedServer server(kGreeting, [&](const std::string& line) -> std::string {
          std::string echo;
          if (first.empty()) {
            first = line;
            if (literal) return line.ends_with("+}") ? "* OK go on\r\n" : "+ go on\r\n";
            echo = line.substr(0, cut);
          } else {
            echo = (first + " " + line).substr(0, cut);  // the literal after its length, as one line
          }
          if ((echo + framing).ends_with("}")) echo += " ";
          return first.substr(0, first.find(' ')) + " BAD line too long: " + echo + framing + "\r\n";
        });
        auto client = clientFor(server);
        client->connect();
        try {
          client->login("ann", sent);
          ADD_FAILURE();
        } catch (const ImapError& error) {
          ASSERT_EQ(testing::shownRun(error.what(), password), "") << error.what();
        }
      }
    }
  }
}

// XOAUTH2's response echoed cut anywhere, framed anyhow: neither the token
// nor a piece of the response reaches the error.
TEST(ImapClientBadServer, AnEchoedXOAuth2ResponseCutAnywhereShowsNoPartOfIt) {
  const std::string token = "ya29.a0AfH6SMBq-token-0123";
  const std::string response = SignInForms::xoauth2("ann@example.com", token);
  for (const auto& echo : testing::cutEchoes("AUTHENTICATE XOAUTH2 " + response)) {
    if (echo.text.find('\n') != std::string::npos || echo.text.ends_with("}")) continue;
    SCOPED_TRACE(echo.made);
    ScriptedServer server(kGreeting, [&](const std::string&) { return "$TAG NO " + echo.text + "\r\n"; });
    auto client = clientFor(server);
    client->connect();
    try {
      client->authenticateXOAUTH2("ann@example.com", token);
      ADD_FAILURE();
    } catch (const ImapError& error) {
      ASSERT_EQ(testing::shownRun(error.what(), token), "") << error.what();
      ASSERT_EQ(testing::shownRun(error.what(), response), "") << error.what();
    }
  }
}

// A server that answers LIST with lines that never end: the read time-out
// never fires while they keep coming, so the listing stops at its own bounds
// (folders, bytes, time in all) with a clear error and the connection closed.
TEST(ImapClientBadServer, AnEndlessListingStopsAtItsBounds) {
  using Limits = ConnectionSettings::ListLimits;
  struct Case {
    const char* name;
    std::string flood;
    Limits limits;
    std::string error;  // empty: a TimeoutError
  };
  const Limits endless{SIZE_MAX, UINT64_MAX, std::chrono::milliseconds(300)};
  const Case cases[] = {
      {"folders", "* LIST (\\HasNoChildren) \"/\" INBOX\r\n", {}, "the server listed more than 100000 folders"},
      {"bytes", "* LIST (\\HasNoChildren) \"/\" " + std::string(4000, 'f') + "\r\n", {},
       "the server's folder list went past 32 MB"},
      {"attributes", "* LIST (" + std::string(2000, 'a') + " \\HasNoChildren) \"/\" INBOX\r\n", {1'000'000, 1 << 20},
       "the server's folder list went past 1 MB"},
      {"time, nothing kept", "* OK still listing\r\n", endless, ""},
      {"time, a folder a line", "* LIST () \"/\" INBOX\r\n", {SIZE_MAX, UINT64_MAX, std::chrono::milliseconds(50)}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer server(kGreeting, [&](const std::string& line) -> std::string {
      if (line.find(" LOGIN ") != std::string::npos) return "$TAG OK [CAPABILITY IMAP4rev1] in\r\n";
      if (line.find(" LIST ") != std::string::npos) return c.flood + "$FOREVER";
      return "$TAG BAD unexpected\r\n";
    });
    ConnectionSettings settings = loopback(server.port());
    settings.listLimits = c.limits;
    ImapClient client(settings);
    client.connect();
    client.login("ann", kPassword);
    const auto started = std::chrono::steady_clock::now();
    try {
      client.listMailboxes("*");
      ADD_FAILURE() << "listed";
    } catch (const ImapError& error) {
      EXPECT_EQ(error.kind(), ImapError::Kind::responseTooLarge);
      EXPECT_EQ(error.what(), c.error);
    } catch (const TimeoutError&) {
      EXPECT_EQ(c.error, "");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
    EXPECT_FALSE(client.isConnected());
  }
}

TEST(ImapClientBadServer, StartTLSIsNeverSkipped) {
  ScriptedServer server("* OK [CAPABILITY IMAP4rev1] no tls here\r\n", mailbox(""));
  ConnectionSettings settings;
  settings.host = "127.0.0.1";
  settings.port = server.port();
  settings.security = TransportSecurity::startTLS;
  ImapClient client(settings);
  try {
    client.connect();
    ADD_FAILURE();
  } catch (const ImapError& error) {
    EXPECT_EQ(error.kind(), ImapError::Kind::connectionFailed);
    EXPECT_FALSE(client.isConnected());
  }
}

TEST(ImapClientBadServer, AppendWaitsForTheGoAheadWithoutLiteralPlus) {
  std::string appendTag;
  std::string received;
  ScriptedServer server("* OK [CAPABILITY IMAP4rev1 UIDPLUS] ready\r\n", [&](const std::string& line) -> std::string {
    if (line.find(" LOGIN ") != std::string::npos) return "$TAG OK [CAPABILITY IMAP4rev1 UIDPLUS] in\r\n";
    if (line.find(" APPEND ") != std::string::npos) {
      appendTag = line.substr(0, line.find(' '));
      EXPECT_NE(line.find("{11}"), std::string::npos) << line;  // synchronising literal
      return "+ go ahead\r\n";
    }
    received = line;
    return appendTag + " OK [APPENDUID 77 12] appended\r\n";
  });
  auto client = clientFor(server);
  client->connect();
  client->login("ann", kPassword);
  EXPECT_EQ(client->append("Drafts", "hello world", {"\\Draft", "bad flag"}, std::nullopt), std::vector<uint32_t>{12});
  EXPECT_EQ(received, "hello world");
}

TEST(ImapClientBadServer, IdleReconnectsAndSignsInAgainAfterTheServerDrops) {
  std::atomic<int> logins{0};
  ScriptedServer server(kGreeting, [&](const std::string& line) -> std::string {
    if (line.find(" LOGIN ") != std::string::npos) {
      ++logins;
      return "$TAG OK [CAPABILITY IMAP4rev1 IDLE] in\r\n";
    }
    if (line.find(" EXAMINE ") != std::string::npos) return "* 4 EXISTS\r\n$TAG OK [READ-ONLY] done\r\n";
    if (line.find(" IDLE") != std::string::npos) {
      if (logins == 1) return "+ idling\r\n* BYE restarting\r\n$CLOSE";
      return "+ idling\r\n* 5 EXISTS\r\n";
    }
    if (line == "DONE") return "";
    return "$TAG OK\r\n";
  });
  IdleSettings idleSettings;
  idleSettings.reconnectMinDelay = std::chrono::milliseconds(20);
  auto session = IdleSession::start(loopback(server.port()), Credentials{"ann", kPassword, nullptr}, "INBOX", idleSettings);
  std::vector<IdleEvent::Kind> kinds;
  while (auto event = session->next(std::chrono::seconds(5))) {
    kinds.push_back(event->kind);
    if (event->kind == IdleEvent::Kind::exists && event->number == 5) break;
  }
  // The EXISTS reported once back and the server's next may wait as one.
  ASSERT_GE(kinds.size(), 2u);
  EXPECT_EQ(kinds.front(), IdleEvent::Kind::bye);
  EXPECT_EQ(kinds.back(), IdleEvent::Kind::exists);
  EXPECT_EQ(logins, 2);
  EXPECT_FALSE(session->hasEnded());
  session->done();
  EXPECT_TRUE(session->hasEnded());
}

// A server that floods a command with an answer that never ends: each
// command stops at the bounds of what it asked (messages, their lines and
// bytes, a least rate of progress) with a clear error and the connection
// closed, and the process stays within 200 MB of where it started. Before
// the bounds, these grew by gigabytes or ran for ever.
using Flood = testing::FloodingImapServer::Flood;
constexpr uint64_t kMemoryBound = 200ull << 20;
constexpr auto kFloodTimeLimit = std::chrono::seconds(30);

// Runs `action` against a watch that cancels it once the process grows past
// the bound or the time limit passes; returns what it failed with.
template <typename Cancel>
std::string floodedFailure(const std::function<void()>& action, Cancel cancel, uint64_t& growth) {
  std::atomic<bool> finished{false};
  std::atomic<bool> overMemory{false};
  testing::MemoryWatch watch(kMemoryBound, [&] {
    overMemory = true;
    cancel();
  });
  std::thread clock([&] {
    auto until = std::chrono::steady_clock::now() + kFloodTimeLimit;
    while (!finished && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!finished) cancel();
  });
  std::string failure = "(no failure)";
  try {
    action();
  } catch (const ImapError& error) {
    failure = error.what();
  } catch (const std::exception& error) {
    failure = std::string(overMemory ? "grew past the memory bound: " : "ran past the time limit: ") + error.what();
  }
  finished = true;
  clock.join();
  growth = watch.peakGrowth();
  return failure;
}

TEST(ImapClientBadServer, EveryFloodedCommandStopsAtItsBounds) {
  struct Case {
    Flood flood;
    std::function<void(ImapClient&)> command;
    std::string error;
  };
  const ImapClient::SummaryGroup dropGroup = [](std::vector<MessageSummary>) {};
  const Case cases[] = {
      {Flood::otherMessages, [](ImapClient& c) { c.fetchBySequence(1, 3, FetchItems::headers()); },
       "the server sent more than 1048 responses to FETCH"},
      {Flood::otherMessages, [&](ImapClient& c) { c.fetchByUID(1, 3, FetchItems::flagsOnly(), 1000, dropGroup); },
       "the server sent more than 1048 responses to UID FETCH"},
      {Flood::headerMessages, [&](ImapClient& c) { c.fetchFromUID(4, FetchItems::headers(), 250, dropGroup); },
       "the server answered more messages than the UID FETCH of 100 asked for"},
      {Flood::headerMessages, [](ImapClient& c) { c.fetchFromUID(4, FetchItems::headers()); },
       "the server answered more messages than the UID FETCH of 100 asked for"},
      {Flood::search, [](ImapClient& c) { c.searchHeader("Message-ID", "<m1@example.com>"); },
       "the server's SEARCH found more messages than the folder holds"},
      {Flood::search, [](ImapClient& c) { c.search({.fromUID = 2, .subject = "hello"}); },
       "the server's SEARCH found more messages than the folder holds"},
      {Flood::repeatedPart, [](ImapClient& c) { c.fetchPart(2, "1"); },
       "the server sent more than 1016 responses to FETCH"},
      {Flood::hugeLiteral, [](ImapClient& c) { c.fetchByUID(1, 3, FetchItems::headers()); },
       "the server's answer to UID FETCH went past 131 MB"},
      {Flood::trickle, [](ImapClient& c) { c.fetchByUID(1, 3, FetchItems::flagsOnly()); },
       "the server kept sending for too long without answering UID FETCH"},
      {Flood::selectStorm, [](ImapClient& c) { c.select("Archive"); },
       "the server sent more than 1000000 responses to SELECT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::FloodingImapServer::name(c.flood));
    testing::FloodingImapServer server(c.flood);
    ConnectionSettings settings = loopback(server.port());
    // Only the trickle meets the time bound: the others' bounds on lines and
    // bytes must hold however slowly a loaded machine reads.
    if (c.flood == Flood::trickle) settings.answerBounds.stall = std::chrono::milliseconds(300);
    ImapClient client(settings);
    client.connect();
    client.login("ann", kPassword);
    if (c.flood != Flood::selectStorm) client.select("INBOX");
    uint64_t growth = 0;
    auto failure = floodedFailure([&] { c.command(client); }, [&] { client.cancel(); }, growth);
    EXPECT_EQ(failure, c.error);
    EXPECT_LT(growth, kMemoryBound);
    EXPECT_FALSE(client.isConnected());
  }
}

// A flood during IDLE ends the session with a `failed` event that says what
// the server did, rather than reconnecting to it for ever; while it lasts
// the events wait coalesced, never one per line.
TEST(ImapClientBadServer, AFloodDuringIdleEndsTheSessionWithItsFault) {
  const std::pair<Flood, std::string> cases[] = {
      {Flood::idleStorm, "the server sent more than 100000 responses to IDLE"},
      {Flood::idleLiteral, "the server's answer to IDLE went past 16 MB"},
      {Flood::idleContinuations, "the server sent more than 100000 responses to IDLE"},
  };
  for (const auto& [flood, error] : cases) {
    SCOPED_TRACE(testing::FloodingImapServer::name(flood));
    testing::FloodingImapServer server(flood);
    IdleSettings idleSettings;
    idleSettings.reconnectMinDelay = std::chrono::milliseconds(20);
    auto session = IdleSession::start(loopback(server.port()), Credentials{"ann", kPassword, nullptr}, "INBOX", idleSettings);
    std::vector<IdleEvent> events;
    uint64_t growth = 0;
    auto failure = floodedFailure(
        [&] {
          // Slower than the server, as a busy consumer is: what waits meanwhile is what costs memory.
          while (auto event = session->next()) {
            events.push_back(*event);
            if (events.size() == 10'000) break;  // one per line: it would take hours to drain
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        },
        [&] { session->done(); }, growth);
    EXPECT_LT(growth, kMemoryBound);
    EXPECT_FALSE(events.empty());
    if (!events.empty()) {
      EXPECT_EQ(events.back().kind, IdleEvent::Kind::failed);
      EXPECT_EQ(events.back().text, error);
    }
    EXPECT_LT(events.size(), 1000u);
    EXPECT_TRUE(session->hasEnded());
  }
}

}  // namespace
}  // namespace quillmere::imap
