// Header-fetch rate of the IMAP client against a local Dovecot: the items
// the header sync asks for (envelope, internal date, flags, size, body
// structure, full header) for 10,000 messages, beside a raw
// UID FETCH 1:* (UID FLAGS) on the same connection in the same run.

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "net/imap/ImapClient.h"
#include "tests/support/Dovecot.h"

using namespace quillmere;
using namespace quillmere::imap;
using testing::Dovecot;

namespace {

constexpr int kMessages = 10000;

// Message n replies to n - 1 and also references n - 2, so the folder forms one long thread; for n
// = 1 those ids (0 and -1) match no message. The sender repeats after 97 messages, while the Date
// is the same everywhere. The encoded subject, the address group in Cc and the two-part body give
// the envelope and body structure more to parse than plain text would.
std::string message(int n) {
  std::string body = "Line of text for message " + std::to_string(n) + ".\r\n";
  return "From: \"Sender " + std::to_string(n % 97) + "\" <sender" + std::to_string(n % 97) +
         "@example.com>\r\nTo: Alice <alice@example.com>, bob@example.org\r\nCc: team: carol@example.net;\r\n"
         "Subject: =?utf-8?q?Status_report_n=C2=BA?= " + std::to_string(n) +
         "\r\nDate: Sun, 13 Dec 2026 09:00:00 +0000\r\nMessage-ID: <bench-" + std::to_string(n) +
         "@example.com>\r\nIn-Reply-To: <bench-" + std::to_string(n - 1) + "@example.com>\r\nReferences: <bench-" +
         std::to_string(n - 2) + "@example.com> <bench-" + std::to_string(n - 1) +
         "@example.com>\r\nList-Unsubscribe: <mailto:leave@example.com>\r\nMIME-Version: 1.0\r\n"
         "Content-Type: multipart/alternative; boundary=\"b\"\r\n\r\n--b\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" +
         body + "--b\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<p>" + body + "</p>\r\n--b--\r\n";
}

// Reads a monotonic clock, so a change of the system time during a run cannot distort the result.
double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main() {
  // The test CA is trusted before anything connects, because the client's TLS handshake with the
  // local server depends on it.
  testing::TestCA::shared().trust();
  Dovecot server;
  std::vector<std::string> messages;
  messages.reserve(kMessages);
  for (int i = 1; i <= kMessages; ++i) messages.push_back(message(i));
  server.seed("alice", "INBOX", messages, "S");

  ConnectionSettings settings;
  settings.host = Dovecot::kHost;
  settings.port = server.imapsPort();
  ImapClient client(settings);
  client.connect();
  client.login("alice", "alice-password");
  auto selected = client.select("INBOX");
  std::printf("messages in INBOX: %u\n", selected.messageCount);

  for (const char* pass : {"first (server builds its cache)", "second"}) {
    // The clock restarts for each pass, and connecting, logging in and selecting are already done,
    // so a pass times only the fetch and the parsing of its replies.
    auto start = std::chrono::steady_clock::now();
    // The bounds are UIDs, not positions. They cover the whole folder only while the freshly
    // seeded mailbox numbers its messages 1 to 10,000 without gaps; the printed header count shows
    // whether that held.
    auto summaries = client.fetchByUID(1, kMessages, FetchItems::headers());
    double elapsed = seconds(start);
    std::printf("header fetch, %s: %zu headers in %.3f s = %.0f headers/s\n", pass, summaries.size(), elapsed,
                summaries.size() / elapsed);
  }
  // Runs after both header passes, so the flags figure is also taken from a server that has
  // already read these messages.
  auto start = std::chrono::steady_clock::now();
  auto flags = client.fetchFromUID(1, FetchItems::flagsOnly());
  double elapsed = seconds(start);
  std::printf("raw UID FETCH 1:* (UID FLAGS): %zu messages in %.3f s = %.0f messages/s\n", flags.size(), elapsed,
              flags.size() / elapsed);
  client.logout();
  return 0;
}
