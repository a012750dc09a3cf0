// The composer against the test Dovecot server, in real time: typing in a
// reply stores its draft after the pause, and the engine uploads it to the
// account's Drafts folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "models/AppModel.h"
#include "net/imap/ImapClient.h"
#include "platform/Keychain.h"
#include "store/Store.h"
#include "tests/support/Dovecot.h"
#include "tests/support/KeyringSession.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"
#include "views/composer/ComposerHost.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using testing::Dovecot;
using testing::waitUntil;

TEST(ComposerServers, TypingInAReplyReachesTheServersDrafts) {
  testing::TestCA::shared().trust();
  testing::KeyringSession::shared();
  Dovecot dovecot;
  testing::ScopedHome home;
  Account account;
  account.id = "acct";
  account.name = "Alice";
  account.address = "alice@example.com";
  account.imapHost = account.smtpHost = Dovecot::kHost;
  account.imapPort = dovecot.imapsPort();
  account.smtpPort = 1;
  account.username = "alice";
  {
    // The store lives only inside this block, so it is closed before AppModel gets the same data
    // directory and takes the account from it.
    Store store(home.home() / "data" / "mail.sqlite");
    store.saveAccount(account);
  }
  // The entry is filed under the account's id, not its username.
  Keychain::setPassword("alice-password", "acct");
  AppModel::Options options;
  options.directory = home.home() / "data";
  // Caps the engine's waits: a pause of 30s becomes 50ms, while one of 10ms stays 10ms.
  options.engineTiming.pause = [](Duration wanted) { return std::min<Duration>(wanted, 50ms); };
  AppModel model(options);
  model.setInboxSplit(InboxSplit::all);
  dovecot.seed("alice", "INBOX", {Dovecot::sampleMessage(8802, "Lunch on Friday?")});
  ASSERT_TRUE(waitUntil([&] { return !model.accounts().empty(); }, 30s));
  model.engine()->nudge("acct", true);
  // Searches afresh on each call, because the thread list can change while waitUntil runs and an
  // iterator kept from before would then be stale.
  auto shown = [&] {
    return std::find_if(model.threads().begin(), model.threads().end(),
                        [](const ThreadSummary& thread) { return thread.subject == "Message 8802"; });
  };
  ASSERT_TRUE(waitUntil([&] { return shown() != model.threads().end(); }, 60s));
  model.setSelectedThreadID(shown()->id());
  // The reply is made to the selected thread's message, so the message has to be loaded first.
  ASSERT_TRUE(waitUntil([&] { return model.messages().size() == 1; }, 30s));

  model.reply(false);
  ComposerView* view = ComposerHost::of(&model)->composer();
  ASSERT_TRUE(view);
  EXPECT_EQ(ComposerHost::of(&model)->style(), "docked");
  const QString signature = view->body();
  // setBody replaces the whole body, so the signature is put back behind the text each time. The
  // four edits follow one another without a pause, as keystrokes would.
  for (const char* typed : {"S", "Su", "Sure", "Sure, noon works."}) view->setBody(QString::fromUtf8(typed) + signature);
  ASSERT_TRUE(waitUntil([&] { return view->draft().draftID.has_value(); }, 10s)) << "stored after the pause";

  // A separate connection asks the server itself, so the model's own idea of the upload is not
  // what gets tested.
  imap::ConnectionSettings settings;
  settings.host = Dovecot::kHost;
  settings.port = dovecot.imapsPort();
  imap::ImapClient client(settings);
  client.connect();
  client.login("alice", "alice-password");
  auto uploaded = [&] {
    // Opens the folder again on every poll to see messages that arrived since the last one;
    // EXAMINE opens it read-only.
    client.examine("Drafts");
    for (const auto& summary : client.fetchFromUID(1, imap::FetchItems::headers()))
      if (summary.envelope && summary.envelope->subject == "Re: Message 8802") return true;
    return false;
  };
  EXPECT_TRUE(waitUntil(uploaded, 30s));
  // Closes the composer while the model still exists; view is not used after this.
  model.setComposer(std::nullopt);
}

}  // namespace
}  // namespace quillmere
