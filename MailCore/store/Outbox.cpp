#include "store/DraftRows.h"
#include "store/Payload.h"
#include "store/StopRecovery.h"
#include "store/Store.h"

namespace quillmere {

namespace {

// A row of (id, payload, bytes): the message as sent, for its Sent copy.
AcceptedOutgoing acceptedFrom(const sql::Row& row) {
  auto message = decodePayload<OutgoingMessage>(row, 1);
  if (!message) message.emplace();  // the copy can still be made from the bytes
  auto bytes = row.blob(2);
  return AcceptedOutgoing{row.int64(0), std::move(*message), std::string(bytes.begin(), bytes.end())};
}

}  // namespace

std::int64_t Store::enqueueOutgoing(const OutgoingMessage& message, Date sendAt,
                                    std::optional<std::int64_t> sentDraftID) {
  auto payload = encodePayload(message);
  return writer().write([&](sql::Connection& c) {
    c.run("INSERT INTO outbox (accountId, payload, sendAt) VALUES (?, ?, ?)", message.accountID, payload,
          sendAt.secondsSince1970);
    auto id = c.lastInsertRowID();
    if (sentDraftID) deleteDraftIn(c, *sentDraftID);
    return id;
  });
}

std::optional<OutgoingMessage> Store::removeOutgoing(std::int64_t id) {
  return writer().write([&](sql::Connection& c) -> std::optional<OutgoingMessage> {
    bool found = false;
    std::optional<OutgoingMessage> message;
    c.each("SELECT payload FROM outbox WHERE id = ? AND claimedAt IS NULL", [&](const sql::Row& row) {
      found = true;
      message = decodePayload<OutgoingMessage>(row, 0);
    }, id);
    if (!found) return std::nullopt;
    c.run("DELETE FROM outbox WHERE id = ? AND claimedAt IS NULL", id);
    return message;
  });
}

void Store::setOutgoingError(std::int64_t id, const std::string& error) {
  writer().write([&](sql::Connection& c) {
    if (error.empty()) {
      c.run("UPDATE outbox SET error = '', attempts = 0 WHERE id = ? AND claimedAt IS NULL", id);
    } else {
      c.run("UPDATE outbox SET error = ?, claimedAt = NULL WHERE id = ? AND acceptedBytes IS NULL", error, id);
    }
  });
}

std::vector<OutboxItem> Store::outbox() {
  return writer().read([](sql::Connection& c) {
    std::vector<OutboxItem> items;
    c.each("SELECT id, payload, sendAt, error, claimedAt, attempts FROM outbox WHERE acceptedBytes IS NULL ORDER BY sendAt",
           [&](const sql::Row& row) {
             auto message = decodePayload<OutgoingMessage>(row, 1);
             if (!message) return;
             items.push_back(OutboxItem{row.int64(0), std::move(*message), Date::fromUnix(row.real(2)), row.text(3),
                                        !row.isNull(4), row.integer(5)});
           });
    return items;
  });
}

int Store::releaseStaleClaims(double olderThan, Date now) {
  return writer().write([&](sql::Connection& c) {
    c.run(
        "UPDATE outbox SET claimedAt = NULL,\n"
        "    error = 'Quillmere stopped while sending this. Check your Sent folder before trying again.'\n"
        "WHERE claimedAt IS NOT NULL AND claimedAt < ? AND acceptedBytes IS NULL",
        now.secondsSince1970 - olderThan);
    return c.changes();
  });
}

std::optional<OutgoingMessage> Store::claimOutgoing(std::int64_t id, Date now) {
  return StopRecovery::claimOutgoing(*this, id, now, "");
}

std::optional<OutgoingMessage> StopRecovery::claimOutgoing(Store& store, std::int64_t id, Date now,
                                                           const std::string& messageID) {
  return store.writer().write([&](sql::Connection& c) -> std::optional<OutgoingMessage> {
    std::optional<std::string> sendingID;
    if (!messageID.empty()) sendingID = messageID;
    c.run(
        "UPDATE outbox SET claimedAt = ?, attempts = attempts + 1, sendingMessageId = COALESCE(sendingMessageId, ?),\n"
        "    handedOverBytes = NULL\n"
        "WHERE id = ? AND claimedAt IS NULL AND error = '' AND sendAt <= ?",
        now.secondsSince1970, sendingID, id, now.secondsSince1970);
    if (c.changes() != 1) return std::nullopt;
    // An unreadable payload keeps its claim: the stale-claim release later
    // turns it into a failed item the user can see.
    std::optional<OutgoingMessage> message;
    c.each("SELECT payload, sendingMessageId FROM outbox WHERE id = ?",
           [&](const sql::Row& row) {
             message = decodePayload<OutgoingMessage>(row, 0);
             if (message && !row.isNull(1)) message->messageID = row.text(1);
           },
           id);
    return message;
  });
}

void Store::acceptOutgoing(std::int64_t id, const std::string& bytes) {
  writer().write([&](sql::Connection& c) {
    c.run("UPDATE outbox SET acceptedBytes = ? WHERE id = ? AND claimedAt IS NOT NULL",
          sql::Blob(bytes.begin(), bytes.end()), id);
  });
}

std::vector<AcceptedOutgoing> Store::acceptedOutgoing(const std::string& accountID) {
  return writer().read([&](sql::Connection& c) {
    std::vector<AcceptedOutgoing> items;
    c.each("SELECT id, payload, acceptedBytes FROM outbox WHERE accountId = ? AND acceptedBytes IS NOT NULL ORDER BY id",
           [&](const sql::Row& row) {
             items.push_back(acceptedFrom(row));
           },
           accountID);
    return items;
  });
}

void StopRecovery::handOverOutgoing(Store& store, std::int64_t id, std::string_view bytes) {
  store.writer().write([&](sql::Connection& c) {
    c.run("UPDATE outbox SET handedOverBytes = ? WHERE id = ? AND claimedAt IS NOT NULL",
          sql::Blob(bytes.begin(), bytes.end()), id);
  });
}

int StopRecovery::requeueNeverHandedOver(Store& store, const std::string& accountID) {
  return store.writer().write([&](sql::Connection& c) {
    c.run(
        "UPDATE outbox SET claimedAt = NULL, attempts = MAX(attempts - 1, 0)\n"
        "WHERE accountId = ? AND claimedAt IS NOT NULL AND acceptedBytes IS NULL AND handedOverBytes IS NULL\n"
        "  AND sendingMessageId IS NOT NULL",
        accountID);
    return c.changes();
  });
}

std::vector<AcceptedOutgoing> StopRecovery::handedOverAndSeen(Store& store, const std::string& accountID) {
  return store.writer().read([&](sql::Connection& c) {
    std::vector<AcceptedOutgoing> items;
    // Every stored message enters its own id, its In-Reply-To and its
    // References into ref: one row there means the message reached someone.
    c.each(
        "SELECT o.id, o.payload, o.handedOverBytes FROM outbox o\n"
        "WHERE o.accountId = ? AND o.error != '' AND o.claimedAt IS NULL AND length(o.handedOverBytes) > 0\n"
        "  AND EXISTS (SELECT 1 FROM ref r WHERE r.accountId = o.accountId AND r.refId = o.sendingMessageId)\n"
        "ORDER BY o.id",
        [&](const sql::Row& row) {
          items.push_back(acceptedFrom(row));
        },
        accountID);
    return items;
  });
}

std::vector<StopRecovery::InterruptedOutgoing> StopRecovery::interruptedOutgoing(Store& store,
                                                                                 const std::string& accountID) {
  return store.writer().read([&](sql::Connection& c) {
    std::vector<InterruptedOutgoing> items;
    c.each(
        "SELECT id, payload, sendingMessageId FROM outbox\n"
        "WHERE accountId = ? AND claimedAt IS NOT NULL AND acceptedBytes IS NULL AND sendingMessageId IS NOT NULL "
        "AND handedOverBytes IS NOT NULL ORDER BY id",
        [&](const sql::Row& row) {
          auto message = decodePayload<OutgoingMessage>(row, 1);
          if (!message) message.emplace();  // the look-up needs only the Message-ID
          items.push_back(InterruptedOutgoing{row.int64(0), std::move(*message), row.text(2)});
        },
        accountID);
    return items;
  });
}

void Store::completeOutgoing(std::int64_t id) {
  writer().write([&](sql::Connection& c) { c.run("DELETE FROM outbox WHERE id = ?", id); });
}

void Store::failOutgoing(std::int64_t id, const std::string& error, std::optional<Date> retryAt) {
  writer().write([&](sql::Connection& c) {
    auto attempts = c.int64("SELECT attempts FROM outbox WHERE id = ?", id);
    if (retryAt && (!attempts || *attempts < maxSendAttempts)) {
      c.run("UPDATE outbox SET claimedAt = NULL, sendAt = ? WHERE id = ?", retryAt->secondsSince1970, id);
    } else {
      c.run("UPDATE outbox SET claimedAt = NULL, error = ? WHERE id = ?", error, id);
    }
  });
}

}  // namespace quillmere
