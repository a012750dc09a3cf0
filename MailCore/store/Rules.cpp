/*
 * Keeps the mail rules in the rule table and reads what is wanted from stored mail: inbox messages
 * to test rules on, samples of sent text, a message's thread key. Rules are saved as one whole
 * list and come back in that list's order. Each method does its SQL inside a single read or write
 * call on the writer, and the samples are cut from their texts only after that read has ended.
 */
#include "store/AddressList.h"
#include "store/Payload.h"
#include "store/Store.h"
#include "store/WritingSample.h"

namespace quillmere {
namespace {

// Sent messages read for samples, whatever the limit.
constexpr int kSentBodiesRead = 25;

}  // namespace

std::vector<MailRule> Store::rules() {
  return writer().read([](sql::Connection& c) {
    std::vector<MailRule> rules;
    c.each("SELECT payload FROM rule ORDER BY sortOrder", [&](const sql::Row& row) {
      // A payload that does not decode is skipped while its row stays, so saving the returned list
      // removes that row for good.
      if (auto rule = decodePayload<MailRule>(row, 0)) rules.push_back(std::move(*rule));
    });
    return rules;
  });
}

void Store::saveRules(const std::vector<MailRule>& rules) {
  std::vector<sql::Blob> payloads;
  payloads.reserve(rules.size());
  for (const auto& rule : rules) payloads.push_back(encodePayload(rule));
  writer().write([&](sql::Connection& c) {
    // The delete and the inserts share one write: a repeated id breaks the primary key, throws,
    // and leaves the earlier list in place.
    c.run("DELETE FROM rule");
    for (size_t i = 0; i < rules.size(); ++i) {
      c.run("INSERT INTO rule (id, payload, sortOrder) VALUES (?, ?, ?)", rules[i].id.uuidString(), payloads[i],
            static_cast<std::int64_t>(i));
    }
  });
}

std::vector<RuleCandidate> Store::inboxRuleCandidates(int limit) {
  return writer().read([&](sql::Connection& c) {
    auto inboxes = c.all<std::int64_t>("SELECT id FROM folder WHERE role = 'inbox'",
                                       [](const sql::Row& row) { return row.int64(0); });
    std::vector<RuleCandidate> candidates;
    for (auto folderID : inboxes) {
      // The limit counts per inbox: two inboxes with limit 20 give up to 40 rows, grouped by
      // folder, not merged by date. Messages with a move pending are left out.
      c.each(
          "SELECT id, accountId, fromName, fromEmail, toJSON, subject, snippet FROM message INDEXED BY "
          "message_folder_date\n"
          "WHERE folderId = ? AND pendingFolderId IS NULL ORDER BY date DESC LIMIT ?",
          [&](const sql::Row& row) {
            candidates.push_back(RuleCandidate{
                row.int64(0), MailRule::Mail{row.text(1), Address{row.text(2), row.text(3)},
                                             decodeAddressList(row.text(4)), row.text(5), row.text(6)}});
          },
          folderID, limit);
    }
    return candidates;
  });
}

std::vector<std::string> Store::writingSamples(const std::string& accountID, int limit) {
  auto texts = writer().read([&](sql::Connection& c) {
    return c.all<std::string>(
        "SELECT b.text FROM message m JOIN folder f ON f.id = m.folderId JOIN body b ON b.messageId = m.id\n"
        "WHERE f.role = 'sent' AND m.accountId = ? AND b.text != ''\n"
        "ORDER BY m.date DESC LIMIT ?",
        [](const sql::Row& row) { return row.text(0); }, accountID, kSentBodiesRead);
  });
  std::vector<std::string> samples;
  for (const auto& text : texts) {
    // Tested before each text, so a limit of 0 gives no samples; texts that yield none do not
    // count towards it.
    if (static_cast<int>(samples.size()) >= limit) break;
    if (auto sample = WritingSample::fromSentText(text)) samples.push_back(std::move(*sample));
  }
  return samples;
}

std::optional<std::string> Store::threadKey(const std::string& accountID, const std::string& messageID) {
  return writer().read([&](sql::Connection& c) {
    // Copies in several folders can share a Message-ID, hence the LIMIT; no row gives nullopt.
    return c.text("SELECT threadKey FROM message INDEXED BY message_mid WHERE accountId = ? AND messageId = ? LIMIT 1",
                  accountID, messageID);
  });
}

}  // namespace quillmere
