// MailEngine::verify: tries an account's settings for real, step by step,
// on short-lived connections of its own.
#include <optional>

#include "engine/ConnectFailure.h"
#include "engine/ImplicitTLSWatch.h"
#include "engine/MailEngine.h"
#include "engine/ServerSettings.h"
#include "engine/TimeLimit.h"
#include "engine/UserMessage.h"
#include "net/imap/ImapClient.h"
#include "net/smtp/SmtpClient.h"

namespace quillmere {
namespace {

constexpr std::chrono::seconds kListLimit{30};

// Connects within the reach limit; a port reached in the clear that turns
// out to speak TLS from the first byte ends the wait for its greeting early,
// as a time-out.
void reach(const ServerAddress& server, const std::function<void()>& connect, const std::function<void()>& cancel) {
  // Declared outside the try block so that the handler can still ask it what it found. A server
  // set to TLS gets no watch, as TLS from the first byte is what the client expects there.
  std::optional<ImplicitTLSWatch> watch;
  if (server.security != ConnectionSecurity::tls) watch.emplace(server, cancel);
  try {
    withTimeout(kConnectLimit, connect, cancel);
  } catch (...) {
    // The watch ends the wait by cancelling the connect, so the error in hand may be no more than
    // that cancellation; a time-out tells the user what really happened.
    if (watch && watch->found()) throw TimeoutError();
    throw;
  }
}

void verifyIMAP(const Account& account, const std::string& password, const std::function<void(ConnectStage)>& stage) {
  imap::ImapClient client(imapSettings(account));
  auto cancel = [&client] { client.cancel(); };
  stage(ConnectStage::reaching);
  try {
    reach(account.imapServer(), [&] { client.connect(); }, cancel);
  } catch (...) {
    throw ConnectFailure::unreachable(account.imapHost);
  }

  stage(ConnectStage::signingIn);
  try {
    withTimeout(kSignInLimit, [&] { signIn(client, account, password); }, cancel);
  } catch (...) {
    // Kept before the disconnect, whose own failure is swallowed so that it cannot stand in for
    // the sign-in's.
    auto error = std::current_exception();
    try {
      client.disconnect();
    } catch (...) {
    }
    throw ConnectFailure::signInFailed(error, account.imapHost);
  }

  stage(ConnectStage::folders);
  try {
    withTimeout(kListLimit, [&] { return client.listMailboxes("*"); }, cancel);
  } catch (const std::exception& error) {
    try {
      client.disconnect();
    } catch (...) {
    }
    throw ConnectFailure::other(userMessage(error));
  }
  // Every IMAP step has passed by now, so a failed logout does not fail the test.
  try {
    client.logout();
  } catch (...) {
  }
}

// Connecting and signing in are the whole check, under one stage with a time limit each; no
// message is sent.
void verifySMTP(const Account& account, const std::string& password, const std::function<void(ConnectStage)>& stage) {
  stage(ConnectStage::sending);
  SmtpClient client(smtpOptions(account));
  auto cancel = [&client] { client.cancel(); };
  try {
    reach(account.smtpServer(), [&] { client.connect(); }, cancel);
    withTimeout(kSignInLimit, [&] { signIn(client, account, password); }, cancel);
  } catch (const std::exception& error) {
    try {
      client.disconnect();
    } catch (...) {
    }
    throw ConnectFailure::sendingFailed(userMessage(error));
  }
  try {
    client.disconnect();
  } catch (...) {
  }
}

}  // namespace

void MailEngine::verify(const Account& account, const std::string& password,
                        const std::function<void(ConnectStage)>& stage) {
  // Lets the steps report without a check of their own when the caller gave no `stage`.
  auto report = [&stage](ConnectStage step) {
    if (stage) stage(step);
  };
  // A failed IMAP step throws out of here, so SMTP is not tried and the last stage reported names
  // the step that failed.
  verifyIMAP(account, password, report);
  verifySMTP(account, password, report);
}

}  // namespace quillmere
