/*
 * Fills a mail store with a fixed set of messages, so tests can compare results with known ids,
 * dates and texts. Accounts are saved first, then their folders, then the messages, because each
 * step needs ids from the one before; a body is attached through the id addMessage returned. Dates
 * are fixed in March 2025, except for the one message whose date the caller passes in. One entry
 * point fills a given store, the other creates the store and settings below a home folder first.
 */
#include "tests/mcp/AgentFixture.h"

#include "platform/Settings.h"
#include "tests/support/StoreSeed.h"

namespace quillmere::testing {
namespace {

// The base is 1 March 2025, 00:00 UTC, so day counts from 1: utc(3, 9, 15) adds two days and
// 33,300 seconds, giving 3 March, 09:15.
Date utc(int day, int hour, int minute = 0) {  // March 2025
  return Date::fromUnix(1740787200.0 + (day - 1) * 86400.0 + hour * 3600.0 + minute * 60.0);
}

const Address kAnna{"Anna Lee", "anna@example.com"};
const Address kBen{"Ben Ode", "ben@example.com"};
const Address kCarla{"Carla", "carla@example.org"};
const Address kDan{"Dan", "dan@example.net"};
const Address kEve{"Eve", "eve@example.com"};
const Address kNews{"", "news@shop.example"};
const Address kWorkMe{"Sam Work", "me@work.example"};
const Address kHomeMe{"Sam Home", "me@home.example"};

IncomingHeader mail(std::uint32_t uid, const std::string& messageID, const std::string& subject, Address from,
                    std::vector<Address> to, Date date, bool seen = true,
                    std::optional<std::string> inReplyTo = std::nullopt) {
  // Reads from.email before from is moved away below.
  auto header = makeHeader(uid, messageID, from.email, date.secondsSince1970, subject);
  header.from = std::move(from);
  header.to = std::move(to);
  header.seen = seen;
  if (inReplyTo) {
    header.inReplyTo = inReplyTo;
    // Only the direct parent is listed, so report-3 is tied to report-1 solely through report-2.
    header.references = {*inReplyTo};
  }
  return header;
}

// Returns the id of the saved folder with this path, or 0 when the store's answer does not contain
// it.
std::int64_t folder(Store& store, const std::string& accountID, const std::string& path, FolderRole role) {
  for (const auto& folder : store.saveFolders(accountID, {{path, role}})) {
    if (folder.path == path) return folder.id;
  }
  return 0;
}

}  // namespace

std::string AgentFixture::longBody() {
  std::string body;
  // 8,000 rounds of five visible characters make 40,000, but each round is six code points and 12
  // bytes, 96,000 bytes in all. Cutting by bytes or code points therefore gives a different place
  // than cutting by characters.
  for (int i = 0; i < 40000 / 5; ++i) body += "abcd\U0001F44D\U0001F3FD";  // thumbs up with a skin tone: one cluster
  return body;
}

void AgentFixture::build(Store& store, Date waitingDate) {
  store.saveAccount(makeAccount("work", "me@work.example"));
  store.saveAccount(makeAccount("home", "me@home.example"));
  auto workInbox = folder(store, "work", "INBOX", FolderRole::inbox);
  folder(store, "work", "Sent", FolderRole::sent);
  auto homeInbox = folder(store, "home", "INBOX", FolderRole::inbox);
  auto homeSent = folder(store, "home", "Sent", FolderRole::sent);

  auto budget1 = addMessage(store, "work", workInbox, mail(1, "budget-1@example.com", "Budget for Q3", kAnna, {kWorkMe}, utc(3, 9, 15)));
  auto budget2 = addMessage(store, "work", workInbox,
                            mail(2, "budget-2@example.com", "Re: Budget for Q3", kAnna, {kWorkMe, kBen}, utc(4, 10),
                                 false, "budget-1@example.com"));
  store.saveBody(budget1, "Here is the budget draft for the third quarter.", "");
  store.saveBody(budget2, "Any thoughts on   the\nbudget?", "");

  auto report1 = addMessage(store, "work", workInbox, mail(3, "report-1@example.com", "Long report", kBen, {kWorkMe}, utc(5, 8), false));
  auto report2 = addMessage(store, "work", workInbox,
                            mail(4, "report-2@example.com", "Re: Long report", kBen, {kWorkMe}, utc(5, 9), false,
                                 "report-1@example.com"));
  addMessage(store, "work", workInbox,
             mail(5, "report-3@example.com", "Re: Long report", kBen, {}, utc(6, 8), false,
                  "report-2@example.com"));  // its body is never fetched
  store.saveBody(report1, longBody(), "");
  store.saveBody(report2, std::string(1000, 'z'), "");

  // The lone byte 0xE9 is Latin-1, not UTF-8, so the subject is invalid as well as the body.
  auto menu = addMessage(store, "work", workInbox, mail(6, "menu-1@example.com", "Caf\xe9 menu", kEve, {kWorkMe}, utc(2, 12)));
  store.saveBody(menu, "Men\xfc of the day: soup \xff\xfe", "");

  auto dinner = addMessage(store, "home", homeInbox, mail(1, "dinner-1@example.org", "Dinner on Friday", kCarla, {kHomeMe}, utc(7, 18, 30)));
  store.saveBody(dinner, "", "<p>Shall we meet at <b>8</b>?</p>");

  // Subject and sender name are both empty, and no body is saved for this message.
  auto newsletter = mail(2, "news-1@shop.example", "", kNews, {kHomeMe}, utc(8, 7), false);
  newsletter.listUnsubscribe = "<https://shop.example/unsubscribe>";
  addMessage(store, "home", homeInbox, newsletter);

  auto contract = addMessage(store, "home", homeSent, mail(1, "contract-1@example.net", "Contract question", kHomeMe, {kDan}, waitingDate));
  store.saveBody(contract, "Did you sign the contract?", "");
}

// Both paths must match where the program under test looks when its home is this folder.
void AgentFixture::buildHome(const std::filesystem::path& home, Date waitingDate) {
  Store store(home / ".local/share/Quillmere/mail.sqlite");
  build(store, waitingDate);
  Settings(home / ".config/Quillmere/settings.json").set("mcpEnabled", true);
}

}  // namespace quillmere::testing
