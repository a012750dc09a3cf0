// The menu bar walked in each state: titles, keys and enabled items during
// onboarding, with no conversation, with an unread starred one open; the
// Format items following the editor's focus; and what the items run.
#include "models/palette/MenuCommands.h"

#include <gtest/gtest.h>

#include "models/testing/AppModelFixture.h"

namespace quillmere {
namespace {

using testing::AppModelFixture;
using testing::waitUntil;

// Stands in for the editor's formatting commands.
class FakeFormatting : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool enabled MEMBER enabled NOTIFY editorChanged)

 public:
  bool enabled = false;
  std::vector<std::string> ran;
  void focus(bool on) {
    enabled = on;
    Q_EMIT editorChanged();
  }
 public Q_SLOTS:
  void bold() { ran.push_back("bold"); }
  void alignCenter() { ran.push_back("alignCenter"); }
 Q_SIGNALS:
  void editorChanged();
};

class MenuCommandsTest : public AppModelFixture {
 protected:
  void SetUp() override {
    AppModelFixture::SetUp();
    commands = std::make_unique<MenuCommands>(model.get());
  }
  const MenuCommands::Item* item(const std::string& id) {
    items = commands->menus();
    std::function<const MenuCommands::Item*(const std::vector<MenuCommands::Item>&)> find =
        [&](const std::vector<MenuCommands::Item>& list) -> const MenuCommands::Item* {
      for (const auto& each : list) {
        if (each.id == id) return &each;
        if (auto* child = find(each.submenu)) return child;
      }
      return nullptr;
    };
    for (const auto& menu : items)
      if (auto* found = find(menu.items)) return found;
    return nullptr;
  }
  bool enabled(const std::string& id) { return item(id) && item(id)->enabled; }
  std::string title(const std::string& id) { return item(id) ? item(id)->title : "<absent>"; }

  std::unique_ptr<MenuCommands> commands;
  std::vector<MenuCommands::Menu> items;
};

TEST_F(MenuCommandsTest, MenusInOrderWithTheirKeys) {
  std::vector<std::string> titles;
  for (const auto& menu : commands->menus()) titles.push_back(menu.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Quillmere", "File", "View", "Message", "Format", "Help"}));

  struct Key {
    const char* id;
    const char* shortcut;
  };
  const Key keys[] = {
      {"settings", "Ctrl+,"},        {"quit", "Ctrl+Q"},           {"newMessage", "Ctrl+N"},
      {"toggleSidebar", "Ctrl+Alt+S"}, {"searchMail", "Ctrl+F"},     {"assistant", "Ctrl+J"},
      {"triage", "Ctrl+Shift+T"},    {"commandPalette", "Ctrl+K"}, {"reply", "Ctrl+R"},
      {"replyAll", "Ctrl+Shift+R"},  {"forward", "Ctrl+Shift+F"},  {"archive", "Ctrl+Alt+A"},
      {"delete", "Ctrl+Backspace"},  {"threadAssistant", "Ctrl+Alt+J"}, {"star", "Ctrl+Shift+L"},
      {"markRead", "Ctrl+Shift+U"},  {"undo", "Ctrl+Shift+Z"},     {"checkMail", "Ctrl+Shift+N"},
      {"format.bold", "Ctrl+B"},     {"format.italic", "Ctrl+I"},  {"format.underline", "Ctrl+U"},
  };
  for (const auto& key : keys) {
    ASSERT_NE(item(key.id), nullptr) << key.id;
    EXPECT_EQ(item(key.id)->shortcut, key.shortcut) << key.id;
  }
  // No two items share a key.
  std::set<QString> seen;
  for (const auto& entry : commands->shortcutsValue())
    EXPECT_TRUE(seen.insert(entry.shortcut).second) << entry.shortcut.toStdString();
}

TEST_F(MenuCommandsTest, OnboardingDisablesWhatNeedsMail) {
  ASSERT_EQ(model->phase(), AppModel::Phase::onboarding);
  for (const char* id : {"newMessage", "toggleSidebar", "searchMail", "assistant", "triage", "commandPalette"})
    EXPECT_FALSE(enabled(id)) << id;
  for (const char* id : {"addAccount", "toggleDarkMode", "checkForUpdates", "reply", "archive", "delete", "star",
                         "markRead", "checkMail"})
    EXPECT_TRUE(enabled(id)) << id;
  // Without a conversation they do nothing harmful.
  for (const char* id : {"reply", "archive", "delete", "star", "markRead", "checkMail"})
    commands->trigger(QString::fromLatin1(id));
  EXPECT_EQ(model->toast(), std::nullopt);
}

TEST_F(MenuCommandsTest, TitlesAndRulesFollowTheOpenConversation) {
  model->finishAddingAccount();
  message(inbox, "a", {.flagged = true});
  ASSERT_TRUE(reloadAndWait(1));

  // Nothing open.
  EXPECT_FALSE(enabled("snooze"));
  EXPECT_FALSE(enabled("snooze.tomorrow"));
  EXPECT_FALSE(enabled("threadAssistant"));
  EXPECT_EQ(title("star"), "Star");
  EXPECT_EQ(title("markRead"), "Mark as Unread");
  EXPECT_FALSE(enabled("undo"));
  EXPECT_EQ(title("toggleSidebar"), "Hide Sidebar");
  EXPECT_EQ(title("triage"), "Triage");

  // An unread, starred conversation open.
  model->setSelectedThreadID(model->threads().front().id());
  ASSERT_TRUE(waitUntil([&] { return model->openThread().has_value(); }));
  EXPECT_TRUE(enabled("snooze.tomorrow"));
  EXPECT_EQ(title("star"), "Remove Star");
  EXPECT_EQ(title("markRead"), "Mark as Read");
  EXPECT_EQ(title("threadAssistant"), "Ask About This Email");
  commands->trigger("threadAssistant");
  EXPECT_EQ(title("threadAssistant"), "Hide Assistant for This Email");

  int changes = 0;
  QObject::connect(commands.get(), &MenuCommands::menusChanged, [&] { ++changes; });
  commands->trigger("toggleSidebar");
  EXPECT_FALSE(model->isSidebarVisible());
  EXPECT_EQ(title("toggleSidebar"), "Show Sidebar");
  EXPECT_GE(changes, 1);

  // Archive, then Undo Last Action brings it back.
  commands->trigger("archive");
  EXPECT_EQ(model->toast()->message, "Archived");
  ASSERT_TRUE(enabled("undo"));
  commands->trigger("undo");
  EXPECT_EQ(model->toast(), std::nullopt);
  EXPECT_FALSE(enabled("undo"));
  ASSERT_TRUE(reloadAndWait(1));

  commands->trigger("triage");
  EXPECT_TRUE(model->isTriaging());
  EXPECT_EQ(title("triage"), "Leave Triage");
  commands->trigger("triage");
  EXPECT_FALSE(model->isTriaging());
}

// The menus are told of only when they read otherwise: a toast with an
// action replacing another, or a list that changes, leaves them as they
// were (every key in triage brings both); starring the open one does not.
TEST_F(MenuCommandsTest, MenusAreToldOfOnlyWhenTheyReadOtherwise) {
  model->finishAddingAccount();
  // Read already: opening them marks nothing, which would change a title.
  message(inbox, "a", {.seen = true});
  message(inbox, "b", {.seen = true});
  ASSERT_TRUE(reloadAndWait(2));
  model->setSelectedThreadID(model->threads().front().id());
  ASSERT_TRUE(waitUntil([&] { return model->openThread().has_value(); }));
  int changes = 0;
  QObject::connect(commands.get(), &MenuCommands::menusChanged, [&] { ++changes; });

  Toast toast;
  toast.message = "Archived";
  toast.actionTitle = "Undo";
  model->presentToast(toast, false, [] {});
  EXPECT_EQ(changes, 1) << "Undo Last Action was enabled silently";
  EXPECT_TRUE(enabled("undo"));
  toast.message = "Moved to Trash";
  model->presentToast(toast, false, [] {});
  message(inbox, "c", {.seen = true});
  ASSERT_TRUE(reloadAndWait(3));
  EXPECT_EQ(changes, 1);

  commands->trigger("star");
  ASSERT_TRUE(waitUntil([&] { return title("star") == "Remove Star"; }));
  EXPECT_EQ(changes, 2);
}

// The sidebar item says what it would do to the sidebar on screen: one
// folded away beside the thread assistant panel is not there, so the item
// offers to show it and, as the sidebar control does, closes the panel.
TEST_F(MenuCommandsTest, SidebarItemFollowsTheSidebarOnScreen) {
  model->finishAddingAccount();
  // The panel stands beside an open conversation, whose reader needs its
  // toolbar whole beside it.
  message(inbox, "a");
  ASSERT_TRUE(reloadAndWait(1));
  model->setSelectedThreadID("acct|a");
  ASSERT_TRUE(model->openThread().has_value());
  constexpr double kReaderFloor = 250;
  struct Case {
    const char* name;
    bool sidebar, panel;
    double width;
    const char* title;
    bool sidebarAfter, panelAfter;
  } cases[] = {
      {"room for all", true, true, 1680, "Hide Sidebar", false, true},
      {"folded for the panel", true, true, 980, "Show Sidebar", true, false},
      {"no panel at the minimum", true, false, 980, "Hide Sidebar", false, false},
      {"hidden", false, false, 980, "Show Sidebar", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model->setIsSidebarVisible(c.sidebar);
    model->setShowsThreadAssistant(c.panel);
    RootModel layout(model.get());
    layout.setSplitWidth(c.width);
    layout.setDetailFloorWidth(kReaderFloor);
    int changes = 0;
    auto count = QObject::connect(commands.get(), &MenuCommands::menusChanged, [&] { ++changes; });
    commands->setLayout(&layout);
    EXPECT_EQ(title("toggleSidebar"), c.title);
    // A resize that folds nothing away leaves the menus be.
    changes = 0;
    layout.setSplitWidth(c.width + 10);
    EXPECT_EQ(changes, 0);

    commands->trigger("toggleSidebar");
    EXPECT_EQ(model->isSidebarVisible(), c.sidebarAfter);
    EXPECT_EQ(model->showsThreadAssistant(), c.panelAfter);
    EXPECT_EQ(title("toggleSidebar"), c.sidebarAfter ? "Hide Sidebar" : "Show Sidebar");
    QObject::disconnect(count);
    commands->setLayout(nullptr);
  }
}

// New Message, Reply, Reply All and Forward open the composer on the model.
TEST_F(MenuCommandsTest, MessageItemsOpenTheComposer) {
  model->finishAddingAccount();
  message(inbox, "a", {.subject = "Plans"});
  ASSERT_TRUE(reloadAndWait(1));
  model->setSelectedThreadID(model->threads().front().id());
  ASSERT_TRUE(waitUntil([&] { return model->openThread().has_value() && !model->messages().empty(); }));

  struct Case {
    const char* id;
    std::string subject;
  };
  for (const Case& c : {Case{"newMessage", ""}, Case{"reply", "Re: Plans"}, Case{"replyAll", "Re: Plans"},
                        Case{"forward", "Fwd: Plans"}}) {
    SCOPED_TRACE(c.id);
    model->setComposer(std::nullopt);
    commands->trigger(c.id);
    ASSERT_TRUE(model->composer().has_value());
    EXPECT_EQ(model->composer()->subject, c.subject);
  }
}

TEST_F(MenuCommandsTest, FormatItemsFollowTheFocusedEditor) {
  FakeFormatting formatting;
  EXPECT_FALSE(enabled("format.bold"));
  commands->setFormatting(&formatting);
  EXPECT_FALSE(enabled("font"));
  commands->trigger("format.bold");
  EXPECT_TRUE(formatting.ran.empty());

  formatting.focus(true);
  EXPECT_TRUE(enabled("font"));
  EXPECT_TRUE(enabled("format.alignRight"));
  commands->trigger("format.bold");
  commands->trigger("format.center");
  EXPECT_EQ(formatting.ran, (std::vector<std::string>{"bold", "alignCenter"}));
}

TEST_F(MenuCommandsTest, HelpLinksOpenInTheDesktopsHandlers) {
  commands->trigger("website");
  commands->trigger("support");
  EXPECT_EQ(desktop->openedURLs, (std::vector<std::string>{MenuCommands::kWebsite, MenuCommands::kSupport}));
}

}  // namespace
}  // namespace quillmere

#include "MenuCommands_test.moc"
