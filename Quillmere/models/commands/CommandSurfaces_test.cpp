// Every command of the registry driven through every surface that offers
// it, each run on a fresh model with the same conversation open: the
// effect on the store and the toast must be the command's own, whichever
// surface the user took (a notification's and an answer's in the forms
// their own places give them), also when the store refuses the write. A
// second table does the same for the commands on a selection of several, a
// third for the application's commands, and a fourth holds when the
// palette and the menu bar offer each command.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <functional>

#include "models/app/Appearance.h"
#include "models/assistant/AnswerViewModel.h"
#include "models/commands/Commands.h"
#include "models/list/ThreadListModel.h"
#include "models/list/ThreadTableModel.h"
#include "models/palette/CommandPaletteModel.h"
#include "models/palette/MenuBarContent.h"
#include "models/palette/MenuCommands.h"
#include "models/reader/BulkPanelModel.h"
#include "models/reader/ReaderToolbarModel.h"
#include "models/reader/SignInCodeCardModel.h"
#include "models/reader/ThreadAssistantPanelModel.h"
#include "models/reader/TodayModel.h"
#include "models/reader/TriageKeys.h"
#include "models/testing/AppModelFixture.h"
#include "store/Store.h"

namespace quillmere {
namespace {

class CommandSurfacesTest;
using Driver = std::function<void(CommandSurfacesTest&)>;

// A sign-in code as the mail shows it, and as it reaches the clipboard.
constexpr const char* kCode = "123 456";
constexpr const char* kCopiedCode = "123456";

// What a command did: where the open conversation's message is, its flags,
// and the toast (message prefix, symbol, tone, action). A copied code is on
// the clipboard with `firstToast` shown at once; the rest is what holds once
// the archive that follows a copy has had its time.
struct Effect {
  const char* folder = "inbox";  // inbox, archive, trash, junk
  const char* seen = "1";  // opening the conversation read it
  const char* flagged = "0";
  bool snoozed = false;
  bool pinned = false;
  bool followUp = false;
  const char* toast = nullptr;  // none: no toast
  const char* symbol = "";
  Tone tone = Tone::neutral;
  bool undo = false;
  const char* copied = nullptr;
  const char* firstToast = nullptr;
};

// Where the conversation starts.
enum class Start {
  readInInbox,
  inArchive,          // shown in the archive
  unreadWithACode,    // a sign-in code in its subject; opening it leaves it unread
};

struct Case {
  const char* command;
  const char* surface;
  Driver drive;
  Effect effect;
  Start start = Start::readInInbox;
  // The store refuses every change to a message (a trigger, as a full disk
  // would): the effect is the failure toast, once, with its reason logged.
  bool refused = false;
};

class CommandSurfacesTest : public testing::AppModelFixture, public ::testing::WithParamInterface<Case> {
 public:
  using AppModelFixture::desktop;
  using AppModelFixture::kNow;
  using AppModelFixture::model;
  using AppModelFixture::notifications;
  using AppModelFixture::timers;

  void SetUp() override {
    AppModelFixture::SetUp();
    junk = testing::addTestFolder(store(), "acct", "Junk", FolderRole::junk);
    model->setInboxSplit(InboxSplit::all);
    const Start start = GetParam().start;
    const bool inArchive = start == Start::inArchive;
    const bool withCode = start == Start::unreadWithACode;
    if (withCode) setSetting("markReadMode", "manually");
    testing::TestMessage first{.date = kNow - 60};
    if (withCode) first.subject = std::string("Your sign-in code is ") + kCode;
    row = message(inArchive ? archive : inbox, "t0", first);
    message(inArchive ? archive : inbox, "t1", {.date = kNow - 120, .seen = true});
    if (inArchive) model->setMailbox(Mailbox::archive);
    ASSERT_TRUE(reloadAndWait(2));
    model->setSelectedThreadID(std::string("acct|t0"));
    ASSERT_TRUE(model->openThread());
    // Its messages, which a follow-up reminder reads; opening it read it.
    ASSERT_TRUE(testing::waitUntil([&] {
      return !model->messages().empty() && model->openThread() && model->openThread()->isUnread == withCode;
    }));
    pane = std::make_unique<ThreadListModel>(model.get());
    QCoreApplication::processEvents();  // the table's coalesced redraw
  }

  int tableRow() {
    QCoreApplication::processEvents();
    const auto& rows = pane->table()->rows();
    for (size_t i = 0; i < rows.size(); ++i)
      if (auto* t = threadOf(rows[i]); t && t->threadKey == "t0") return static_cast<int>(i);
    ADD_FAILURE() << "no row for t0";
    return -1;
  }

  std::int64_t folderNamed(const std::string& name) {
    if (name == "archive") return archive;
    if (name == "trash") return trash;
    if (name == "junk") return junk;
    return inbox;
  }

  // Every later UPDATE of a message row fails; reads still work.
  void refuseWrites() {
    store().writer().write([](sql::Connection& c) {
      c.run("CREATE TRIGGER refuse BEFORE UPDATE ON message BEGIN SELECT RAISE(ABORT, 'refused'); END");
    });
  }

  std::unique_ptr<ThreadListModel> pane;
  std::int64_t row = 0;
  std::int64_t junk = 0;
};

// ---- The surfaces ----

Driver palette(const char* id) {
  return [id](CommandSurfacesTest& t) {
    CommandPaletteModel palette(t.model.get());
    const auto& commands = palette.commands();
    for (size_t i = 0; i < commands.size(); ++i)
      if (commands[i]->id == id) {
        EXPECT_TRUE(palette.runRow(static_cast<int>(i)));
        return;
      }
    ADD_FAILURE() << "no palette row " << id;
  };
}

Driver menuBar(const char* id) {
  return [id](CommandSurfacesTest& t) {
    MenuCommands menus(t.model.get());
    ASSERT_TRUE(menus.itemsValue().contains(QString::fromLatin1(id))) << id;
    menus.trigger(QString::fromLatin1(id));
  };
}

const MenuRow* findRow(const MenuRows& rows, const QString& title) {
  for (const auto& row : rows) {
    if (row.kind == QLatin1String(MenuRow::kItem) && row.title == title) return &row;
    if (const MenuRow* inner = findRow(row.items, title)) return inner;
  }
  return nullptr;
}

Driver rowMenu(const char* title) {
  return [title](CommandSurfacesTest& t) {
    const MenuRows menu = t.pane->table()->contextMenu(t.tableRow());
    const MenuRow* item = findRow(menu, QString::fromUtf8(title));
    ASSERT_TRUE(item) << title;
    t.pane->table()->runMenuItem(item->id.toInt());
  };
}

Driver swipe(const char* edge, int index, const char* title) {
  return [=](CommandSurfacesTest& t) {
    const QVariantList actions = t.pane->table()->swipeActions(t.tableRow(), QString::fromLatin1(edge));
    ASSERT_GT(actions.size(), index);
    EXPECT_EQ(actions[index].toMap().value("title").toString(), QString::fromLatin1(title));
    t.pane->table()->runSwipeAction(QString::fromLatin1(edge), index);
  };
}

Driver hoverBar(const char* name) {
  return [name](CommandSurfacesTest& t) { t.pane->table()->perform(t.tableRow(), QString::fromLatin1(name)); };
}

Driver listKey(const char* key) {
  return [key](CommandSurfacesTest& t) { EXPECT_TRUE(t.pane->handleKey(key)); };
}

Driver triageKey(const char* key) {
  return [key](CommandSurfacesTest& t) { EXPECT_TRUE(TriageKeys::handle(*t.model, 0, QString::fromLatin1(key))); };
}

// A toolbar menu item by id, or one of its buttons ("button:archive").
Driver toolbar(const char* id) {
  return [id](CommandSurfacesTest& t) {
    ReaderToolbarModel bar;
    bar.setApp(t.model.get());
    ASSERT_TRUE(bar.hasItems());
    const std::string wanted = id;
    if (wanted == "button:archive") return bar.archive();
    if (wanted == "button:trash") return bar.moveToTrash();
    bar.run(QString::fromLatin1(id));
  };
}

Driver assistantCard(const char* id) {
  return [id](CommandSurfacesTest& t) {
    ThreadAssistantPanelModel panel;
    panel.setApp(t.model.get());
    panel.setActive(true);
    panel.runSuggestion(QString::fromLatin1(id));
  };
}

// A button of a new-mail notification for the open conversation, as the
// desktop hands the user's choice back.
Driver notification(const char* action) {
  return [action](CommandSurfacesTest& t) {
    const auto& categories = t.notifications->categories;
    ASSERT_TRUE(std::any_of(categories.begin(), categories.end(), [&](const NotificationCategory& category) {
      return std::any_of(category.actions.begin(), category.actions.end(),
                         [&](const NotificationAction& button) { return button.identifier == action; });
    })) << "no notification button " << action;
    t.notifications->respond({.userInfo = {{"accountID", "acct"}, {"threadKey", "t0"}, {"code", kCode}}}, action);
  };
}

// An assistant answer naming the open conversation, tagged `tag`.
AssistantTurn answerNaming(CommandSurfacesTest& t, const char* tag) {
  return {.id = UUID::random(), .role = AssistantTurn::Role::assistant,
          .text = std::string("SUMMARY: x\n1 | ") + tag + " | A note", .sources = {*t.model->openThread()}};
}

// A button of the answer's card for the conversation.
Driver answerCard(const char* action) {
  return [action](CommandSurfacesTest& t) {
    AnswerViewModel answer;
    answer.setApp(t.model.get());
    answer.setTurn(answerNaming(t, "reply"));
    const QVariantList buttons = AnswerViewModel::cardActions();
    ASSERT_TRUE(std::any_of(buttons.begin(), buttons.end(), [&](const QVariant& button) {
      return button.toMap().value("id").toString() == QLatin1String(action);
    })) << "no card button " << action;
    answer.runCardAction(QStringLiteral("acct|t0"), QString::fromLatin1(action));
  };
}

// "Archive all" of the answer's updates, the conversation among them.
void archiveAllUpdates(CommandSurfacesTest& t) {
  AnswerViewModel answer;
  answer.setApp(t.model.get());
  answer.setTurn(answerNaming(t, "fyi"));
  ASSERT_TRUE(answer.hasPending());
  answer.archivePending();
}

// The places that copy the conversation's code.
void rowCopyButton(CommandSurfacesTest& t) { t.pane->table()->copyCode(t.tableRow()); }

void menuBarWindowCode(CommandSurfacesTest& t) {
  MenuBarContent content(t.model.get());
  ASSERT_EQ(content.codesValue().size(), 1);
  content.copyCode(QStringLiteral("acct|t0"));
}

void todayCode(CommandSurfacesTest& t) {
  TodayModel today;
  today.setApp(t.model.get());
  today.setShown(true);
  ASSERT_TRUE(testing::waitUntil([&] { return !t.model->brief().codes.empty(); }));
  today.copyCode(QStringLiteral("acct|t0"));
}

void readerCodeCard(CommandSurfacesTest& t) {
  SignInCodeCardModel card;
  card.setApp(t.model.get());
  card.setCode(QString::fromLatin1(kCode));
  card.setSent(CommandSurfacesTest::kNow - 60);
  card.copy();
}

void answerCardCode(CommandSurfacesTest& t) {
  AnswerViewModel answer;
  answer.setApp(t.model.get());
  answer.copyCode(QString::fromLatin1(kCode));
}

// ---- The commands' effects ----

constexpr Effect kArchived{.folder = "archive", .toast = "Archived", .symbol = "archivebox.fill",
                           .tone = Tone::success, .undo = true};
constexpr Effect kTrashed{.folder = "trash", .toast = "Moved to Trash", .symbol = "trash.fill", .tone = Tone::danger,
                          .undo = true};
constexpr Effect kJunked{.folder = "junk", .toast = "Marked as junk", .symbol = "xmark.bin.fill",
                         .tone = Tone::neutral, .undo = true};
constexpr Effect kUnread{.seen = "0"};
constexpr Effect kStarred{.flagged = "1"};
constexpr Effect kPinned{.pinned = true, .toast = "Pinned to the top", .symbol = "pin.fill"};
constexpr Effect kSnoozed{.snoozed = true, .toast = "Snoozed until ", .symbol = "clock.fill", .tone = Tone::accent,
                          .undo = true};
constexpr Effect kFollowUp{.followUp = true, .toast = "I'll remind you ", .symbol = "bell.fill", .tone = Tone::accent};
constexpr Effect kBackInInbox{.folder = "inbox", .toast = "Moved to Inbox", .tone = Tone::accent, .undo = true};
// A notification's: no toast, no Undo.
constexpr Effect kArchivedQuietly{.folder = "archive"};
constexpr Effect kReadQuietly{.seen = "1"};
// An answer's: counted, as its "Archive all" counts.
constexpr Effect kArchivedFromAnswer{.folder = "archive", .toast = "Archived", .symbol = "archivebox.fill",
                                     .tone = Tone::accent, .undo = true};
// A copied code: the copy toast, then the archive's.
constexpr const char* kCodeCopied = "Code copied. The mail it came in is archived.";
constexpr Effect kCodeCopiedThenArchived{.folder = "archive", .seen = "0", .toast = "Archived",
                                         .symbol = "archivebox.fill", .tone = Tone::success, .undo = true,
                                         .copied = kCopiedCode, .firstToast = kCodeCopied};
// The reader's card says "Copied" itself: only the archive's toast.
constexpr Effect kCodeArchived{.folder = "archive", .seen = "0", .toast = "Archived", .symbol = "archivebox.fill",
                               .tone = Tone::success, .undo = true, .copied = kCopiedCode};
// A notification's and an answer card's copy only copy.
constexpr Effect kCodeOnlyCopied{.seen = "0", .copied = kCopiedCode};

// The failure toasts of refused writes.
constexpr Effect failed(const char* toast, const char* seen = "1", const char* copied = nullptr,
                        const char* firstToast = nullptr) {
  return {.seen = seen, .toast = toast, .symbol = "exclamationmark.triangle.fill", .tone = Tone::danger,
          .copied = copied, .firstToast = firstToast};
}

const Case kCases[] = {
    {"archive", "palette", palette("archive"), kArchived},
    {"archive", "menuBar", menuBar("archive"), kArchived},
    {"archive", "rowMenu", rowMenu("Archive"), kArchived},
    {"archive", "swipe", swipe("trailing", 0, "Archive"), kArchived},
    {"archive", "hoverBar", hoverBar("archive"), kArchived},
    {"archive", "toolbar", toolbar("button:archive"), kArchived},
    {"archive", "listKey", listKey("e"), kArchived},
    {"archive", "triageKey", triageKey("e"), kArchived},
    {"archive", "assistantCard", assistantCard("archive"), kArchived},
    {"trash", "palette", palette("trash"), kTrashed},
    {"trash", "menuBar", menuBar("delete"), kTrashed},
    {"trash", "rowMenu", rowMenu("Delete"), kTrashed},
    {"trash", "toolbar", toolbar("button:trash"), kTrashed},
    {"trash", "listKey", listKey("#"), kTrashed},
    {"trash", "triageKey", triageKey("#"), kTrashed},
    {"junk", "rowMenu", rowMenu("Mark as Junk"), kJunked},
    {"junk", "toolbar", toolbar("junk"), kJunked},
    {"toggleUnread", "palette", palette("unread"), kUnread},
    {"toggleUnread", "menuBar", menuBar("markRead"), kUnread},
    {"toggleUnread", "rowMenu", rowMenu("Mark as Unread"), kUnread},
    {"toggleUnread", "swipe", swipe("leading", 0, "Unread"), kUnread},
    {"toggleUnread", "hoverBar", hoverBar("toggleUnread"), kUnread},
    {"toggleUnread", "toolbar", toolbar("read"), kUnread},
    {"toggleUnread", "listKey", listKey("u"), kUnread},
    {"toggleStar", "palette", palette("star"), kStarred},
    {"toggleStar", "menuBar", menuBar("star"), kStarred},
    {"toggleStar", "rowMenu", rowMenu("Star"), kStarred},
    {"toggleStar", "hoverBar", hoverBar("toggleStar"), kStarred},
    {"toggleStar", "toolbar", toolbar("star"), kStarred},
    {"toggleStar", "listKey", listKey("s"), kStarred},
    {"toggleStar", "triageKey", triageKey("s"), kStarred},
    {"togglePin", "palette", palette("pin"), kPinned},
    {"togglePin", "rowMenu", rowMenu("Pin to Top"), kPinned},
    {"togglePin", "toolbar", toolbar("pin"), kPinned},
    {"snooze", "palette", palette("snooze.tomorrow"), kSnoozed},
    {"snooze", "menuBar", menuBar("snooze.tomorrow"), kSnoozed},
    {"snooze", "rowMenu", rowMenu("Tomorrow morning"), kSnoozed},
    {"snooze", "swipe", swipe("trailing", 1, "Snooze"), kSnoozed},
    {"snooze", "toolbar", toolbar("snooze:tomorrow"), kSnoozed},
    {"snooze", "triageKey", triageKey("h"), kSnoozed},
    {"followUp", "palette", palette("followup"), kFollowUp},
    {"followUp", "toolbar", toolbar("followUp:3"), kFollowUp},
    {"moveToInbox", "rowMenu", rowMenu("Move to Inbox"), kBackInInbox, Start::inArchive},
    {"moveToInbox", "swipe", swipe("trailing", 0, "Inbox"), kBackInInbox, Start::inArchive},
    {"moveToInbox", "hoverBar", hoverBar("moveToInbox"), kBackInInbox, Start::inArchive},
    {"moveToInbox", "toolbar", toolbar("button:archive"), kBackInInbox, Start::inArchive},
    {"archive", "notification", notification("archive"), kArchivedQuietly},
    {"toggleUnread", "notification", notification("read"), kReadQuietly, Start::unreadWithACode},
    {"archive", "answerCard", answerCard("archive"), kArchivedFromAnswer},
    {"archive", "answerArchiveAll", archiveAllUpdates, kArchivedFromAnswer},
    {"copyCode", "rowButton", rowCopyButton, kCodeCopiedThenArchived, Start::unreadWithACode},
    {"copyCode", "menuBarWindow", menuBarWindowCode, kCodeCopiedThenArchived, Start::unreadWithACode},
    {"copyCode", "today", todayCode, kCodeCopiedThenArchived, Start::unreadWithACode},
    {"copyCode", "readerCard", readerCodeCard, kCodeArchived, Start::unreadWithACode},
    {"copyCode", "notification", notification("copy"), kCodeOnlyCopied, Start::unreadWithACode},
    {"copyCode", "answerCard", answerCardCode, kCodeOnlyCopied, Start::unreadWithACode},
    // Refused: each surface says so once.
    {"archive", "refusedHoverBar", hoverBar("archive"), failed("Couldn't move this conversation."), {}, true},
    {"archive", "refusedNotification", notification("archive"), failed("Couldn't archive this conversation."), {},
     true},
    {"toggleUnread", "refusedNotification", notification("read"),
     failed("Couldn't mark this conversation as read.", "0"), Start::unreadWithACode, true},
    {"archive", "refusedAnswerCard", answerCard("archive"), failed("Couldn't archive this conversation."), {}, true},
    {"archive", "refusedAnswerArchiveAll", archiveAllUpdates, failed("Couldn't archive this conversation."), {},
     true},
    {"copyCode", "refusedRowButton", rowCopyButton,
     failed("Couldn't move this conversation.", "0", kCopiedCode, kCodeCopied), Start::unreadWithACode, true},
    {"copyCode", "refusedReaderCard", readerCodeCard, failed("Couldn't move this conversation.", "0", kCopiedCode),
     Start::unreadWithACode, true},
};

TEST_P(CommandSurfacesTest, EverySurfaceGivesTheCommandsOwnEffectAndToast) {
  const Case& c = GetParam();
  model->dismissToast();
  if (c.refused) refuseWrites();
  std::vector<std::string> toasts;  // every toast shown, in order
  QObject::connect(model.get(), &AppModel::toastChanged, model.get(), [&] {
    if (model->toast()) toasts.push_back(model->toast()->message);
  });
  const Effect& e = c.effect;
  ::testing::internal::CaptureStderr();
  c.drive(*this);
  QCoreApplication::processEvents();
  if (e.copied) {
    EXPECT_EQ(desktop->copied, std::vector<std::string>{e.copied});
    EXPECT_EQ(toasts, e.firstToast ? std::vector<std::string>{e.firstToast} : std::vector<std::string>{});
    timers->advance(1.5);  // the archive that follows a copied code
    QCoreApplication::processEvents();
  }
  const std::string log = ::testing::internal::GetCapturedStderr();
  QObject::disconnect(model.get(), &AppModel::toastChanged, model.get(), nullptr);
  if (c.refused) {
    // Once, with its reason logged; nothing claims a change that never happened.
    EXPECT_EQ(std::count(toasts.begin(), toasts.end(), std::string(e.toast)), 1) << ::testing::PrintToString(toasts);
    EXPECT_NE(log.find("refused"), std::string::npos) << log;
  }
  EXPECT_EQ(folderOf(row), folderNamed(e.folder));
  EXPECT_EQ(testing::messageColumn(store(), row, "seen"), e.seen);
  EXPECT_EQ(testing::messageColumn(store(), row, "flagged"), e.flagged);
  EXPECT_EQ(testing::messageColumn(store(), row, "snoozedUntil") != "NULL", e.snoozed);
  // The pins reach the list with its next reload.
  EXPECT_TRUE(testing::waitUntil([&] { return (model->pinnedIDs().count("acct|t0") > 0) == e.pinned; }));
  EXPECT_EQ(!model->followUps().empty(), e.followUp);
  const auto& toast = model->toast();
  ASSERT_EQ(toast.has_value(), e.toast != nullptr) << (toast ? toast->message : "no toast");
  if (!toast) return;
  EXPECT_EQ(toast->message.rfind(e.toast, 0), 0u) << toast->message;
  if (*e.symbol) {
    EXPECT_EQ(toast->symbol, e.symbol);
  }
  EXPECT_EQ(toast->tone, e.tone);
  EXPECT_EQ(toast->actionTitle == "Undo", e.undo);
  // The toast's Undo takes back exactly what the command did.
  if (e.undo && std::string(e.folder) != "inbox") {
    model->runToastAction();
    EXPECT_EQ(folderOf(row), c.start == Start::inArchive ? archive : inbox);
  }
}

void PrintTo(const Case& c, std::ostream* out) { *out << c.command << " through " << c.surface; }

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  return std::string(info.param.command) + "_" + info.param.surface;
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandSurfacesTest, ::testing::ValuesIn(kCases), caseName);

// The commands on a selection of several, from the list's keys and the
// reader's bulk panel: one toast counting what moved, one Undo.
class SelectionSurfacesTest : public testing::AppModelFixture {
 protected:
  void SetUp() override {
    AppModelFixture::SetUp();
    model->setInboxSplit(InboxSplit::all);
    rows = {message(inbox, "a", {.date = kNow - 60}), message(inbox, "b", {.date = kNow - 120, .seen = true}),
            message(inbox, "c", {.date = kNow - 180})};
    ASSERT_TRUE(reloadAndWait(3));
    model->setSelectedIDs({"acct|a", "acct|b"});
  }
  std::vector<std::int64_t> rows;
};

TEST_F(SelectionSurfacesTest, KeysAndTheBulkPanelAgree) {
  struct SelectionCase {
    const char* name;
    std::function<void(AppModel&)> drive;
    const char* folder;  // of a and b afterwards
    const char* toast;
    const char* seenOfA;
  };
  const SelectionCase cases[] = {
      {"list key e", [](AppModel& app) { ThreadListModel(&app).handleKey("e"); }, "archive",
       "Archived 2 conversations", "0"},
      {"bulk archive", [](AppModel& app) { BulkPanelModel bulk; bulk.setApp(&app); bulk.archive(); }, "archive",
       "Archived 2 conversations", "0"},
      {"list key #", [](AppModel& app) { ThreadListModel(&app).handleKey("#"); }, "trash",
       "Moved to Trash 2 conversations", "0"},
      {"bulk trash", [](AppModel& app) { BulkPanelModel bulk; bulk.setApp(&app); bulk.moveToTrash(); }, "trash",
       "Moved to Trash 2 conversations", "0"},
      {"list key u", [](AppModel& app) { ThreadListModel(&app).handleKey("u"); }, "inbox", nullptr, "1"},
      {"bulk read", [](AppModel& app) { BulkPanelModel bulk; bulk.setApp(&app); bulk.toggleRead(); }, "inbox",
       nullptr, "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model->dismissToast();
    model->setSelectedIDs({"acct|a", "acct|b"});
    c.drive(*model);
    QCoreApplication::processEvents();
    const std::int64_t expected = std::string(c.folder) == "archive" ? archive
                                  : std::string(c.folder) == "trash" ? trash
                                                                     : inbox;
    EXPECT_EQ(folderOf(rows[0]), expected);
    EXPECT_EQ(folderOf(rows[1]), expected);
    EXPECT_EQ(folderOf(rows[2]), inbox);
    EXPECT_EQ(testing::messageColumn(store(), rows[0], "seen"), c.seenOfA);
    if (c.toast) {
      ASSERT_TRUE(model->toast());
      EXPECT_EQ(model->toast()->message, c.toast);
      // Undo puts both back for the next case.
      model->runToastAction();
      EXPECT_EQ(folderOf(rows[0]), inbox);
      EXPECT_EQ(folderOf(rows[1]), inbox);
    } else {
      // Both unread again for the next case.
      model->markSelected(false);
    }
    model->setMailbox(Mailbox::inbox);
    ASSERT_TRUE(reloadAndWait(3));
  }
}

// The application's commands from the palette and the menu bar, on one
// model: each changes the model as the other does, and putting the change
// back leaves the model as it was for the next surface.
class AppCommandSurfacesTest : public testing::AppModelFixture {
 protected:
  void SetUp() override {
    AppModelFixture::SetUp();
    // Past onboarding, as the setup flow leaves it.
    model->finishAddingAccount();
    ASSERT_EQ(model->phase(), AppModel::Phase::main);
    model->setInboxSplit(InboxSplit::all);
    message(inbox, "t0", {.date = kNow - 60});
    ASSERT_TRUE(reloadAndWait(1));
  }

  // Runs the palette's row; how often it asked for the settings window.
  int viaPalette(const char* id) {
    CommandPaletteModel palette(model.get());
    int asked = 0;
    QObject::connect(&palette, &CommandPaletteModel::settingsRequested, [&] { ++asked; });
    const auto& commands = palette.commands();
    for (size_t i = 0; i < commands.size(); ++i)
      if (commands[i]->id == id) {
        EXPECT_TRUE(palette.runRow(static_cast<int>(i)));
        return asked;
      }
    ADD_FAILURE() << "no palette row " << id;
    return asked;
  }

  int viaMenuBar(const char* id) {
    MenuCommands menus(model.get());
    int asked = 0;
    QObject::connect(&menus, &MenuCommands::settingsRequested, [&] { ++asked; });
    EXPECT_TRUE(menus.itemsValue().contains(QString::fromLatin1(id))) << id;
    menus.trigger(QString::fromLatin1(id));
    return asked;
  }
};

TEST_F(AppCommandSurfacesTest, PaletteAndMenuBarRunTheSameCommand) {
  struct AppCase {
    const char* command;
    const char* paletteID;
    const char* menuID;
    std::function<bool(AppModel&)> done;  // the command's change is there
    std::function<void(AppModel&)> putBack;
    bool asksForSettings = false;
    bool changesModel = true;  // `done` is false before the command runs
  };
  const bool darkAtFirst = Appearance::shared()->isDark();
  const AppCase cases[] = {
      {"darkMode", "dark", "toggleDarkMode", [=](AppModel&) { return Appearance::shared()->isDark() != darkAtFirst; },
       [](AppModel& app) { app.toggleDarkMode(); }},
      {"triage", "triage", "triage", [](AppModel& app) { return app.isTriaging(); },
       [](AppModel& app) { app.setIsTriaging(false); }},
      {"assistant", "assistant", "assistant", [](AppModel& app) { return app.showsAssistant(); },
       [](AppModel& app) { app.setShowsAssistant(false); }},
      {"addAccount", "addAccount", "addAccount", [](AppModel& app) { return app.isAddingAccount(); },
       [](AppModel& app) { app.finishAddingAccount(); }},
      {"settings", "settings", "settings", [](AppModel&) { return true; }, [](AppModel&) {}, true, false},
      // No account, so no engine: nothing to check and nothing said.
      {"checkMail", "sync", "checkMail", [](AppModel& app) { return !app.toast(); }, [](AppModel&) {}, false,
       false},
  };
  for (const auto& c : cases) {
    for (const bool palette : {true, false}) {
      SCOPED_TRACE(std::string(c.command) + (palette ? " through palette" : " through menuBar"));
      model->dismissToast();
      if (c.changesModel) {
        ASSERT_FALSE(c.done(*model));
      }
      const int asked = palette ? viaPalette(c.paletteID) : viaMenuBar(c.menuID);
      QCoreApplication::processEvents();
      EXPECT_TRUE(c.done(*model));
      EXPECT_EQ(asked, c.asksForSettings ? 1 : 0);
      // The palette closes before its command runs.
      EXPECT_FALSE(model->isPaletteOpen());
      c.putBack(*model);
    }
  }
  EXPECT_EQ(Appearance::shared()->isDark(), darkAtFirst);
}

// When the palette offers a command's row and the menu bar enables its
// item, with a conversation open and without: the menu bar keeps Reply,
// Archive, Delete, Star and Mark enabled (they do nothing without one) and
// greys Snooze; the palette offers a conversation's commands only while
// one is open.
TEST_F(AppCommandSurfacesTest, PaletteAndMenuBarEnableEachCommandByItsRule) {
  struct EnabledCase {
    CommandID command;
    const char* paletteID;  // none: not in the palette
    const char* menuID;     // none: not in the menu bar
    bool paletteWithoutOpen;
    bool menuWithoutOpen;
  };
  const EnabledCase cases[] = {
      {CommandID::compose, "compose", "newMessage", true, true},
      {CommandID::reply, "reply", "reply", false, true},
      {CommandID::replyAll, "replyAll", "replyAll", false, true},
      {CommandID::forward, "forward", "forward", false, true},
      {CommandID::archive, "archive", "archive", false, true},
      {CommandID::trash, "trash", "delete", false, true},
      {CommandID::toggleStar, "star", "star", false, true},
      {CommandID::toggleUnread, "unread", "markRead", false, true},
      {CommandID::snooze, "snooze.tomorrow", "snooze.tomorrow", false, false},
      {CommandID::togglePin, "pin", nullptr, false, false},
      {CommandID::reminders, "reminders", nullptr, false, false},
      {CommandID::followUp, "followup", nullptr, false, false},
      {CommandID::checkMail, "sync", "checkMail", true, true},
      {CommandID::addAccount, "addAccount", "addAccount", true, true},
      {CommandID::settings, "settings", "settings", true, true},
      {CommandID::assistant, "assistant", "assistant", true, true},
      {CommandID::triage, "triage", "triage", true, true},
      {CommandID::darkMode, "dark", "toggleDarkMode", true, true},
  };
  for (const bool open : {false, true}) {
    model->setSelectedThreadID(open ? std::optional<std::string>("acct|t0") : std::nullopt);
    ASSERT_EQ(model->openThread().has_value(), open);
    CommandPaletteModel palette(model.get());
    MenuCommands menus(model.get());
    const QVariantMap items = menus.itemsValue();
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(rawValue(c.command)) + (open ? " with a conversation open" : " with none open"));
      if (c.paletteID) {
        const auto& rows = palette.commands();
        const bool offered = std::any_of(rows.begin(), rows.end(), [&](auto* row) { return row->id == c.paletteID; });
        EXPECT_EQ(offered, open || c.paletteWithoutOpen);
      }
      if (c.menuID) {
        ASSERT_TRUE(items.contains(QString::fromLatin1(c.menuID)));
        EXPECT_EQ(items.value(QString::fromLatin1(c.menuID)).value<MenuRow>().enabled, open || c.menuWithoutOpen);
      }
    }
  }
}

}  // namespace
}  // namespace quillmere
