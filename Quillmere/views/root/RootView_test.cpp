// The root view and sidebar drawn over a demo model in an offscreen window:
// the columns follow the model, the sheets appear, and folder names that
// are long, right-to-left or full of emoji stay inside their rows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <functional>
#include <map>
#include <memory>

#include "models/app/AppModel.h"
#include "models/sidebar/FoldersSectionModel.h"
#include "model/OutgoingMessage.h"
#include "store/IncomingHeader.h"
#include "store/Store.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"
#include "views/testing/ViewWindow.h"

namespace quillmere {
namespace {

using testing::waitUntil;

class RootViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppModelOptions options;
    options.demo = true;
    options.directory = home_.home() / "data";
    model_ = std::make_unique<AppModel>(options);
    testing::prepareViewEngine(engine_);
    QString error;
    root_ = testing::createView(engine_, "RootView {}", {{QStringLiteral("model"), QVariant::fromValue<QObject*>(model_.get())}}, error);
    ASSERT_TRUE(root_) << qPrintable(error);
    testing::showInWindow(*root_, window_, QSize(1320, 820));
    ASSERT_TRUE(waitUntil([&] { return !model_->threads().empty(); }));
  }
  // By the visual tree: items a Repeater makes have no QObject parent.
  static QQuickItem* itemIn(QQuickItem* parent, const QString& name) {
    for (QQuickItem* child : parent->childItems()) {
      if (child->objectName() == name) return child;
      if (QQuickItem* found = itemIn(child, name)) return found;
    }
    return nullptr;
  }
  QQuickItem* item(const char* name) { return itemIn(root_.get(), QString::fromLatin1(name)); }
  // The item with the keyboard and its named ancestors, for messages.
  std::string focusedName() const {
    std::string chain;
    for (QQuickItem* at = window_.activeFocusItem(); at; at = at->parentItem())
      if (!at->objectName().isEmpty() || at == window_.activeFocusItem())
        chain += (chain.empty() ? "" : " in ") + (at->objectName().isEmpty() ? std::string(at->metaObject()->className()) : at->objectName().toStdString());
    return chain.empty() ? "nothing" : chain;
  }
  // Popups draw in the window's overlay; their items may hang from either tree.
  QQuickItem* anywhere(const char* name) {
    if (QQuickItem* found = item(name)) return found;
    return itemIn(window_.contentItem(), QString::fromLatin1(name));
  }
  bool shown(const char* name) {
    QQuickItem* found = item(name);
    return found && found->isVisible();
  }

  testing::ScopedHome home_;
  std::unique_ptr<AppModel> model_;
  QQmlEngine engine_;
  QQuickWindow window_;
  std::unique_ptr<QQuickItem> root_;
};

TEST_F(RootViewTest, ColumnsFollowTheModel) {
  EXPECT_TRUE(shown("sidebarView"));
  EXPECT_TRUE(shown("listPane"));
  EXPECT_TRUE(shown("readerPane"));
  EXPECT_NEAR(item("sidebarView")->width(), 236, 1);
  EXPECT_NEAR(item("listPane")->width(), 384, 1);
  model_->setIsSidebarVisible(false);
  EXPECT_TRUE(waitUntil([&] { return !shown("sidebarView"); }));
  EXPECT_TRUE(shown("listPane"));
  model_->setIsSidebarVisible(true);
  model_->setShowsAssistant(true);
  EXPECT_TRUE(waitUntil([&] { return shown("sidebarView") && !shown("listPane"); }));
  model_->startTriage();
  EXPECT_TRUE(waitUntil([&] { return !shown("workspace") && shown("triage"); }));
}

// The workspace is made when it first shows, so the keyboard must still
// reach the conversation list through it, and triage must keep it rather
// than build it again.
TEST_F(RootViewTest, TheListHasTheKeyboardAndTriageKeepsTheWorkspace) {
  QQuickItem* table = item("threadTable");
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(waitUntil([&] { return table->hasActiveFocus(); })) << "the list doesn't have the keyboard";
  QQuickItem* list = item("listPane");
  model_->startTriage();
  EXPECT_TRUE(waitUntil([&] { return !shown("workspace") && shown("triage"); }));
  model_->setIsTriaging(false);
  EXPECT_TRUE(waitUntil([&] { return shown("workspace"); }));
  EXPECT_EQ(item("listPane"), list) << "the workspace was made again";
}

// Tab and Shift+Tab walk the window's controls and come round to the
// conversation list again, so a keyboard that left it can take it back.
TEST_F(RootViewTest, TabAndShiftTabComeBackToTheList) {
  QQuickItem* table = item("threadTable");
  ASSERT_NE(table, nullptr);
  ASSERT_TRUE(waitUntil([&] { return table->hasActiveFocus(); }));
  for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
    SCOPED_TRACE(modifiers == Qt::NoModifier ? "Tab" : "Shift+Tab");
    table->forceActiveFocus();
    QTest::keyClick(&window_, Qt::Key_Tab, modifiers);
    ASSERT_FALSE(table->hasActiveFocus()) << "Tab stayed in the list";
    int presses = 1;
    for (; presses < 100 && !table->hasActiveFocus(); ++presses) QTest::keyClick(&window_, Qt::Key_Tab, modifiers);
    EXPECT_TRUE(table->hasActiveFocus()) << "the list was not reached in " << presses << " presses";
  }
}

// Tab walks the window's controls in the order they are seen: the sidebar's
// toggle, drawn over the head of the column after the sidebar, comes after
// the sidebar's controls and before that column's own, both ways, with the
// sidebar shown or hidden, over the list or the assistant.
TEST_F(RootViewTest, TabFindsTheSidebarToggleWhereItSits) {
  struct Case {
    const char* label;
    bool sidebar;
    bool assistant;
    const char* column;  // the column the toggle sits over
  };
  const Case cases[] = {
      {"beside the sidebar", true, false, "listPane"},
      {"sidebar hidden", false, false, "listPane"},
      {"over the assistant", true, true, "assistantSlot"},
  };
  auto focused = [&] { return window_.activeFocusItem(); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    model_->setIsSidebarVisible(c.sidebar);
    model_->setShowsAssistant(c.assistant);
    QQuickItem* toggle = nullptr;
    QQuickItem* column = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      toggle = item("sidebarToggle");
      column = item(c.column);
      return toggle && toggle->isVisible() && column && column->isVisible() && shown("sidebarView") == c.sidebar;
    }));
    testing::processEventsFor(std::chrono::milliseconds(100));
    toggle->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(toggle->hasActiveFocus());
    QTest::keyClick(&window_, Qt::Key_Tab);
    EXPECT_TRUE(column->isAncestorOf(focused())) << "Tab went from the toggle to " << focusedName();
    QTest::keyClick(&window_, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(toggle->hasActiveFocus()) << "Shift+Tab went back to " << focusedName();
    if (c.sidebar) {
      QTest::keyClick(&window_, Qt::Key_Tab, Qt::ShiftModifier);
      EXPECT_TRUE(item("sidebarView")->isAncestorOf(focused())) << "Shift+Tab went from the toggle to " << focusedName();
      QTest::keyClick(&window_, Qt::Key_Tab);
      EXPECT_TRUE(toggle->hasActiveFocus()) << "Tab went back to " << focusedName();
    }
  }
  model_->setShowsAssistant(false);
  model_->setIsSidebarVisible(true);
}

// The conversation's assistant opened in a narrow window: the reader is
// squeezed for a moment before the sidebar folds away, and its expanded
// message settles without a polish loop (a QML warning fails the test).
TEST_F(RootViewTest, TheThreadAssistantOpensBesideAnExpandedMessageInANarrowWindow) {
  window_.resize(980, 640);
  root_->setSize(QSizeF(980, 640));
  model_->setSelectedThreadID(model_->threads().front().id());
  // Its expanded message is its last, below the fold of so low a window:
  // the column makes it as it is scrolled into sight, as a reader would.
  QQuickItem* column = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    column = anywhere("conversationColumn");
    return column && column->property("count").toInt() > 1;
  }));
  column->setProperty("followsTop", false);
  QMetaObject::invokeMethod(column, "positionViewAtEnd");
  ASSERT_TRUE(waitUntil([&] { return anywhere("messageExpanded") && anywhere("messageExpanded")->isVisible(); }));
  model_->setShowsThreadAssistant(true);
  EXPECT_TRUE(waitUntil([&] { return shown("sidebarView") == false; })) << "the sidebar didn't fold";
  testing::processEventsFor(std::chrono::milliseconds(300));
  QQuickItem* expanded = anywhere("messageExpanded");
  ASSERT_TRUE(expanded);
  EXPECT_GT(expanded->width(), 0);
}

// A docked reply beside the conversation's assistant in a narrow window:
// the reader keeps the room its composer needs, so the card keeps its close
// button and its whole bar, and nothing of the reader draws past its edge;
// with the sidebar folded the panel narrows toward its least width, and
// only where even that leaves too little does it close, to come back when
// the reply goes.
TEST_F(RootViewTest, ADockedReplyBesideTheThreadAssistantKeepsItsRoom) {
  const std::pair<int, bool> cases[] = {{1320, true}, {1050, true}, {1000, false}, {980, false}};
  for (const auto& [width, panelStays] : cases) {
    SCOPED_TRACE(width);
    window_.resize(width, 700);
    root_->setSize(QSizeF(width, 700));
    model_->setShowsThreadAssistant(false);
    model_->setSelectedThreadID(model_->threads().front().id());
    ASSERT_TRUE(waitUntil([&] { return !model_->messages().empty(); }));
    model_->setShowsThreadAssistant(true);
    model_->reply(false);
    QQuickItem* card = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (card = anywhere("composerCard")) && card->isVisible() && card->width() > 0; }));
    testing::processEventsFor(std::chrono::milliseconds(300));
    QQuickItem* reader = item("readerPane");
    ASSERT_TRUE(reader);
    EXPECT_GE(card->width() + 0.5, card->property("minimumWidth").toReal()) << "the reader is " << reader->width();
    auto inside = [&](const char* name, QQuickItem* in) {
      QQuickItem* found = itemIn(in, QString::fromLatin1(name));
      ASSERT_TRUE(found) << name;
      const QRectF box = found->mapRectToItem(in, QRectF(0, 0, found->width(), found->height()));
      EXPECT_GE(box.left(), -0.5) << name;
      EXPECT_LE(box.right(), in->width() + 0.5) << name << " in a reader of " << reader->width();
    };
    inside("dockedClose", card);
    inside("fromPicker", card);
    inside("composerBottomBar", card);
    inside("composerCard", reader);
    inside("collapsedDate", reader);
    EXPECT_EQ(model_->showsThreadAssistant(), panelStays);
    QQuickItem* panel = item("threadAssistantPanel");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->isVisible(), panelStays);
    if (panelStays) {
      EXPECT_GE(panel->width() + 0.5, 260) << "the panel went below its least width";
    }
    QTest::keyClick(&window_, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !model_->composer().has_value(); }));
    EXPECT_TRUE(waitUntil([&] { return model_->showsThreadAssistant() && panel->isVisible(); }))
        << "the panel didn't come back with the room";
  }
}

// Leaving the assistant pane with the keyboard in its question field hands
// the keyboard to the list that comes back in its place, not to the pane
// that went, where no key does anything.
TEST_F(RootViewTest, LeavingTheAssistantGivesTheKeyboardToTheList) {
  QQuickItem* table = item("threadTable");
  ASSERT_NE(table, nullptr);
  model_->setShowsAssistant(true);
  ASSERT_TRUE(waitUntil([&] {
    QQuickItem* focused = window_.activeFocusItem();
    return focused && focused->objectName() == QStringLiteral("questionField");
  })) << "the assistant didn't take the keyboard";
  model_->setShowsAssistant(false);
  EXPECT_TRUE(waitUntil([&] { return table->hasActiveFocus(); }))
      << "the keyboard is with " << focusedName();
}

// A conversation opened from a row of the Today screen takes the Today
// screen, and the row's keyboard with it, away: the list takes the keyboard
// so its keys go on working.
TEST_F(RootViewTest, OpeningAConversationFromTodayLeavesTheKeyboardWithTheList) {
  QQuickItem* table = item("threadTable");
  ASSERT_NE(table, nullptr);
  QQuickItem* row = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (row = anywhere("briefRowButton")) && row->isVisible() && row->width() > 0; }));
  QTest::mouseClick(&window_, Qt::LeftButton, {}, row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
  ASSERT_TRUE(waitUntil([&] { return model_->selectedThreadID().has_value() && anywhere("conversationView"); }));
  EXPECT_TRUE(waitUntil([&] { return table->hasActiveFocus(); }))
      << "the keyboard is with " << focusedName();
}

// The reader's toolbar, clicked: a button's action leaves the keyboard with
// the list, so the next single key ("j", "e", "z") still acts; a menu
// button doesn't take it either, so closing the menu gives it back to the
// list (the main window's content restores what last had it).
TEST_F(RootViewTest, ToolbarClicksLeaveTheKeyboardWithTheList) {
  QQuickItem* table = item("threadTable");
  ASSERT_NE(table, nullptr);
  ASSERT_TRUE(waitUntil([&] { return table->hasActiveFocus(); }));
  model_->setSelectedThreadID(model_->threads().front().id());
  auto click = [&](QQuickItem* button) {
    QTest::mouseClick(&window_, Qt::LeftButton, Qt::NoModifier,
                      button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
  };
  const std::string first = model_->threads().front().id();
  QQuickItem* archive = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    archive = item("archiveButton");
    return archive && archive->isVisible();
  }));
  click(archive);
  ASSERT_TRUE(waitUntil([&] { return model_->threads().front().id() != first; }));
  EXPECT_TRUE(waitUntil([&] { return table->hasActiveFocus(); })) << "the keyboard is with " << focusedName();
  for (const char* name : {"folderMenuButton", "snoozeMenuButton", "moreMenuButton"}) {
    SCOPED_TRACE(name);
    QQuickItem* button = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      button = item(name);
      return button && button->isVisible();
    }));
    click(button);
    ASSERT_TRUE(waitUntil([&] { return button->property("menuOpen").toBool(); }));
    EXPECT_FALSE(button->hasFocus()) << "the button took the keyboard from the list";
    EXPECT_TRUE(table->hasFocus()) << "the list lost its place in the keyboard's chain";
    QTest::keyClick(&window_, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !button->property("menuOpen").toBool(); }));
  }
}

// The window's chrome around the list, clicked: a split tab, a mailbox, the
// sidebar's toggle, a section heading and the list's own menu buttons act
// without taking the keyboard, which stays with the list for its keys.
TEST_F(RootViewTest, ChromeClicksLeaveTheKeyboardWithTheList) {
  QQuickItem* table = item("threadTable");
  ASSERT_NE(table, nullptr);
  ASSERT_TRUE(waitUntil([&] { return table->hasActiveFocus(); }));
  auto click = [&](QQuickItem* button) {
    QTest::mouseClick(&window_, Qt::LeftButton, Qt::NoModifier,
                      button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
  };
  struct Case {
    const char* name;
    int clicks;  // twice for a toggle, to leave things as they were
    bool opensMenu;
  };
  const Case cases[] = {
      {"splitTab", 1, false},      {"mailbox-inbox", 1, false}, {"sidebarToggle", 2, false},
      {"disclosure", 2, false},    {"filterButton", 1, true},   {"moreButton", 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QQuickItem* button = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      button = item(c.name);
      return button && button->isVisible();
    }));
    for (int i = 0; i < c.clicks; ++i) {
      click(button);
      testing::processEventsFor(std::chrono::milliseconds(50));
    }
    EXPECT_FALSE(button->hasFocus()) << "the click gave it the keyboard";
    if (c.opensMenu) {
      EXPECT_TRUE(table->hasFocus()) << "the list lost its place in the keyboard's chain";
      QTest::keyClick(&window_, Qt::Key_Escape);
      testing::processEventsFor(std::chrono::milliseconds(300));
    } else {
      EXPECT_TRUE(waitUntil([&] { return table->hasActiveFocus(); })) << "the keyboard is with " << focusedName();
    }
  }
}

// A composer that closes with the keyboard (sent, or closed by Escape)
// leaves it to the list, so the toast's "z" and the list's keys act at once.
TEST_F(RootViewTest, AClosingComposerGivesTheKeyboardBackToTheList) {
  QQuickItem* table = item("threadTable");
  ASSERT_NE(table, nullptr);
  ASSERT_TRUE(waitUntil([&] { return table->hasActiveFocus(); }));
  model_->setSelectedThreadID(model_->threads().front().id());
  ASSERT_TRUE(waitUntil([&] { return !model_->messages().empty(); }));
  auto click = [&](const char* name) {
    QQuickItem* button = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      button = item(name);
      return button && button->isVisible();
    })) << name;
    QTest::mouseClick(&window_, Qt::LeftButton, Qt::NoModifier,
                      button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
  };
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"docked reply", [&] { model_->reply(false); }},
      {"full new message", [&] { model_->newMessage(); }},
      {"the reply bar clicked", [&] { click("replyBar"); }},
      {"the sidebar's new message clicked", [&] { click("newMessage"); }},
  };
  for (const auto& [way, open] : ways) {
    SCOPED_TRACE(way);
    open();
    ASSERT_TRUE(waitUntil([&] {
      QQuickItem* view = item("composerView");
      return view && view->hasActiveFocus();
    })) << "the composer did not take the keyboard";
    QTest::keyClick(&window_, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !model_->composer().has_value(); })) << "the composer stayed";
    EXPECT_TRUE(waitUntil([&] { return table->hasActiveFocus(); })) << "the keyboard is with " << focusedName();
  }
}

// The toast's button, clicked: its action runs once and the toast goes;
// the keyboard stays where it was and nothing under the toast is clicked.
TEST_F(RootViewTest, AToastsButtonClickedRunsItsActionAndNothingElse) {
  QQuickItem* focused = window_.activeFocusItem();
  int runs = 0;
  Toast toast;
  toast.message = "Archived";
  toast.symbol = "archivebox.fill";
  toast.actionTitle = "Undo";
  model_->presentToast(toast, true, [&] { ++runs; });
  QQuickItem* button = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    button = item("toastAction");
    return button && button->isVisible() && button->window() && button->parentItem()->opacity() > 0;
  }));
  ASSERT_TRUE(waitUntil([&] { return item("toastView") && item("toastView")->opacity() == 1; }));
  const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
  QTest::mouseClick(&window_, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
  EXPECT_TRUE(waitUntil([&] { return runs == 1 && !model_->toast(); })) << runs << " runs";
  EXPECT_EQ(window_.activeFocusItem(), focused) << "the click moved the keyboard";
}

// A toast on its way out, replaced by the next: its button, clicked as it
// fades, runs nothing (the model's action is already the next toast's).
TEST_F(RootViewTest, ALeavingToastsButtonRunsNothing) {
  int runs = 0, nextRuns = 0;
  Toast toast;
  toast.message = "Moved 12 conversations to a folder with a long name";
  toast.symbol = "folder.fill";
  toast.actionTitle = "Undo";
  model_->presentToast(toast, false, [&] { ++runs; });
  ASSERT_TRUE(waitUntil([&] { return item("toastView") && item("toastView")->opacity() == 1; }));
  QQuickItem* leaving = item("toastView");
  QQuickItem* button = itemIn(leaving, QStringLiteral("toastAction"));
  ASSERT_TRUE(button);
  const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
  Toast next;
  next.message = "Done";
  next.symbol = "checkmark";
  next.actionTitle = "Undo";
  model_->presentToast(next, false, [&] { ++nextRuns; });
  QTest::mouseClick(&window_, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
  QTest::qWait(50);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(nextRuns, 0) << "the leaving toast's button ran the next toast's action";
  EXPECT_TRUE(model_->toast());
}

// A view whose toast has left shows a later toast: as a new one, with a
// button that acts for that toast, and no other toast view on screen.
TEST_F(RootViewTest, AToastShownInAViewThatShowedAnEarlierOneActsForItself) {
  std::map<std::string, int> runs;
  auto present = [&](const std::string& message) {
    Toast toast;
    toast.message = message;
    toast.symbol = "archivebox.fill";
    toast.actionTitle = "Undo";
    model_->presentToast(toast, false, [&runs, message] { ++runs[message]; });
  };
  present("First");
  ASSERT_TRUE(waitUntil([&] { return item("toastView") && item("toastView")->opacity() == 1; }));
  QPointer<QQuickItem> first = item("toastView");
  present("Second");
  // The first leaves and is kept without a toast.
  ASSERT_TRUE(waitUntil([&] { return first && !first->isVisible() && first->objectName().isEmpty(); }));
  present("Third");
  ASSERT_TRUE(waitUntil([&] { return first && first->isVisible() && first->opacity() == 1; }));
  EXPECT_EQ(first->property("toast").toMap().value(QStringLiteral("message")).toString(), QStringLiteral("Third"));
  EXPECT_EQ(first->property("remaining").toDouble() > 0.5, true) << "the ring did not start full";
  QQuickItem* button = itemIn(first, QStringLiteral("toastAction"));
  ASSERT_TRUE(button);
  const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
  QTest::mouseClick(&window_, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
  EXPECT_TRUE(waitUntil([&] { return runs["Third"] == 1 && !model_->toast(); }));
  EXPECT_EQ(runs["First"] + runs["Second"], 0);
}

TEST_F(RootViewTest, TheFolderSheetAndAddAccountSheetOpenFromTheModel) {
  model_->setFolderSheet(FolderSheet{FolderSheet::Create{std::string("demo-studio"), std::nullopt, std::nullopt}});
  ASSERT_TRUE(waitUntil([&] { return anywhere("folderSheetTitle") != nullptr; }));
  auto* title = anywhere("folderSheetTitle");
  EXPECT_EQ(title->property("text").toString(), "New Folder");
  // Its name field takes the keyboard, so typing names the folder at once.
  EXPECT_TRUE(waitUntil([&] {
    QQuickItem* name = anywhere("folderSheetName");
    return name && name->hasActiveFocus();
  })) << "the keyboard is with " << focusedName();
  model_->setFolderSheet(std::nullopt);
  EXPECT_TRUE(waitUntil([&] { return anywhere("folderSheetTitle") == nullptr; }));
  model_->startAddingAccount();
  EXPECT_TRUE(waitUntil([&] {
    auto* sheet = root_->findChild<QObject*>(QStringLiteral("addAccountSheet"));
    return sheet && sheet->property("visible").toBool();
  }));
}

TEST_F(RootViewTest, AwkwardFolderNamesStayInsideTheirRows) {
  const std::vector<std::string> names = {std::string(500, 'W'), "\xD7\xA7\xD7\x91\xD7\x9C\xD7\x95\xD7\xAA",
                                          "Trips \xF0\x9F\x8C\x8D\xE2\x9C\x88\xEF\xB8\x8F", "A/B"};
  std::vector<std::pair<std::string, FolderRole>> folders;
  for (const auto& name : names) folders.emplace_back(name, FolderRole::other);
  model_->store()->saveFolders("demo-work", folders);
  model_->reload(false);
  ASSERT_TRUE(waitUntil([&] { return model_->userFolders().size() == names.size(); }));
  QQuickItem* sidebar = item("sidebarView");
  for (const auto& folder : model_->userFolders()) {
    const QString name = QStringLiteral("folder-%1").arg(folder.id);
    ASSERT_TRUE(waitUntil([&] { return item(qPrintable(name)) != nullptr; })) << folder.path;
    QQuickItem* row = item(qPrintable(name));
    QQuickItem* label = itemIn(row, QStringLiteral("sidebarRowLabel"));
    ASSERT_TRUE(label);
    const QRectF inSidebar = label->mapRectToItem(sidebar, QRectF(0, 0, label->width(), label->height()));
    EXPECT_LE(inSidebar.right(), sidebar->width()) << folder.path;
    EXPECT_NEAR(row->height(), 30, 0.5) << folder.path;
  }
  EXPECT_NEAR(sidebar->width(), 236, 1);
}

TEST_F(RootViewTest, TheSubscriptionsViewKeepsItsButtonsInPlace) {
  model_->setShowsSubscriptions(true);
  ASSERT_TRUE(waitUntil([&] { return shown("subscriptionsPane") && shown("subscriptionsEmpty"); }));
  EXPECT_FALSE(shown("assistantSlot"));
  EXPECT_FALSE(shown("readerPane"));
  EXPECT_FALSE(shown("subscriptionsSubtitle"));

  // Two list senders in the first demo inbox, one of them already left.
  std::int64_t inbox = 0;
  for (const auto& folder : model_->store()->folders("demo-personal"))
    if (folder.role == FolderRole::inbox) inbox = folder.id;
  std::vector<IncomingHeader> headers;
  for (std::uint32_t uid : {900001u, 900002u}) {
    IncomingHeader header;
    header.uid = uid;
    header.messageID = "<l" + std::to_string(uid) + "@test>";
    header.from = {"", uid == 900001u ? "a@list.example" : "b@list.example"};
    header.date = model_->now();
    header.listUnsubscribe = "<https://list.example/leave>";
    headers.push_back(header);
  }
  model_->store()->insertHeaders(headers, "demo-personal", inbox);
  model_->recordUnsubscribed("demo-personal", "b@list.example");
  model_->loadSubscriptions();
  ASSERT_TRUE(waitUntil([&] { return model_->subscriptions().size() == 2; }));
  ASSERT_TRUE(waitUntil([&] { return shown("subscriptionsList"); }));
  EXPECT_EQ(item("subscriptionsSubtitle")->property("text").toString(), "2 senders");

  // Both rows' slots are 112 points wide and line up, whatever they hold:
  // here a label in one and a button in the other.
  auto all = [&](const QString& name) {
    std::vector<QQuickItem*> found;
    std::function<void(QQuickItem*)> collect = [&](QQuickItem* parent) {
      for (QQuickItem* child : parent->childItems()) {
        if (child->objectName() == name && child->isVisible()) found.push_back(child);
        collect(child);
      }
    };
    collect(root_.get());
    return found;
  };
  ASSERT_TRUE(waitUntil([&] { return all(QStringLiteral("subscriptionUnsubscribed")).size() == 1; }));
  EXPECT_EQ(all(QStringLiteral("subscriptionUnsubscribe")).size(), 1u);
  auto slots = all(QStringLiteral("unsubscribeSlot"));
  ASSERT_EQ(slots.size(), 2u);
  QQuickItem* pane = item("subscriptionsPane");
  for (QQuickItem* slot : slots) EXPECT_NEAR(slot->width(), 112, 0.5);
  EXPECT_NEAR(slots[0]->mapToItem(pane, QPointF()).x(), slots[1]->mapToItem(pane, QPointF()).x(), 0.5);

  // Two rows leave nothing to scroll: no scroll bar shows.
  QQuickItem* bar = nullptr;
  for (QQuickItem* child : item("subscriptionsList")->childItems()) {
    if (QString(child->metaObject()->className()).contains("ScrollBar") &&
        child->property("orientation").toInt() == Qt::Vertical)
      bar = child;
  }
  ASSERT_TRUE(bar);
  window_.grabWindow();
  auto* handle = bar->property("contentItem").value<QQuickItem*>();
  EXPECT_FALSE(bar->isVisible() && handle && handle->isVisible() && handle->opacity() > 0)
      << "a scroll bar with nothing to scroll";
}

// Accounts removed while the sidebar lists them take their rows out while
// the folder list above them grows and moves its footer: the rows that
// left must be out of the footer's layout before they are freed.
TEST_F(RootViewTest, RemovedAccountsLeaveTheSidebarWhileItMoves) {
  const auto accounts = model_->store()->accounts();
  ASSERT_GT(accounts.size(), 1u);
  const QString kept = QStringLiteral("account-") + QString::fromStdString(accounts[0].id);
  const QString removed = QStringLiteral("account-") + QString::fromStdString(accounts[1].id);
  ASSERT_TRUE(waitUntil([&] { return item(qPrintable(removed)) != nullptr; }));
  window_.grabWindow();
  // In one change: the other accounts go and the one left gains folders,
  // which push the footer down.
  for (size_t i = 1; i < accounts.size(); ++i) model_->store()->deleteAccount(accounts[i].id);
  model_->store()->saveFolders(accounts[0].id, {{"Receipts", FolderRole::other}, {"Travel", FolderRole::other}});
  // The rows that left are freed before the window next lays out, as the
  // event loop may do.
  QObject::connect(model_.get(), &AppModel::snapshotApplied,
                   [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); });
  model_->reload(false);
  ASSERT_TRUE(waitUntil([&] { return item(qPrintable(removed)) == nullptr; }));
  window_.grabWindow();
  ASSERT_TRUE(item(qPrintable(kept)));
  EXPECT_TRUE(item(qPrintable(kept))->isVisible());
}

// The sidebar makes its rarely shown parts (the folder deletion dialog, the
// outbox cards, the demo banner) only once they show; each must still come
// when asked, and again after it went.
TEST_F(RootViewTest, TheSidebarsOccasionalPartsShowWhenAsked) {
  EXPECT_TRUE(shown("demoBanner"));
  EXPECT_FALSE(shown("scheduledSection"));
  EXPECT_FALSE(shown("failedSends"));

  auto* folders = item("sidebarView")->findChild<FoldersSectionModel*>();
  ASSERT_TRUE(folders);
  model_->store()->saveFolders("demo-work", {{"Receipts", FolderRole::other}});
  model_->reload(false);
  ASSERT_TRUE(waitUntil([&] { return !model_->userFolders().empty(); }));
  const std::int64_t folder = model_->userFolders().front().id;
  auto dialogShown = [&] {
    QQuickItem* title = anywhere("deleteFolderTitle");
    return title && title->isVisible() && title->property("text").toString() == folders->deleteTitle();
  };
  for (int time = 0; time < 2; ++time) {
    folders->requestDelete(folder);
    ASSERT_TRUE(waitUntil(dialogShown)) << "asked " << time + 1 << " times";
    folders->cancelDelete();
    ASSERT_TRUE(waitUntil([&] { return !anywhere("deleteFolderTitle") || !anywhere("deleteFolderTitle")->isVisible(); }));
  }

  const std::string account = model_->accounts().front().id;
  auto outgoing = [&](const char* subject, std::optional<Date> scheduledFor) {
    OutgoingMessage made;
    made.accountID = account;
    made.subject = subject;
    made.scheduledFor = scheduledFor;
    return made;
  };
  const Date later = model_->now().adding(3600);
  model_->store()->enqueueOutgoing(outgoing("Later", later), later);
  const std::int64_t failed = model_->store()->enqueueOutgoing(outgoing("Refused", std::nullopt), later);
  model_->store()->setOutgoingError(failed, "The server refused the message.");
  model_->reload(false);
  ASSERT_TRUE(waitUntil([&] { return shown("scheduledSection") && shown("failedSends"); }));
  QQuickItem* failedCard = item("failedSends");
  ASSERT_TRUE(itemIn(failedCard, QStringLiteral("outboxHeading")));
  EXPECT_EQ(itemIn(failedCard, QStringLiteral("outboxHeading"))->property("text").toString(), "Not sent");
  EXPECT_GT(failedCard->height(), 0);

  model_->store()->removeOutgoing(failed);
  model_->reload(false);
  ASSERT_TRUE(waitUntil([&] { return !shown("failedSends"); }));
  EXPECT_TRUE(shown("scheduledSection"));
}

// A row's warning mark shows the triangle with its warning; a row without
// one loads no picture for it.
TEST_F(RootViewTest, ASidebarRowLoadsItsWarningMarkOnlyToShowIt) {
  struct Case {
    const char* warning;
    bool shows;
  };
  for (const Case& c : {Case{"", false}, Case{"No connection.", true}}) {
    QString error;
    auto row = testing::createView(engine_, QByteArray("SidebarRow { label: \"Work\"; warning: \"") + c.warning + "\" }", {},
                                   error);
    ASSERT_TRUE(row) << qPrintable(error);
    row->setParentItem(window_.contentItem());
    QQuickItem* mark = itemIn(row.get(), QStringLiteral("sidebarRowWarning"));
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->isVisible(), c.shows) << c.warning;
    EXPECT_EQ(mark->property("source").toUrl().isEmpty(), !c.shows) << c.warning;
    EXPECT_EQ(itemIn(row.get(), QStringLiteral("sidebarRowCount"))->isVisible(), false) << c.warning;
  }
}

}  // namespace
}  // namespace quillmere
