#pragma once
#include <functional>
#include <string>

#include "engine/OutgoingContext.h"
#include "engine/OutgoingEmail.h"
#include "model/OutgoingMessage.h"
#include "net/smtp/Email.h"

namespace quillmere {

// Sending the outbox over SMTP: each due, unclaimed, error-free item of the
// account is claimed, sent on a fresh SMTP connection and marked accepted as
// soon as the server took the message; the replied message is marked
// answered and, except on Gmail (which files sent mail itself), a copy goes
// into the Sent folder; then the item is removed. All of it runs on the
// session's loop thread and blocks.
namespace OutboxSender {

// Seconds a claim may stay without an outcome before it counts as stale.
constexpr double kStaleClaimAge = 600;

// The error of an item whose sender stopped before the server answered and
// whose Message-ID the Sent folder does not hold.
constexpr const char* kInterruptedText =
    "Quillmere stopped while sending this, so it may have been sent. Check with the recipients before trying again.";

// The error of an item whose message was handed to the server when the
// sending failed without the server's answer (a time-out, a closed or broken
// connection): the server may have taken it.
constexpr const char* kUnansweredText =
    "The server didn't confirm it took this, so it may have been sent. Check with the recipients before trying again.";

// What went out: the message value and the bytes the server accepted.
struct Sent {
  Email email;
  std::string bytes;
};

// Opens one SMTP connection, signs in with context.credential, sends and
// disconnects. `handingOver` runs with the message's bytes just before
// they go to the server (SmtpClient::send); a throw from it ends the send
// with nothing of the message sent. Throws ConnectFailure::unreachable(smtpHost) when the
// connection cannot be made (20 s), TimeoutError when the sign-in outruns
// 30 s, ConnectFailure::sendingFailed when a step of the sending itself
// outruns its limit, and the SMTP client's own error for a refused sign-in,
// recipient or message. Returning means the server accepted the message; `accepted` runs
// as soon as it did, before QUIT, and whatever it throws is thrown.
Sent sendOverSMTP(OutgoingContext& context, const OutgoingMessage& message,
                  const std::function<void(const Sent&)>& accepted = {},
                  const SmtpClient::HandingOver& handingOver = {});

// Appends the sent bytes to the account's Sent folder with \Seen (creating
// the folder where there is none); nothing for Gmail or without a
// connection. With `mayBeThere` (finishing after a stop) nothing either when
// the folder already holds the message's Message-ID. Never fails: a failure
// only costs the copy.
void copyToSent(OutgoingContext& context, const std::string& bytes, bool mayBeThere = false);

// Whether a failed send may succeed later: the server could not be reached,
// a step outran its limit, or the server answered with a temporary (4xx)
// refusal.
bool isTransient(const std::exception& error);

// One outbox step for the account: first the items a stop cut off before
// their message was handed to the server go back to the queue; the items a
// server accepted before a stop get their Sent copy and \Answered (when the
// connection allows the copy); the items whose send a stop cut off after
// the hand-over are finished as sent when the Sent folder holds their
// Message-ID, else failed with kInterruptedText; failed items whose
// handed-over message is known to have gone out (a stored message is it or
// refers to it) are finished as sent, with the Sent copy made from their
// kept bytes; then the due items are sent, each claimed with the Message-ID
// it goes out with and its bytes recorded as they are handed over. Failed sends are recorded in the
// outbox, not thrown; one that failed after the hand-over without an answer
// from the server fails for good with kUnansweredText. Throws a store error from reading, claiming or recording a
// failure, and CancelledError when context.isCancelled() turns true
// before the next claim.
void sendOutbox(OutgoingContext& context);

}  // namespace OutboxSender
}  // namespace quillmere
