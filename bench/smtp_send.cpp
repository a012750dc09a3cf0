// Sends 200 messages of about 100 KB to the loopback test SMTP server
// (STARTTLS, AUTH PLAIN) and prints messages per second: once with a fresh
// connection per message, as the outbox sends, and once over one connection.
// The MIME rendering time is printed on its own.
#include <chrono>
#include <cstdio>
#include <random>

#include "net/smtp/MessageBuilder.h"
#include "net/smtp/SmtpClient.h"
#include "platform/TLSTrust.h"
#include "tests/support/SmtpServer.h"

using namespace quillmere;
using Steady = std::chrono::steady_clock;

namespace {

constexpr int kMessages = 200;

// The text stops at the first line that reaches 20,480 bytes, and the HTML adds 37 bytes of tags
// to a copy of it. The 51,200 attachment bytes take 68,268 in base64, so a message comes to
// roughly 107 KB before headers and line breaks. The names and subject hold non-ASCII letters,
// which makes the renderer encode headers too.
Email makeEmail(int number, std::mt19937& random) {
  Email email;
  email.sender = {"Zoë Ångström", "sender@example.test"};
  email.to = {{"Bob Müller", "bob@example.test"}};
  email.cc = {{"", "carol@example.test"}};
  email.subject = "Report " + std::to_string(number) + " — Grüße";
  std::string text;
  while (text.size() < 20 * 1024) text += "A line of the report, with some words in it, number " + std::to_string(text.size()) + ".\n";
  email.text = text;
  email.html = "<html><body><pre>" + text + "</pre></body></html>";
  std::string data(50 * 1024, '\0');
  // Random bytes include NULs and stray line ends, so the attachment cannot travel as plain text.
  // The string already has its full length, and the loop only overwrites it.
  for (char& c : data) c = static_cast<char>(random());
  email.attachments = {{"data.bin", "application/octet-stream", data, "", false}};
  email.messageID = "<bench-" + std::to_string(number) + "@example.test>";
  return email;
}

double elapsed(Steady::duration duration) { return std::chrono::duration<double>(duration).count(); }

}  // namespace

int main() {
  testing::TestCA::shared().trust();
  testing::SmtpServer server;
  std::mt19937 random(42);

  std::vector<Email> emails;
  // All the emails are made before the clock starts, which keeps the random data out of the
  // rendering time.
  for (int i = 0; i < kMessages; ++i) emails.push_back(makeEmail(i, random));
  auto start = Steady::now();
  std::vector<std::string> rendered;
  size_t bytes = 0;
  for (const auto& email : emails) {
    // The rendered text is kept and reused by both sending runs, so neither of them pays for
    // rendering and both send identical bytes.
    rendered.push_back(MessageBuilder::build(email));
    bytes += rendered.back().size();
  }
  double buildTime = elapsed(Steady::now() - start);
  // Dividing by 1024.0 first turns the byte total into floating point, so the average is not cut
  // to a whole number.
  std::printf("render: %d messages, %.0f KB average, %.1f ms total, %.0f messages/s\n", kMessages,
              bytes / 1024.0 / kMessages, buildTime * 1000, kMessages / buildTime);

  SmtpClient::Options options;
  options.host = "localhost";
  options.port = server.port();
  options.security = ConnectionSecurity::startTLS;
  const auto& account = server.options();

  start = Steady::now();
  for (int i = 0; i < kMessages; ++i) {
    // A new client per round puts the connection, the TLS upgrade, the login and the disconnect
    // inside the measured time of every message.
    SmtpClient client(options);
    client.connect();
    client.login(account.user, account.password);
    client.send(emails[i].sender.address, emails[i].envelopeRecipients(), rendered[i]);
    client.disconnect();
  }
  double fresh = elapsed(Steady::now() - start);
  std::printf("send, one connection per message (STARTTLS + AUTH each): %.2f s, %.1f messages/s\n", fresh,
              kMessages / fresh);

  start = Steady::now();
  // The clock is already running here, so the single connection and login count as well, spread
  // over 200 messages. The gap between the two rates is therefore the cost of repeating that
  // setup.
  SmtpClient client(options);
  client.connect();
  client.login(account.user, account.password);
  for (int i = 0; i < kMessages; ++i) client.send(emails[i].sender.address, emails[i].envelopeRecipients(), rendered[i]);
  client.disconnect();
  double reused = elapsed(Steady::now() - start);
  std::printf("send, one connection for all: %.2f s, %.1f messages/s\n", reused, kMessages / reused);

  // The server counts across both runs, so a complete benchmark shows 400 messages. Any other
  // total makes the program exit with 1, which lets a script notice lost or doubled mail.
  size_t received = server.received().size();
  std::printf("server received %zu of %d messages\n", received, 2 * kMessages);
  return received == 2 * kMessages ? 0 : 1;
}
