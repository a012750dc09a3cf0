#include "engine/OutboxSender.h"

#include <functional>
#include <vector>

#include "engine/ConnectFailure.h"
#include "engine/RoleFolder.h"
#include "engine/ServerSettings.h"
#include "engine/TimeLimit.h"
#include "engine/UserMessage.h"
#include "net/imap/ImapClient.h"
#include "net/imap/ImapError.h"
#include "net/imap/MessageSummary.h"
#include "net/smtp/MessageBuilder.h"
#include "net/smtp/SmtpClient.h"
#include "platform/Log.h"
#include "store/StopRecovery.h"
#include "store/Store.h"

namespace quillmere::OutboxSender {

Sent sendOverSMTP(OutgoingContext& context, const OutgoingMessage& message,
                 const std::function<void(const Sent&)>& accepted, const SmtpClient::HandingOver& handingOver) {
  const Account& account = context.account;
  Sent sent{makeEmail(message, account), {}};
  sent.email.date = context.now();
  SmtpClient::Options options = smtpOptions(account);
  options.limits = context.smtpLimits;
  SmtpClient client(options);

  std::string secret = context.credential(account, context.password);
  try {
    client.connect();
  } catch (...) {
    throw ConnectFailure::unreachable(account.smtpHost);
  }
  try {
    signIn(client, account, secret);
  } catch (...) {
    client.disconnect();
    throw;
  }
  try {
    sent.bytes = client.send(sent.email, handingOver);
  } catch (const TimeoutError& timeout) {
    // The server may have taken the message before it fell silent: sending
    // it again by itself could deliver it twice, so this failure is final.
    client.disconnect();
    throw ConnectFailure::sendingFailed(userMessage(timeout));
  } catch (...) {
    client.disconnect();
    throw;
  }
  if (accepted) accepted(sent);
  client.disconnect();
  return sent;
}

namespace {

// Whether the folder holds a message with that Message-ID; false when the
// server refuses the search.
bool folderHoldsMessageID(OutgoingContext& context, const FolderRecord& folder, const std::string& messageID) {
  imap::ImapClient& client = *context.server;
  context.select(folder.path, client);
  try {
    return !client.searchHeader("Message-ID", messageID).empty();
  } catch (const imap::ImapError& error) {
    if (error.kind() != imap::ImapError::Kind::commandFailed) throw;
    return false;
  }
}

// Whether the folder already holds a message with the Message-ID of `bytes`.
// Asked only of copies a stop may have left behind; a server that cannot
// say gets the copy again (two copies lose less than none).
bool folderHolds(OutgoingContext& context, const FolderRecord& folder, const std::string& bytes) {
  auto ids = imap::MessageID::parseList(imap::HeaderFields::parse(bytes).value("Message-ID").value_or(""));
  if (ids.empty()) return false;
  return folderHoldsMessageID(context, folder, ids.front().bracketed());
}

}  // namespace

void copyToSent(OutgoingContext& context, const std::string& bytes, bool mayBeThere) {
  if (context.account.provider == Provider::gmail || !context.server || !context.server->isConnected()) return;
  bool copied = false;
  try {
    auto folder = folderWithRole(*context.store, context.account.id, FolderRole::sent, "Sent");
    if (!folder) return;
    context.ensureFolder(*folder, *context.server);
    if (mayBeThere && folderHolds(context, *folder, bytes)) return;
    context.server->append(folder->path, bytes, {"\\Seen"}, std::nullopt);
    copied = true;
  } catch (...) {
    // The message went out; only its copy is missing.
  }
  if (copied && context.afterCopiedToSent) context.afterCopiedToSent();
}

namespace {

bool canCopyToSent(const OutgoingContext& context) {
  return context.account.provider == Provider::gmail || (context.server && context.server->isConnected());
}

// What follows an accepted message: \Answered on the replied message, the
// Sent copy, and only then the item leaves the outbox, so a stop anywhere
// before that leaves it for the next step to complete, which looks for the
// copy before making it (the stop may have come after the copy).
void finishAccepted(OutgoingContext& context, std::int64_t id, const OutgoingMessage& message,
                    const std::optional<std::string>& bytes, bool copyMayBeThere) {
  Store& store = *context.store;
  if (message.repliedMessageRowID) {
    try {
      store.setAnswered(*message.repliedMessageRowID);
    } catch (...) {
    }
  }
  if (bytes) copyToSent(context, *bytes, copyMayBeThere);
  try {
    store.completeOutgoing(id);
  } catch (const std::exception& error) {
    Log::sync().error("sent, but couldn't remove it from the outbox: %s", error.what());
    try {
      store.completeOutgoing(id);
    } catch (...) {
    }
  }
  context.requestFullSync();
}

// Items whose sender stopped before the server answered: a copy in the
// Sent folder (Gmail files one itself, other servers may be set up to)
// shows the message went out, and the item is finished as sent. Without one
// nobody can tell, so the item fails saying so instead of going out twice.
// A server that cannot be asked now leaves them for the next step.
void settleInterrupted(OutgoingContext& context) {
  if (!context.server || !context.server->isConnected()) return;
  Store& store = *context.store;
  auto interrupted = StopRecovery::interruptedOutgoing(store, context.account.id);
  if (interrupted.empty()) return;
  std::optional<FolderRecord> sent;
  for (const auto& folder : store.folders(context.account.id)) {
    if (folder.role == FolderRole::sent && context.serverHasPath(folder.path)) {
      sent = folder;
      break;
    }
  }
  for (const auto& item : interrupted) {
    if (sent && folderHoldsMessageID(context, *sent, item.messageID)) {
      finishAccepted(context, item.id, item.message, std::nullopt, true);
    } else {
      store.setOutgoingError(item.id, kInterruptedText);
    }
  }
}

}  // namespace

namespace {

// Whether the failure is the server's own answer (a reply code), which says
// the message was not taken; anything else after the hand-over (a time-out,
// a closed or broken connection, a reply that could not be read) leaves the
// message possibly delivered.
bool isServersAnswer(const std::exception& error) {
  auto refusal = dynamic_cast<const SmtpError*>(&error);
  return refusal && refusal->kind() == SmtpError::Kind::refused && refusal->code() != 0;
}

}  // namespace

bool isTransient(const std::exception& error) {
  if (dynamic_cast<const TimeoutError*>(&error)) return true;
  if (auto failure = dynamic_cast<const ConnectFailure*>(&error)) return failure->kind() == ConnectFailure::Kind::unreachable;
  // 4xx is the server's own "try again later" (greylisting, a busy queue).
  if (auto refusal = dynamic_cast<const SmtpError*>(&error)) return refusal->isTemporary();
  return false;
}

void sendOutbox(OutgoingContext& context) {
  Store& store = *context.store;
  // Nothing of these left the machine: they are simply due again.
  StopRecovery::requeueNeverHandedOver(store, context.account.id);
  // Before the stale release, which would fail them without looking.
  settleInterrupted(context);
  store.releaseStaleClaims(kStaleClaimAge, context.now());
  auto items = store.outbox();
  Date now = context.now();
  std::vector<OutboxItem> due;
  for (auto& item : items) {
    if (item.message.accountID == context.account.id && item.sendAt <= now && item.error.empty() && !item.isSending) {
      due.push_back(std::move(item));
    }
  }
  // Messages a server accepted before the program stopped: they are never
  // sent again, only finished once the Sent copy can be made.
  if (canCopyToSent(context)) {
    for (const auto& accepted : store.acceptedOutgoing(context.account.id)) {
      finishAccepted(context, accepted.id, accepted.message, accepted.bytes, true);
    }
    for (const auto& seen : StopRecovery::handedOverAndSeen(store, context.account.id)) {
      finishAccepted(context, seen.id, seen.message, seen.bytes, true);
    }
  }
  for (const auto& item : due) {
    if (context.isCancelled()) throw CancelledError();
    // The Message-ID is fixed with the first claim, so a stop before the
    // server's answer leaves it to look for in the Sent folder.
    const auto& own = item.message.messageID;
    std::string messageID = own && MessageBuilder::isValidMessageID(*own)
                                ? *own
                                : MessageBuilder::newMessageID(context.account.address);
    auto message = StopRecovery::claimOutgoing(store, item.id, context.now(), messageID);
    if (!message) continue;
    Sent sent;
    bool handedOver = false;
    bool delivered = false;
    auto markAccepted = [&](const Sent& accepted) {
      delivered = true;
      try {
        store.acceptOutgoing(item.id, accepted.bytes);
      } catch (const std::exception& error) {
        Log::sync().error("sent, but couldn't record it in the outbox: %s", error.what());
      }
      if (context.afterAccepted) context.afterAccepted();
    };
    auto handingOver = [&](std::string_view bytes) {
      StopRecovery::handOverOutgoing(store, item.id, bytes);
      handedOver = true;
      if (context.afterHandOver) context.afterHandOver();
    };
    try {
      sent = sendOverSMTP(context, *message, markAccepted, handingOver);
    } catch (const std::exception& error) {
      if (delivered) continue;  // accepted: finished on the next step
      if (handedOver && !isServersAnswer(error)) {
        // Sending it again by itself could deliver it twice; the kept bytes
        // finish it as sent once a reply or a filed copy shows it went.
        store.failOutgoing(item.id, kUnansweredText, std::nullopt);
        continue;
      }
      std::optional<Date> retryAt;
      if (isTransient(error)) retryAt = context.now().adding(30.0 * (item.attempts + 1));
      store.failOutgoing(item.id, userMessage(error), retryAt);
      continue;
    }
    finishAccepted(context, item.id, *message, sent.bytes, false);
  }
}

}  // namespace quillmere::OutboxSender
