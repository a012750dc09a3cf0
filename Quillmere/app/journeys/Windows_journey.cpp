// Where the windows open and what fits in them: at the main window's
// default size a new message reaches Add Link (the From line gives way
// first); on a 980x700 screen the main window, the add-account sheet and
// the settings window open inside the screen, the sheet centred on the
// main window; and on a 1024x600 netbook screen a new message keeps its
// bar in view (its body gives way) and goes out by a click on Send, and
// the sidebar's status line reads whole.
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QScreen>
#include <QWindow>

#include <cstdlib>

#include "app/journeys/Journey.h"
#include "models/composer/ComposerHost.h"
#include "models/composer/ComposerView.h"
#include "models/testing/ServerAccountTesting.h"

namespace quillmere::testing {
namespace {

using namespace std::chrono_literals;

class WindowsJourney : public Journey {};

TEST_F(WindowsJourney, ANewMessageAtTheDefaultSizeReachesAddLink) {
  start({message(1, "Amanda Reyes <amanda@example.com>", "Lunch on Friday")});
  ASSERT_EQ(window()->size(), QSize(1320, 820)) << "not the default size";
  key("c");
  ASSERT_TRUE(waitFor([&] { return ComposerHost::of(&model())->composer() != nullptr; }));
  QQuickItem* addLink = item(QStringLiteral("linkButton"));
  ASSERT_TRUE(addLink) << "no Add Link button in the composer's bar";
  click(addLink);
  EXPECT_TRUE(item(QStringLiteral("linkDialogField"))) << "Add Link opened no dialog";
  key("Escape");
}

// Runs on a 980x700 screen (QUILLMERE_TEST_SCREEN, as CTest sets it).
class SmallScreenJourney : public Journey {
 protected:
  void SetUp() override {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || screen->size() != QSize(980, 700)) GTEST_SKIP() << "runs on a 980x700 screen";
  }
  QRect room() const { return window()->screen()->availableGeometry(); }
  ::testing::AssertionResult inside(const QWindow* shown) const {
    if (!shown) return ::testing::AssertionFailure() << "not shown";
    const QRect frame = shown->frameGeometry();
    if (room().contains(frame)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                         << frame.height() << " runs off the screen";
  }
};

TEST_F(SmallScreenJourney, EveryWindowOpensInsideTheScreen) {
  start({message(1, "Amanda Reyes <amanda@example.com>", "Lunch on Friday")});
  EXPECT_TRUE(inside(window())) << "the main window";
  QQuickItem* reader = item(QStringLiteral("readerPane"));
  ASSERT_TRUE(reader);
  const QRectF readerOnScreen(window()->mapToGlobal(reader->mapToScene(QPointF(0, 0)).toPoint()),
                              QSizeF(reader->width(), reader->height()));
  EXPECT_TRUE(QRectF(room()).contains(readerOnScreen)) << "the reader is off the screen";

  struct Opened {
    const char* name;
    std::function<QWindow*()> open;
    bool overMain;  // centred on the main window
  };
  const Opened windows[] = {
      {"the add-account sheet",
       [&]() -> QWindow* {
         model().startAddingAccount();
         QWindow* sheet = nullptr;
         waitFor([&] {
           for (QWindow* shown : QGuiApplication::topLevelWindows())
             if (shown->isVisible() && shown->title() == QLatin1String("Add Account")) sheet = shown;
           return sheet != nullptr;
         });
         return sheet;
       },
       true},
      {"the settings window",
       [&]() -> QWindow* {
         app().showSettings();
         return app().settingsWindow();
       },
       true},
  };
  for (const auto& opened : windows) {
    SCOPED_TRACE(opened.name);
    QWindow* shown = opened.open();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(waitFor([&] { return shown->isExposed(); }));
    EXPECT_TRUE(inside(shown));
    if (opened.overMain) {
      const QPoint offset = shown->frameGeometry().center() - window()->frameGeometry().center();
      // Centred unless the screen's edge holds it back.
      EXPECT_TRUE(offset.manhattanLength() <= 2 || !room().adjusted(1, 1, -1, -1).contains(shown->frameGeometry()))
          << "off centre by " << offset.x() << "," << offset.y();
    }
    // The settings window is deleted once it closes.
    QPointer<QWindow> closing(shown);
    closing->close();
    waitFor([&] { return !closing || !closing->isVisible(); }, 3s);
  }
}

// Runs on a 1024x600 screen (QUILLMERE_TEST_SCREEN, as CTest sets it).
class NetbookScreenJourney : public SmallScreenJourney {
 protected:
  void SetUp() override {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || screen->size() != QSize(1024, 600)) GTEST_SKIP() << "runs on a 1024x600 screen";
  }
  // The item's rectangle on the screen.
  QRect onScreen(const QQuickItem* shown) const {
    const QRectF scene = shown->mapRectToScene(shown->boundingRect());
    return QRect(window()->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
  }
};

TEST_F(NetbookScreenJourney, ANewMessageKeepsItsBarInViewAndGoes) {
  start({message(1, "Amanda Reyes <amanda@example.com>", "Lunch on Friday")});
  EXPECT_TRUE(inside(window())) << "the main window";
  EXPECT_LE(window()->minimumHeight(), room().height()) << "a minimum taller than the screen";
  key("c");
  ASSERT_TRUE(waitFor([&] { return ComposerHost::of(&model())->composer() != nullptr; }));
  type("bob@example.org");
  key("Tab");
  key("Tab");
  type("From a small screen");
  key("Tab");
  type("Short and sent.");
  // Every control of the bar is on the screen, inside the window and not
  // under the card's edge.
  QQuickItem* card = item(QStringLiteral("composerCard"));
  ASSERT_TRUE(card);
  for (const char* name : {"sendButton", "laterMenu", "writeToggle", "attachButton", "discardButton"}) {
    SCOPED_TRACE(name);
    QQuickItem* control = item(QString::fromLatin1(name));
    ASSERT_TRUE(control) << "not shown";
    const QRect at = onScreen(control);
    EXPECT_TRUE(room().contains(at)) << "off the screen at " << at.y() << ", " << at.height() << " high";
    EXPECT_TRUE(onScreen(card).contains(at)) << "outside its card";
  }
  QQuickItem* body = item(QStringLiteral("composerBody"));
  ASSERT_TRUE(body);
  EXPECT_GE(body->height(), 60) << "the body gave way to nothing";

  model().setUndoSendDelay(0);
  click(item(QStringLiteral("sendButton")));
  ASSERT_TRUE(waitFor([&] { return !smtp().received().empty(); }, 30s)) << "not sent";
  const std::string data = smtp().received().front().data;
  EXPECT_NE(data.find("Subject: From a small screen"), std::string::npos) << data;
  EXPECT_NE(data.find("Short and sent."), std::string::npos) << data;
}

// The sidebar's status line reads whole in the narrow sidebar of a
// netbook's screen, with no pointer to hover a tooltip: it wraps.
TEST_F(NetbookScreenJourney, TheSidebarStatusReadsWhole) {
  start({message(1, "Amanda Reyes <amanda@example.com>", "Lunch on Friday")}, [&](Account&, AppModel::Options&) {
    // A second account whose server never answers: the status line says so.
    storeAccount(home().home() / "data",
                 Account::make("work", "Work", "alice@work.example", "Alice Example", Provider::imap, 1, "127.0.0.1", 1,
                               ConnectionSecurity::tls, "127.0.0.1", 1, ConnectionSecurity::tls, "alice",
                               AuthKind::password, ""));
  });
  QQuickItem* status = item(QStringLiteral("footerStatus"));
  ASSERT_TRUE(status);
  auto text = [&] { return status->property("text").toString().toStdString(); };
  ASSERT_TRUE(waitFor([&] { return text().size() > 12; }, 60s)) << "the status stayed \"" << text() << "\"";
  waitFor([] { return false; }, 300ms);
  EXPECT_FALSE(status->property("truncated").toBool()) << "\"" << text() << "\" is cut at " << status->width();
  QQuickItem* sidebar = item(QStringLiteral("sidebarFooter"));
  ASSERT_TRUE(sidebar);
  EXPECT_TRUE(QRectF(QPointF(), window()->size()).contains(status->mapRectToScene(status->boundingRect())))
      << "the status runs out of the window";
}

}  // namespace
}  // namespace quillmere::testing
