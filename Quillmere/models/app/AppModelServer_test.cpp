// Conversation actions and folder operations of the model with the engine
// running against the test Dovecot: what reaches the server, and when.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "models/app/AppModel.h"
#include "models/base/Background.h"
#include "models/reader/TriageKeys.h"
#include "models/reader/TriageModel.h"
#include "models/settings/RulesSettingsModel.h"
#include "net/imap/ImapClient.h"
#include "platform/Keychain.h"
#include "platform/Settings.h"
#include "store/Store.h"
#include "tests/support/Dovecot.h"
#include "tests/support/ImapTap.h"
#include "tests/support/KeyringSession.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/ManualTimers.h"
#include "tests/support/qt/QtWait.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using testing::Dovecot;
using testing::waitUntil;

// The session's pauses between passes go through this gate. Closed, it
// holds the loop after a whole pass, so a test can change the store and let
// exactly one more pass see all of it.
class PassGate {
 public:
  // The engine timing's pause.
  Duration pause(Duration wanted) {
    std::unique_lock guard(lock_);
    ++pauses_;
    changed_.notify_all();
    changed_.wait(guard, [&] { return open_ || passes_ > 0; });
    if (!open_) --passes_;
    return std::min<Duration>(wanted, 50ms);
  }
  // Closes the gate and waits until the loop stands at it.
  bool hold() {
    std::unique_lock guard(lock_);
    open_ = false;
    int seen = pauses_;
    return changed_.wait_for(guard, 60s, [&] { return pauses_ > seen; });
  }
  // Lets the held loop run one pass and waits until it is back.
  bool passOnce() {
    std::unique_lock guard(lock_);
    int seen = pauses_;
    ++passes_;
    changed_.notify_all();
    return changed_.wait_for(guard, 60s, [&] { return pauses_ > seen && passes_ == 0; });
  }
  void open() {
    std::lock_guard guard(lock_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  // State below is guarded by lock_.
  bool open_ = true;
  int passes_ = 0;  // passes let through a closed gate, not yet taken
  int pauses_ = 0;
};

class AppModelServer : public ::testing::Test {
 protected:
  static constexpr const char* kAccount = "acct";

  static void SetUpTestSuite() {
    testing::TestCA::shared().trust();
    testing::KeyringSession::shared();
  }

  void SetUp() override {
    Dovecot::Options options;
    options.folders = {{"Receipts", std::nullopt}, {"Work", std::nullopt}};
    server = std::make_unique<Dovecot>(options);
    server->seed("alice", "INBOX", {Dovecot::sampleMessage(1), Dovecot::sampleMessage(2)});
    tap = std::make_unique<testing::ImapTap>(server->imapPort());
  }

  void TearDown() override {
    gate.open();  // a held loop could not stop
    model.reset();
    EXPECT_TRUE(Background::waitUntilIdle(30s));
  }

  // Starts the model over an account of the server, reached through the
  // tap without TLS so that its commands can be counted, and waits until
  // the first pass has stored the inbox.
  void start(Provider provider = Provider::imap) {
    {
      Store store(home.home() / "data" / "mail.sqlite");
      Account account = Account::make(kAccount, "Alice", "alice@example.com", "Alice Example", provider, 0,
                                      Dovecot::kHost, tap->port(), ConnectionSecurity::plain, Dovecot::kHost, 465,
                                      ConnectionSecurity::tls, "alice", AuthKind::password, "");
      store.saveAccount(account);
      Keychain::setPassword("alice-password", kAccount);
    }
    AppModel::Options options;
    options.directory = home.home() / "data";
    options.clock = timers->clock();
    options.calendar = [] { return Calendar("Europe/London", Calendar::kMonday, "en_GB"); };
    options.timers = timers;
    options.engineTiming.pause = [this](Duration wanted) { return gate.pause(wanted); };
    model = std::make_unique<AppModel>(options);
    model->setInboxSplit(InboxSplit::all);
    ASSERT_NE(model->engine(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return thread("Message 1") && thread("Message 2"); }, 60s));
  }

  std::optional<ThreadSummary> thread(const std::string& subject) const {
    for (const auto& shown : model->threads())
      if (shown.subject == subject) return shown;
    return std::nullopt;
  }
  std::optional<FolderRecord> userFolder(const std::string& path) const {
    for (const auto& folder : model->userFolders())
      if (folder.path == path) return folder;
    return std::nullopt;
  }

  // A connection of its own to the server, over TLS.
  std::unique_ptr<imap::ImapClient> otherClient() {
    imap::ConnectionSettings settings;
    settings.host = Dovecot::kHost;
    settings.port = server->imapsPort();
    auto client = std::make_unique<imap::ImapClient>(settings);
    client->connect();
    client->login("alice", "alice-password");
    return client;
  }
  // The subjects in the server's folder.
  std::vector<std::string> subjectsOnServer(const std::string& path) {
    auto client = otherClient();
    auto opened = client->examine(path);
    std::vector<std::string> subjects;
    if (opened.messageCount == 0) return subjects;
    imap::FetchItems items;
    items.envelope = true;
    for (const auto& message : client->fetchBySequence(1, opened.messageCount, items))
      subjects.push_back(message.envelope ? message.envelope->subject.value_or("") : "");
    return subjects;
  }
  // Checks the server's folder every 200 ms, turning the event loop between.
  bool serverComesToShow(const std::string& path, const std::vector<std::string>& subjects) {
    for (int tries = 0; tries < 150; ++tries) {
      if (subjectsOnServer(path) == subjects) return true;
      testing::processEventsFor(200ms);
    }
    return false;
  }
  std::vector<std::string> pathsOnServer() {
    std::vector<std::string> paths;
    for (const auto& mailbox : otherClient()->listMailboxes()) paths.push_back(mailbox.name);
    std::sort(paths.begin(), paths.end());
    return paths;
  }

  // Runs a sheet operation and waits for its answer.
  std::optional<std::string> await(const std::function<void(AppModel::FolderDone)>& operation) {
    bool answered = false;
    std::optional<std::string> error;
    operation([&](std::optional<std::string> result) {
      answered = true;
      error = std::move(result);
    });
    EXPECT_TRUE(waitUntil([&] { return answered; }, 30s));
    return error;
  }
  std::optional<std::string> create(const std::string& name, const std::optional<FolderRecord>& parent = std::nullopt,
                                    std::optional<FolderColor> color = std::nullopt,
                                    const std::optional<ThreadSummary>& then = std::nullopt) {
    return await([&](AppModel::FolderDone done) {
      model->createFolder(name, kAccount, parent, color, then, std::move(done));
    });
  }
  std::optional<std::string> rename(const FolderRecord& folder, const std::string& name) {
    return await([&](AppModel::FolderDone done) { model->renameFolder(folder, name, std::move(done)); });
  }
  // Waits for a toast with the message.
  bool toastSays(const std::string& message) {
    return waitUntil([&] { return model->toast() && model->toast()->message == message; }, 30s);
  }

  testing::ScopedHome home;
  std::unique_ptr<Dovecot> server;
  std::unique_ptr<testing::ImapTap> tap;
  PassGate gate;
  std::shared_ptr<testing::ManualTimers> timers = std::make_shared<testing::ManualTimers>(Date::fromUnix(1'780'000'000));
  std::unique_ptr<AppModel> model;
};

TEST_F(AppModelServer, AnArchivedConversationReachesTheServersArchiveOnTheNextPass) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(gate.hold());
  tap->clear();
  model->move(*thread("Message 1"), FolderRole::archive, "Archived", "archivebox.fill", Tone::accent);
  ASSERT_TRUE(model->toast());
  EXPECT_EQ(model->toast()->message, "Archived");
  ASSERT_TRUE(gate.passOnce());
  EXPECT_EQ(tap->count("UID MOVE"), 1);
  EXPECT_EQ(subjectsOnServer("Archive"), std::vector<std::string>{"Message 1"});
  EXPECT_EQ(subjectsOnServer("INBOX"), std::vector<std::string>{"Message 2"});
}

TEST_F(AppModelServer, AnArchiveUndoneBeforeThePassSendsNothing) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(gate.hold());
  tap->clear();
  model->move(*thread("Message 1"), FolderRole::archive, "Archived", "archivebox.fill", Tone::accent);
  ASSERT_TRUE(model->hasToastAction());
  model->runToastAction();
  ASSERT_TRUE(gate.passOnce());
  EXPECT_FALSE(tap->lines().empty());  // the pass did talk to the server
  EXPECT_EQ(tap->count("UID MOVE"), 0);
  EXPECT_EQ(tap->count("UID COPY"), 0);
  EXPECT_EQ(tap->count("UID STORE"), 0);
  EXPECT_TRUE(subjectsOnServer("Archive").empty());
  EXPECT_EQ(subjectsOnServer("INBOX").size(), 2u);
  EXPECT_TRUE(waitUntil([&] { return thread("Message 1").has_value(); }));
}

TEST_F(AppModelServer, TriageArchivesEachConversationOnTheServer) {
  server->seed("alice", "INBOX", {Dovecot::sampleMessage(3)});
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(waitUntil([&] { return thread("Message 3").has_value(); }, 60s));
  ASSERT_TRUE(gate.hold());
  TriageModel triage;
  triage.setApp(model.get());
  model->startTriage();
  ASSERT_TRUE(model->openThread());
  for (int i = 0; i < 3; ++i) {
    size_t before = model->threads().size();
    ASSERT_TRUE(TriageKeys::handle(*model, 0, QStringLiteral("e")));
    ASSERT_TRUE(waitUntil([&] { return model->threads().size() + 1 == before; }));
  }
  EXPECT_FALSE(model->openThread());
  ASSERT_TRUE(gate.passOnce());
  auto archived = subjectsOnServer("Archive");
  std::sort(archived.begin(), archived.end());
  EXPECT_EQ(archived, (std::vector<std::string>{"Message 1", "Message 2", "Message 3"}));
  EXPECT_TRUE(subjectsOnServer("INBOX").empty());
  EXPECT_EQ(triage.doneTitle(), "That's everything");
  EXPECT_EQ(triage.doneDetail(), "You went through 3 conversations. Enjoy the quiet.");
}

TEST_F(AppModelServer, FoldersAreCreatedRenamedAndDeletedOnTheServer) {
  ASSERT_NO_FATAL_FAILURE(start());
  // A coloured folder with a name outside ASCII, and one inside it.
  EXPECT_EQ(create("Reçus", std::nullopt, FolderColor::teal), std::nullopt);
  EXPECT_TRUE(toastSays("Created the folder \u201CReçus\u201D"));
  EXPECT_EQ(model->toast()->symbol, "folder.fill.badge.plus");
  EXPECT_EQ(model->toast()->tone, Tone::success);
  auto recus = userFolder("Re&AOc-us");
  ASSERT_TRUE(recus);
  EXPECT_EQ(recus->name(), "Reçus");
  EXPECT_EQ(model->color(*recus), FolderColor::teal);
  EXPECT_EQ(create("2026", recus), std::nullopt);
  auto year = userFolder("Re&AOc-us/2026");
  ASSERT_TRUE(year);
  model->setColor(FolderColor::red, *year);
  EXPECT_EQ(pathsOnServer(), (std::vector<std::string>{"Archive", "Drafts", "INBOX", "Junk", "Re&AOc-us",
                                                       "Re&AOc-us/2026", "Receipts", "Sent", "Trash", "Work"}));

  // Names the engine refuses change nothing in the model.
  auto folders = model->userFolders();
  auto colors = model->folderColors();
  auto toast = model->toast();
  const std::pair<const char*, const char*> refused[] = {
      {"Work", "There's already a folder with that name."},
      {"  ", "Give the folder a name."},
      {"a/b", "Folder names can't contain \"/\" on this server."},
  };
  for (const auto& [name, sentence] : refused) {
    SCOPED_TRACE(name);
    EXPECT_EQ(create(name), sentence);
    EXPECT_EQ(rename(*recus, name), sentence);
  }
  EXPECT_EQ(model->userFolders(), folders);
  EXPECT_EQ(model->folderColors(), colors);
  EXPECT_EQ(model->toast(), toast);

  // Renaming the open folder keeps it open and its own colour; the folder
  // below moves with it and, keyed by its old path, shows no colour.
  model->setFolder(recus);
  EXPECT_EQ(rename(*recus, "Quittances"), std::nullopt);
  EXPECT_TRUE(toastSays("Renamed to \u201CQuittances\u201D"));
  auto renamed = userFolder("Quittances");
  ASSERT_TRUE(renamed);
  EXPECT_EQ(renamed->id, recus->id);
  EXPECT_EQ(model->folder(), renamed);
  EXPECT_EQ(model->color(*renamed), FolderColor::teal);
  EXPECT_EQ(model->folderColors().count("acct|Re&AOc-us"), 0u);
  auto movedYear = userFolder("Quittances/2026");
  ASSERT_TRUE(movedYear);
  EXPECT_EQ(model->color(*movedYear), std::nullopt);
  EXPECT_EQ(Settings::standard().value("folderColors"),
            (nlohmann::json{{"acct|Quittances", "teal"}, {"acct|Re&AOc-us/2026", "red"}}));

  // Deleting the open folder leaves it before the server answers.
  model->deleteFolder(*movedYear);
  EXPECT_TRUE(toastSays("Deleted the folder \u201C2026\u201D"));
  model->deleteFolder(*renamed);
  EXPECT_EQ(model->folder(), std::nullopt);
  EXPECT_TRUE(toastSays("Deleted the folder \u201CQuittances\u201D"));
  EXPECT_EQ(model->toast()->symbol, "trash.fill");
  EXPECT_EQ(model->toast()->tone, Tone::neutral);
  EXPECT_FALSE(userFolder("Quittances"));
  EXPECT_EQ(model->folderColors(), (std::map<std::string, std::string>{{"acct|Re&AOc-us/2026", "red"}}));
  EXPECT_EQ(pathsOnServer(),
            (std::vector<std::string>{"Archive", "Drafts", "INBOX", "Junk", "Receipts", "Sent", "Trash", "Work"}));

  // A sheet closed before the server answered: the folder is made and
  // listed, and nothing else happens.
  auto sheet = std::make_unique<QObject>();
  bool answered = false;
  auto before = model->toast();
  model->createFolder(
      "Later", kAccount, std::nullopt, FolderColor::blue, std::nullopt,
      [&](std::optional<std::string>) { answered = true; }, sheet.get());
  sheet.reset();
  EXPECT_TRUE(waitUntil([&] { return userFolder("Later").has_value(); }, 30s));
  testing::processEventsFor(50ms);
  EXPECT_FALSE(answered);
  EXPECT_EQ(model->toast(), before);
  EXPECT_EQ(model->folderColors().count("acct|Later"), 0u);

  // A folder the server no longer has: the failure toast, for 10 seconds.
  model->deleteFolder(*renamed);
  ASSERT_TRUE(waitUntil([&] { return model->toast() && model->toast()->tone == Tone::danger; }, 30s));
  EXPECT_EQ(model->toast()->symbol, "exclamationmark.triangle.fill");
  EXPECT_EQ(model->toast()->duration, Folders::kFolderFailureToastSeconds);
  EXPECT_TRUE(model->toast()->message.starts_with("The server didn't delete the folder.")) << model->toast()->message;
  EXPECT_FALSE(model->hasToastAction());
}

TEST_F(AppModelServer, LabelsOnAGmailAccountAreCopiesAndRemovals) {
  ASSERT_NO_FATAL_FAILURE(start(Provider::gmail));
  auto receipts = userFolder("Receipts");
  ASSERT_TRUE(receipts);

  // Filing into a new label labels the conversation, which stays in the inbox.
  EXPECT_EQ(create("Bills", std::nullopt, std::nullopt, thread("Message 2")), std::nullopt);
  EXPECT_TRUE(toastSays("Labelled \u201CBills\u201D"));
  EXPECT_EQ(model->toast()->symbol, "tag.fill");
  EXPECT_EQ(model->toast()->tone, Tone::accent);
  EXPECT_EQ(subjectsOnServer("Bills"), std::vector<std::string>{"Message 2"});
  EXPECT_EQ(subjectsOnServer("INBOX").size(), 2u);

  model->addLabel(*receipts, *thread("Message 1"));
  EXPECT_TRUE(toastSays("Labelled \u201CReceipts\u201D"));
  EXPECT_EQ(subjectsOnServer("Receipts"), std::vector<std::string>{"Message 1"});
  EXPECT_TRUE(thread("Message 1").has_value());

  // Taken out of the label it is shown in: the selection moves on first.
  model->setFolder(receipts);
  ASSERT_TRUE(waitUntil([&] { return model->threads().size() == 1 && thread("Message 1"); }, 30s));
  model->setSelectedThreadID(thread("Message 1")->id());
  model->removeLabel(*receipts, *thread("Message 1"));
  EXPECT_EQ(model->selectedThreadID(), std::nullopt);
  EXPECT_TRUE(toastSays("Removed the label \u201CReceipts\u201D"));
  EXPECT_EQ(model->toast()->symbol, "tag.slash.fill");
  EXPECT_TRUE(subjectsOnServer("Receipts").empty());
  EXPECT_EQ(subjectsOnServer("INBOX").size(), 2u);
}

TEST_F(AppModelServer, FilingIntoANewFolderElsewhereMovesWithUndo) {
  ASSERT_NO_FATAL_FAILURE(start());
  auto receipts = userFolder("Receipts");
  ASSERT_TRUE(receipts);
  model->addLabel(*receipts, *thread("Message 1"));
  EXPECT_TRUE(toastSays("Copied to Receipts"));

  EXPECT_EQ(create("Bills", std::nullopt, std::nullopt, thread("Message 2")), std::nullopt);
  ASSERT_TRUE(model->toast());
  EXPECT_EQ(model->toast()->message, "Moved to Bills");
  EXPECT_TRUE(model->hasToastAction());
  EXPECT_TRUE(serverComesToShow("Bills", {"Message 2"}));
}

// Another client deleted the folder before the move reached the server: the
// move is given up rather than made by creating the folder again, the
// conversation is back in the inbox, and the failure toast says why.
TEST_F(AppModelServer, AMoveIntoAFolderDeletedElsewhereComesBackWithAFailureToast) {
  // A folder of her own (one the server's configuration names comes back by
  // itself when deleted).
  otherClient()->createMailbox("Bills");
  ASSERT_NO_FATAL_FAILURE(start());
  auto bills = userFolder("Bills");
  ASSERT_TRUE(bills);
  ASSERT_TRUE(gate.hold());
  tap->clear();
  otherClient()->deleteMailbox("Bills");
  model->move(*thread("Message 1"), *bills);
  ASSERT_TRUE(waitUntil([&] { return !thread("Message 1"); }));

  ASSERT_TRUE(gate.passOnce());
  EXPECT_TRUE(toastSays("Couldn't move to \u201CBills\u201D: the folder is no longer on the server."));
  EXPECT_EQ(model->toast()->tone, Tone::danger);
  EXPECT_EQ(model->toast()->symbol, "exclamationmark.triangle.fill");
  EXPECT_EQ(tap->count("CREATE"), 0);
  EXPECT_TRUE(waitUntil([&] { return thread("Message 1").has_value(); }));
  EXPECT_EQ(subjectsOnServer("INBOX").size(), 2u);
  EXPECT_FALSE(userFolder("Bills"));
}

// Archive opened while the server holds the MOVE's answer: the archived
// conversation counts in Archive already and is listed there at once, not
// only once the answer came.
TEST_F(AppModelServer, ArchiveOpenedWhileTheMoveIsOnItsWayListsTheConversation) {
  ASSERT_NO_FATAL_FAILURE(start());
  tap->holdReplies("UID MOVE", 6s);
  model->move(*thread("Message 1"), FolderRole::archive, "Archived", "archivebox.fill", Tone::accent);
  ASSERT_TRUE(waitUntil([&] { return tap->heldCommands() == 1; }, 30s));
  testing::processEventsFor(1s);
  auto onItsWay = [&] {
    return model->store()->writer().read(
        [](sql::Connection& c) { return c.int64("SELECT COUNT(*) FROM op WHERE kind = 'move'").value_or(0) > 0; });
  };
  ASSERT_TRUE(onItsWay());

  model->setMailbox(Mailbox::archive);
  ASSERT_TRUE(waitUntil([&] { return thread("Message 1") || !onItsWay(); }, 30s));
  EXPECT_TRUE(thread("Message 1"));
  EXPECT_TRUE(onItsWay()) << "listed only once the server answered";
  EXPECT_FALSE(thread("Message 2"));
}

// The Rules pane's "Apply to Inbox Now": the matches move in the store at
// once and on the server with the next pass.
TEST_F(AppModelServer, RulesAppliedFromTheSettingsReachTheServerOnTheNextPass) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(waitUntil([&] { return userFolder("Receipts").has_value(); }));
  RulesSettingsModel pane;
  pane.setApp(model.get());
  pane.addRule();
  ASSERT_TRUE(pane.editor());
  pane.editor()->setConditionField(0, 2);  // Subject
  pane.editor()->setConditionValue(0, "Message 1");
  pane.editor()->setAction(0, false);      // not Archive
  pane.editor()->setAction(4, true);       // Move to folder
  pane.editor()->setFolderIndex(1);        // Choose…, Receipts, Work
  ASSERT_EQ(pane.editor()->rule().folderPath, "Receipts");
  pane.editor()->confirm();
  ASSERT_EQ(model->store()->rules().size(), 1u);

  ASSERT_TRUE(gate.hold());
  pane.applyToInbox();
  EXPECT_EQ(pane.applyResult(), "Sorted 1 message.");
  ASSERT_TRUE(gate.passOnce());
  EXPECT_EQ(subjectsOnServer("Receipts"), std::vector<std::string>{"Message 1"});
  EXPECT_EQ(subjectsOnServer("INBOX"), std::vector<std::string>{"Message 2"});
}

}  // namespace
}  // namespace quillmere
