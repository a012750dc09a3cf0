/*
 * Generates mail conversation by conversation from one random engine and feeds it to a store.
 * next() picks an account, a sender and a folder per conversation and builds the messages on them,
 * with sentence() supplying the text. The UID and thread counters live in the generator, so
 * successive calls carry on from each other. populate() saves accounts and folders first, then
 * inserts each batch's headers before its bodies, because a body needs its header's row id. Every
 * draw advances the shared engine, so adding or reordering one changes what follows for the same
 * seed.
 */
#include "tests/support/MailGenerator.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "tests/support/StoreSeed.h"

namespace quillmere::testing {
namespace {

const char* const kFirstNames[] = {"Olivia", "Liam", "Emma", "Noah", "Ava", "Elijah", "Sophia", "Lucas", "Mia", "Mateo",
                                   "Amelia", "Levi", "Harper", "Ezra", "Luna", "Kai", "Nora", "Ivan", "Zoe", "Omar"};
const char* const kLastNames[] = {"Hart", "Nguyen", "Okafor", "Schmidt", "Rossi", "Kowalski", "Tanaka", "Silva",
                                  "Haddad", "Larsen", "Moreau", "Patel", "Kim", "Novak", "Garcia", "Byrne",
                                  "Fischer", "Costa", "Ali", "Berg"};
const char* const kBrands[] = {"shop", "bank", "airline", "news", "cloud", "bookstore", "gym", "insurer", "telecom", "museum"};
const char* const kCommonWords[] = {"the",    "and",     "meeting", "project", "please", "update", "report", "review",
                                    "budget", "team",    "thanks",  "week",    "plan",   "draft",  "invoice", "call",
                                    "notes",  "launch",  "client",  "design",  "order",  "account", "travel", "schedule"};
const char* const kSyllables[] = {"ka", "lo", "mi", "ser", "tan", "vel", "dor", "pri", "qua", "ben",
                                  "sto", "gra", "fen", "lum", "rok", "zi",  "ha",  "nor", "ple", "tiv"};

// 20 first names times 20 last names, so each person index has a name of its own.
constexpr int kPeople = 400;
// Slots per account in nextUID_, indexed by the numeric value of FolderRole, which must therefore
// stay below 7.
constexpr int kRoles = 7;

}  // namespace

MailGenerator::MailGenerator(std::uint64_t seed, int accounts)
    : random_(seed), accounts_(accounts), clock_(1'600'000'000), nextUID_(static_cast<size_t>(accounts) * kRoles, 1) {}

// The first name turns fastest: index 0 is Olivia Hart, the name frequentSenderName() returns, and
// index 21 is Liam Nguyen.
std::string MailGenerator::personName(int index) const {
  return std::string(kFirstNames[index % 20]) + " " + kLastNames[(index / 20) % 20];
}

std::string MailGenerator::word() {
  std::uniform_real_distribution<double> unit(0, 1);
  double u = unit(random_);
  // About one word in 100,000. The syllables below can't spell the rare word by chance, so this
  // branch alone decides how often it occurs.
  if (u < 0.00001) return rareWord();
  if (u < 0.45) {
    // The common words, rank-skewed.
    int rank = static_cast<int>(std::pow(unit(random_), 2.2) * std::size(kCommonWords));
    // The exponent pulls ranks towards 0: a draw of 0.5 gives 0.218 * 24 = 5.2, hence rank 5,
    // "update".
    return kCommonWords[rank];
  }
  // A long tail of made-up words from two or three syllables.
  std::string made;
  int syllables = 2 + static_cast<int>(random_() % 2);
  // Skewed as well, but less: a draw of 0.5 gives 0.354 * 20 = 7.07, hence "pri".
  for (int i = 0; i < syllables; ++i) made += kSyllables[static_cast<int>(std::pow(unit(random_), 1.5) * std::size(kSyllables))];
  return made;
}

std::string MailGenerator::sentence(int words) {
  std::string text;
  for (int i = 0; i < words; ++i) {
    if (i) text += ' ';
    text += word();
  }
  return text;
}

std::vector<MailGenerator::Message> MailGenerator::next(int count) {
  std::vector<Message> messages;
  messages.reserve(static_cast<size_t>(count));
  std::uniform_real_distribution<double> unit(0, 1);
  while (static_cast<int>(messages.size()) < count) {
    // Conversation size: 1 to 30, most of them short.
    int size = std::min(30, 1 + static_cast<int>(std::floor(std::pow(unit(random_), 8.0) * 30)));
    // A draw of 0.9 gives 0.43 * 30 = 12.9, so 13 messages, while a draw of 0.5 gives just one.
    // Cutting the last conversation to the room left makes the result exactly `count` long.
    size = std::min(size, count - static_cast<int>(messages.size()));
    // The modulo needs at least one account.
    int account = static_cast<int>(random_() % static_cast<unsigned>(accounts_));
    std::string accountID = "acct-" + std::to_string(account + 1);
    std::string me = "me" + std::to_string(account + 1) + "@example.org";
    bool automated = unit(random_) < 0.35;
    // Person 0 gets an extra 5 % of the draws on top of an even share, which makes that sender
    // frequent.
    int person = unit(random_) < 0.05 ? 0 : static_cast<int>(random_() % kPeople);
    std::string brand = kBrands[random_() % std::size(kBrands)];
    std::string personEmail = automated ? "news@" + brand + std::to_string(person % 7) + ".example"
                                        : "person" + std::to_string(person) + "@mail" + std::to_string(person % 13) + ".example";
    std::string personName = automated ? "The " + brand + " team" : this->personName(person);
    double u = unit(random_);
    // With the user's own replies in Sent, this puts 60 % of the mail in the inboxes.
    FolderRole home = u < 0.71 ? FolderRole::inbox : u < 0.87 ? FolderRole::archive : u < 0.93 ? FolderRole::trash
                    : u < 0.96 ? FolderRole::junk : FolderRole::other;
    std::string subject = sentence(3 + static_cast<int>(random_() % 5));
    // clock_ itself never advances, so conversations overlap in time and come out in no date order
    // among themselves.
    double when = clock_ + unit(random_) * 94'000'000;  // about three years
    std::vector<std::string> ids;
    // Part of each Message-ID, so ids stay unique across calls on one generator. Two generators
    // repeat each other's ids.
    ++nextThread_;
    for (int k = 0; k < size; ++k) {
      Message message;
      message.accountID = accountID;
      // Every third message of a conversation with a person is the user's own reply; automated
      // mail gets none.
      bool fromMe = !automated && k % 3 == 2;
      message.role = fromMe ? FolderRole::sent : home;
      IncomingHeader& h = message.header;
      // A reference, so the increment below moves the counter of this account and role. Account 1
      // with role value 2 uses slot 1 * 7 + 2 = 9.
      std::uint32_t& uid = nextUID_[static_cast<size_t>(account) * kRoles + static_cast<size_t>(message.role)];
      h.uid = uid++;
      h.messageID = "<" + std::to_string(nextThread_) + "." + std::to_string(k) + "@gen.example>";
      if (!ids.empty()) {
        h.inReplyTo = ids.back();
        // The chain up to this message, the root first, at most four ids.
        size_t start = ids.size() > 4 ? ids.size() - 4 : 0;
        // With six earlier ids, 0 to 5, start is 2: the root goes in here and the loop goes on
        // from 3, giving 0, 3, 4, 5. With four or fewer, start is 0 and the loop copies them all,
        // root included.
        if (start > 0) h.references.push_back(ids.front());
        for (size_t i = start + (start > 0 ? 1 : 0); i < ids.size(); ++i) h.references.push_back(ids[i]);
      }
      ids.push_back(h.messageID);
      h.subject = k == 0 ? subject : "Re: " + subject;
      h.from = fromMe ? Address{"Me", me} : Address{personName, personEmail};
      h.to = {fromMe ? Address{personName, personEmail} : Address{"Me", me}};
      // The local string personName hides the method, hence this->.
      if (unit(random_) < 0.2) h.cc = {Address{this->personName(static_cast<int>(random_() % kPeople)), "cc@mail.example"}};
      // At least ten minutes apart, so the fraction of a second added below can't upset the order
      // within a conversation.
      when += 600 + unit(random_) * 86'400;
      // Distinct dates everywhere: a serial fraction breaks every tie.
      h.date = Date::fromUnix(std::floor(when) + static_cast<double>(messages.size() % 1000) / 1000.0);
      // The draw comes before the test of fromMe, so it is made for every message and the random
      // sequence doesn't depend on who wrote it.
      h.seen = unit(random_) < 0.85 || fromMe;
      h.flagged = unit(random_) < 0.03;
      h.size = 2000 + static_cast<std::int64_t>(random_() % 50'000);
      if (automated) h.listUnsubscribe = "<mailto:unsubscribe@" + brand + ".example>";
      if (unit(random_) < 0.12) h.attachments = {AttachmentInfo{"2", "file.pdf", "application/pdf", 12345, std::nullopt, false, "base64"}};
      message.body = sentence(30 + static_cast<int>(random_() % 50));
      messages.push_back(std::move(message));
    }
  }
  return messages;
}

void MailGenerator::populate(Store& store, int count, std::uint64_t seed, int accounts) {
  MailGenerator generator(seed, accounts);
  std::map<std::pair<std::string, FolderRole>, std::int64_t> folders;
  const std::pair<const char*, FolderRole> layout[] = {
      {"INBOX", FolderRole::inbox}, {"Sent", FolderRole::sent},   {"Drafts", FolderRole::drafts}, {"Archive", FolderRole::archive},
      {"Trash", FolderRole::trash}, {"Junk", FolderRole::junk}};
  for (int a = 1; a <= accounts; ++a) {
    std::string id = "acct-" + std::to_string(a);
    store.saveAccount(makeAccount(id, "me" + std::to_string(a) + "@example.org"));
    std::vector<std::pair<std::string, FolderRole>> list(std::begin(layout), std::end(layout));
    list.emplace_back("Projects", FolderRole::other);
    list.emplace_back("Receipts", FolderRole::other);
    for (const auto& folder : store.saveFolders(id, list)) {
      // Both user folders have the role "other", so Receipts is left out to keep it from taking
      // the place of Projects in the map.
      if (folder.role != FolderRole::other || folder.path == "Projects") folders[{id, folder.role}] = folder.id;
    }
  }
  // A large page cache for the writer while filling: the default one makes
  // a big file's index inserts read the same pages again and again.
  store.writer().write([](sql::Connection& c) { c.execute("PRAGMA cache_size = -262144"); });
  // Archive copies number from a million up, clear of the generator's own archive UIDs, which
  // start at 1 and would otherwise clash in the same folder.
  std::uint32_t archiveCopyUID = 1'000'000;
  for (int done = 0; done < count;) {
    int batch = std::min(400, count - done);
    auto messages = generator.next(batch);
    done += batch;
    // Grouped so that each account and folder gets a single insertHeaders call per batch.
    std::map<std::pair<std::string, std::int64_t>, std::vector<IncomingHeader>> byFolder;
    for (size_t i = 0; i < messages.size(); ++i) {
      const auto& m = messages[i];
      auto folder = folders[{m.accountID, m.role}];
      byFolder[{m.accountID, folder}].push_back(m.header);
      // Tests the position in the batch, not a count of inbox messages, so the share is a tenth on
      // average. The copy keeps its Message-ID and differs in UID and folder.
      if (m.role == FolderRole::inbox && i % 10 == 0) {
        IncomingHeader copy = m.header;
        copy.uid = archiveCopyUID++;
        byFolder[{m.accountID, folders[{m.accountID, FolderRole::archive}]}].push_back(copy);
      }
    }
    for (const auto& [key, headers] : byFolder) store.insertHeaders(headers, key.first, key.second);
    // The bodies as the body prefetch stores them, one transaction per batch.
    std::vector<FetchedBody> bodies;
    store.writer().read([&](sql::Connection& c) {
      for (const auto& m : messages) {
        // Finds the row the insert above made for the original message; the archive copy has
        // another folder and UID and isn't looked up here.
        auto row = c.int64("SELECT id FROM message WHERE folderId = ? AND uid = ?", folders[{m.accountID, m.role}], m.header.uid);
        if (row) bodies.push_back({*row, m.body, ""});
      }
    });
    store.saveBodies(bodies);
  }
}

}  // namespace quillmere::testing
