// The outgoing side of a session against the loopback test servers:
// 10,000 queued flag changes in one folder pushed to Dovecot (seconds and
// commands sent), and 200 outbox items of about 100 KB sent over SMTP, each
// on its own connection with its copy appended to Sent (messages per second).
#include <chrono>
#include <cstdio>
#include <random>

#include "engine/OutboxSender.h"
#include "engine/PushChanges.h"
#include "tests/support/Dovecot.h"
#include "tests/support/SessionStandIn.h"
#include "tests/support/SmtpServer.h"

using namespace quillmere;
using Steady = std::chrono::steady_clock;

namespace {

constexpr int kFlagChanges = 10'000;
constexpr int kMessages = 200;

double since(Steady::time_point start) { return std::chrono::duration<double>(Steady::now() - start).count(); }

// The text grows until it reaches 25,600 bytes, overshooting by less than one line, and the HTML
// repeats it with 11 bytes of tags. The 46,080 attachment bytes become 61,440 in base64, which
// gives about 110 KB before headers and line breaks.
OutgoingMessage outgoing(const std::string& accountID, int number, std::mt19937& random) {
  OutgoingMessage message;
  message.accountID = accountID;
  message.to = {{"Bob Müller", "bob@example.test"}};
  message.subject = "Report " + std::to_string(number);
  while (message.text.size() < 25 * 1024) message.text += "A line of the report, number " + std::to_string(message.text.size()) + ".\n";
  message.html = "<pre>" + message.text + "</pre>";
  Bytes data(45 * 1024);
  // Keeps the low eight bits of each generated number. The generator is passed by reference, so
  // successive messages get different data.
  for (auto& byte : data) byte = static_cast<std::uint8_t>(random());
  message.attachments = {{"data.bin", "application/octet-stream", data}};
  return message;
}

}  // namespace

int main() {
  testing::TestCA::shared().trust();
  testing::Dovecot::Options options;
  options.users = {{"bench", "bench-password"}};
  testing::Dovecot dovecot(options);
  std::vector<std::string> messages;
  for (int n = 1; n <= kFlagChanges; ++n) messages.push_back(testing::Dovecot::sampleMessage(n));
  dovecot.seed("bench", "INBOX", messages);

  testing::SessionStandIn session(dovecot, "bench");
  auto rows = session.ingest("INBOX");
  std::vector<std::int64_t> ids;
  // The map is keyed by UID, but the store marks messages by its own row ids, so only the row is
  // collected.
  for (const auto& [uid, row] : rows) ids.push_back(row);
  // Makes the 10,000 changes in the local store first; the timed push below is what carries them
  // to the server.
  session.store->setSeen(true, ids);
  auto context = session.context();
  // Drops the commands recorded while the folder was ingested, so that the counts printed below
  // belong to the push alone.
  session.tap().clear();
  auto start = Steady::now();
  pushPendingChanges(context, session.client());
  double seconds = since(start);
  std::printf("push: %d flag changes in one folder: %.2f s, %zu commands (%d UID STORE, %d SELECT)\n",
              kFlagChanges, seconds, session.tap().lines().size(), session.tap().count("UID STORE"),
              session.tap().count("SELECT"));

  testing::SmtpServer smtp;
  session.account.smtpHost = "localhost";
  session.account.smtpPort = smtp.port();
  session.account.smtpSecurity = ConnectionSecurity::startTLS;
  session.account.username = smtp.options().user;
  // The first context was made before the account had its SMTP settings, so a new one is taken.
  // The password is set afterwards because this assignment replaces the whole context.
  context = session.context();
  context.password = smtp.options().password;
  std::mt19937 random(42);
  Date now = Date::now();
  // Building and storing the messages happens before the clock restarts, so the rate covers
  // sending only. The fixed seed of 42 repeats the same attachment bytes in every run.
  for (int i = 0; i < kMessages; ++i) session.store->enqueueOutgoing(outgoing(session.account.id, i, random), now);
  start = Steady::now();
  OutboxSender::sendOutbox(context);
  seconds = since(start);
  // The received and left counts tell whether the rate stands for all 200 messages: a full run
  // shows 200 received and 0 left.
  std::printf("outbox: %d messages of about 100 KB, a connection each, copies to Sent: %.2f s, %.1f messages/s "
              "(%zu received, %zu left)\n",
              kMessages, seconds, kMessages / seconds, smtp.received().size(), session.store->outbox().size());
  return 0;
}
