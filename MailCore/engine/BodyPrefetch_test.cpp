/*
 * Runs the body prefetch against a Dovecot server and reads the results back from the store. The
 * fixture seeds a mailbox with messages of awkward shapes and sets up a store and a session for
 * it. Each test connects, syncs the folders it needs so that the store knows their messages, and
 * then calls prefetchBodies. One test looks at decoding, the other at keeping bodies apart when
 * batches span two folders.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "engine/AccountSession.h"
#include "net/imap/Decoders.h"
#include "store/Store.h"
#include "tests/support/Dovecot.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

using testing::Dovecot;
using testing::TestCA;

// The headers passed in must end in CRLF, as the CRLF added after them makes the blank line before
// the body. An empty id leaves out Message-ID.
std::string message(const std::string& id, const std::string& headers, const std::string& body) {
  return "To: bob@example.com\r\nSubject: " + id + "\r\n" + (id.empty() ? "" : "Message-ID: <" + id + "@example.com>\r\n") +
         "MIME-Version: 1.0\r\n" + headers + "\r\n" + body;
}

// The boundary is fixed, so the message's headers must declare boundary "b". The CRLF ahead of a
// delimiter belongs to the delimiter, so the text comes back without a line end.
std::string alternative(const std::string& text, const std::string& html) {
  return "--b\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" +
         text + "\r\n--b\r\nContent-Type: text/html; charset=utf-8\r\n\r\n" + html + "\r\n--b--\r\n";
}

class BodyPrefetch : public ::testing::Test {
 protected:
  void SetUp() override {
    TestCA::shared().trust();
    server_ = std::make_unique<Dovecot>();
    std::string bigHTML = "<p>" + std::string(3'100'000, 'a') + "</p>";
    server_->seed("bob", "INBOX", {
        message("both", "From: A <a@example.com>\r\nContent-Type: multipart/alternative; boundary=\"b\"\r\n", alternative("Plain words", "<b>Bold words</b>")),
        message("latin", "From: A <a@example.com>\r\nContent-Type: text/plain; charset=iso-8859-1\r\n"
                "Content-Transfer-Encoding: quoted-printable\r\n", "Caf=E9 cr=E8me\r\n"),
        message("b64", "From: A <a@example.com>\r\nContent-Type: text/html; charset=utf-8\r\n"
                "Content-Transfer-Encoding: base64\r\n", imap::encodeBase64("<p>Grüße</p>") + "\r\n"),
        message("unknown", "From: A <a@example.com>\r\nContent-Type: text/plain; charset=x-made-up\r\n", "Caf\xe9 au lait\r\n"),
        message("big", "From: A <a@example.com>\r\nContent-Type: text/html; charset=utf-8\r\n", bigHTML + "\r\n"),
        message("image", "From: A <a@example.com>\r\nContent-Type: multipart/mixed; boundary=\"m\"\r\n",
                "\r\n--m\r\nContent-Type: text/plain\r\n\r\nSee picture\r\n--m\r\nContent-Type: image/png\r\n"
                "Content-Transfer-Encoding: base64\r\n\r\niVBORw0KGgo=\r\n--m--\r\n"),
        message("nofrom", "Subject: \xc3\xa9t\xe9 8-bit\r\nContent-Type: text/plain\r\n", "No sender\r\n"),
        message("", "From: B <b@example.com>\r\nContent-Type: multipart/mixed\r\n", "not really multipart\r\n"),
    });
    store_ = std::make_shared<Store>(std::nullopt);
    Account account;
    account.id = "acct";
    account.imapHost = Dovecot::kHost;
    account.imapPort = server_->imapsPort();
    account.username = "bob";
    store_->saveAccount(account);
    session_ = std::make_shared<AccountSession>(account, "bob-password", store_, [](const SyncStatus&) {});
  }
  // Finds by Message-ID, so the message seeded without one can't be looked up here. A missing
  // message gives an empty detail, which fails the comparison instead of crashing.
  MessageDetail stored(const std::string& id) {
    auto found = store_->messages("acct", "<" + id + "@example.com>", true);
    return found.empty() ? MessageDetail{} : found.front();
  }

  // Members are destroyed in reverse order, so the fixture lets go of the session before the
  // server it talks to.
  testing::ScopedHome home_;
  std::unique_ptr<Dovecot> server_;
  std::shared_ptr<Store> store_;
  std::shared_ptr<AccountSession> session_;
};

TEST_F(BodyPrefetch, DecodesEveryKindAndLeavesNoMessageMissing) {
  auto& client = session_->onLoop().connect();
  for (const auto& folder : store_->folders("acct")) {
    if (folder.role == FolderRole::inbox) session_->onLoop().syncFolder(folder, client);
  }
  session_->onLoop().prefetchBodies(client);
  // Covers the message without an id too: each of the eight must end up stored or marked
  // unavailable.
  EXPECT_TRUE(store_->messagesMissingBody("acct", 100).empty());

  auto both = stored("both");
  EXPECT_EQ(both.text, "Plain words");
  EXPECT_EQ(both.html, "<b>Bold words</b>");
  EXPECT_EQ(stored("latin").text, "Café crème\r\n");
  EXPECT_EQ(stored("b64").html, "<p>Grüße</p>");
  EXPECT_EQ(stored("unknown").text, "Café au lait\r\n");  // not UTF-8: read as Windows-1252
  // The seeded HTML has over 3,100,000 characters. They are ASCII, one byte each, so the cut falls
  // exactly at the limit.
  EXPECT_EQ(stored("big").html.size(), 3'000'000u);
  auto image = stored("image");
  ASSERT_EQ(image.attachments.size(), 1u);
  // The image has no name in the message; the name here combines its section number with its type.
  EXPECT_EQ(image.attachments[0].filename, "part_2.png");
  EXPECT_EQ(image.text, "See picture");
  auto nofrom = stored("nofrom");
  EXPECT_EQ(nofrom.from.email, "unknown");
  EXPECT_TRUE(nofrom.isBodyLoaded);
}

// Batches whose messages alternate between two folders: every message gets
// its own body, though the next batch's fetch is sent before the last one's
// answers are read and a change of folder must wait for them.
TEST_F(BodyPrefetch, BatchesAcrossTwoFoldersEachGetTheirOwnBodies) {
  std::map<std::string, std::vector<std::string>> seeded;
  for (int n = 0; n < 50; ++n) {
    std::string folder = n % 2 ? "Archive" : "INBOX";
    std::string id = "mail-" + std::to_string(n);
    char date[64];
    // The minute is n, so from newest to oldest these messages alternate between the folders, and
    // a batch of 20 needs fetches from both.
    std::snprintf(date, sizeof date, "Date: Sun, 13 Dec 2026 %02d:%02d:00 +0000\r\n", 10 + n / 60, n % 60);
    seeded[folder].push_back(message(id, "From: A <a@example.com>\r\n" + std::string(date) +
                                             "Content-Type: text/plain; charset=utf-8\r\n",
                                     "Body of " + id + "\r\n"));
  }
  for (const auto& [folder, messages] : seeded) server_->seed("bob", folder, messages);
  auto& client = session_->onLoop().connect();
  for (const auto& folder : store_->folders("acct")) {
    if (folder.role == FolderRole::inbox || folder.role == FolderRole::archive) session_->onLoop().syncFolder(folder, client);
  }
  // Makes sure there is work to do, or the empty list below would prove nothing. The fixture has
  // seeded INBOX as well, so 50 is a minimum.
  ASSERT_GE(store_->messagesMissingBody("acct", 100).size(), 50u);
  session_->onLoop().prefetchBodies(client);
  EXPECT_TRUE(store_->messagesMissingBody("acct", 100).empty());
  // UIDs are unique only within a folder, so answers credited to the wrong request could still
  // match a message; the id in each body would reveal that.
  for (int n = 0; n < 50; ++n) {
    std::string id = "mail-" + std::to_string(n);
    EXPECT_EQ(stored(id).text, "Body of " + id + "\r\n") << id;
  }
}

}  // namespace
}  // namespace quillmere
