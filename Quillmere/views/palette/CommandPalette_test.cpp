// The command palette drawn over a demo model in an offscreen window and
// driven by keys and clicks: the keyboard starts in the field, the arrows
// stop at both ends, typing puts the highlight back on top, Escape and the
// scrim close without running anything, a click runs its own row, Return
// runs the highlighted one and does nothing past a list that shrank.
#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QPointer>
#include <QTest>

#include <memory>

#include "models/app/AppModel.h"
#include "models/palette/CommandPaletteModel.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"
#include "views/testing/ViewWindow.h"

namespace quillmere {
namespace {

using testing::waitUntil;

class CommandPaletteViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppModelOptions options;
    options.demo = true;
    options.directory = home_.home() / "data";
    model_ = std::make_unique<AppModel>(options);
    ASSERT_TRUE(waitUntil([&] { return !model_->threads().empty(); }));
    model_->setIsPaletteOpen(true);
    testing::prepareViewEngine(engine_);
    QString error;
    root_ = testing::createView(engine_, "CommandPalette {}", {{QStringLiteral("model"), QVariant::fromValue<QObject*>(model_.get())}}, error);
    ASSERT_TRUE(root_) << qPrintable(error);
    testing::showInWindow(*root_, window_, QSize(1000, 700));
    window_.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    palette_ = root_->findChild<CommandPaletteModel*>(QStringLiteral("commandPaletteModel"));
    ASSERT_TRUE(palette_);
  }
  static QQuickItem* itemIn(QQuickItem* parent, const QString& name) {
    for (QQuickItem* child : parent->childItems()) {
      if (child->objectName() == name) return child;
      if (QQuickItem* found = itemIn(child, name)) return found;
    }
    return nullptr;
  }
  QQuickItem* item(const QString& name) { return itemIn(root_.get(), name); }
  void press(Qt::Key key) { QTest::keyClick(&window_, key); }
  void type(const char* text) {
    for (const char* c = text; *c; ++c) QTest::keyClick(&window_, *c);
  }
  void click(QQuickItem* target) {
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(&window_, Qt::LeftButton, {}, centre.toPoint());
  }
  int count() const { return static_cast<int>(palette_->commands().size()); }

  testing::ScopedHome home_;
  std::unique_ptr<AppModel> model_;
  QQmlEngine engine_;
  QQuickWindow window_;
  std::unique_ptr<QQuickItem> root_;
  CommandPaletteModel* palette_ = nullptr;
};

TEST_F(CommandPaletteViewTest, ArrowsStopAtTheEndsAndTypingGoesBackToTheTop) {
  ASSERT_TRUE(waitUntil([&] { return window_.activeFocusItem() == item(QStringLiteral("paletteField")); }));
  press(Qt::Key_Up);
  EXPECT_EQ(palette_->highlighted(), 0);
  for (int i = 0; i < count() + 3; ++i) press(Qt::Key_Down);
  EXPECT_EQ(palette_->highlighted(), count() - 1);
  // The list scrolled just far enough to show the last row.
  auto* list = item(QStringLiteral("paletteList"));
  ASSERT_TRUE(list);
  EXPECT_LE(list->height(), 360);
  ASSERT_TRUE(waitUntil([&] { return list->property("contentY").toDouble() > 0; }));
  const QString lastName = QStringLiteral("paletteRow-") + QString::fromStdString(palette_->commands().back()->id);
  ASSERT_TRUE(waitUntil([&] { return item(lastName) != nullptr; }));
  QQuickItem* last = item(lastName);
  const QRectF shown = last->mapRectToItem(list, QRectF(0, 0, last->width(), last->height()));
  EXPECT_GE(shown.top(), 0);
  EXPECT_LE(shown.bottom(), list->height());

  press(Qt::Key_Up);
  EXPECT_EQ(palette_->highlighted(), count() - 2);
  type("g");
  EXPECT_EQ(palette_->query(), QStringLiteral("g"));
  EXPECT_EQ(palette_->highlighted(), 0);
}

TEST_F(CommandPaletteViewTest, EscapeAndTheScrimCloseWithoutRunningAnything) {
  type("sent");
  press(Qt::Key_Escape);
  EXPECT_FALSE(model_->isPaletteOpen());
  EXPECT_EQ(model_->mailbox(), Mailbox::inbox);

  model_->setIsPaletteOpen(true);
  QTest::mouseClick(&window_, Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_FALSE(model_->isPaletteOpen());
  // A click on the panel outside the rows keeps it.
  model_->setIsPaletteOpen(true);
  click(item(QStringLiteral("paletteField")));
  EXPECT_TRUE(model_->isPaletteOpen());
  EXPECT_EQ(model_->mailbox(), Mailbox::inbox);
}

TEST_F(CommandPaletteViewTest, AClickRunsItsOwnRowAndReturnTheHighlightedOne) {
  press(Qt::Key_Down);
  ASSERT_EQ(palette_->highlighted(), 1);
  QQuickItem* starred = item(QStringLiteral("paletteRow-go.starred"));
  ASSERT_TRUE(starred);
  click(starred);
  EXPECT_FALSE(model_->isPaletteOpen());
  EXPECT_EQ(model_->mailbox(), Mailbox::starred);

  model_->setIsPaletteOpen(true);
  type("sent");
  ASSERT_EQ(palette_->commands().front()->title, "Go to Sent");
  press(Qt::Key_Return);
  EXPECT_FALSE(model_->isPaletteOpen());
  EXPECT_EQ(model_->mailbox(), Mailbox::sent);
}

TEST_F(CommandPaletteViewTest, ReturnPastAShrunkenListDoesNothing) {
  model_->setSelectedThreadID(model_->threads().front().id());
  ASSERT_TRUE(model_->openThread());
  const int withConversation = count();
  for (int i = 0; i < withConversation; ++i) press(Qt::Key_Down);
  ASSERT_EQ(palette_->highlighted(), withConversation - 1);
  model_->setSelectedThreadID(std::nullopt);
  ASSERT_LT(count(), withConversation);
  press(Qt::Key_Return);
  EXPECT_TRUE(model_->isPaletteOpen());
  EXPECT_EQ(model_->mailbox(), Mailbox::inbox);
  // Typing puts the highlight back in the list, and Return runs again.
  type("sent");
  press(Qt::Key_Return);
  EXPECT_FALSE(model_->isPaletteOpen());
  EXPECT_EQ(model_->mailbox(), Mailbox::sent);
}

// Typing and model changes keep the rows that stay on screen as they are,
// with the text they show now.
TEST_F(CommandPaletteViewTest, RowsThatStayKeepTheirItemsAndShowTheirNewTitle) {
  type("sho");
  QPointer<QQuickItem> unreadOnly = item(QStringLiteral("paletteRow-unreadOnly"));
  ASSERT_TRUE(unreadOnly);
  QPointer<QQuickItem> search = item(QStringLiteral("paletteRow-search"));
  ASSERT_TRUE(search);
  type("w");
  model_->setUnreadOnly(true);
  QTest::qWait(50);
  EXPECT_EQ(item(QStringLiteral("paletteRow-unreadOnly")), unreadOnly.data());
  EXPECT_EQ(item(QStringLiteral("paletteRow-search")), search.data());
  ASSERT_TRUE(unreadOnly);
  EXPECT_EQ(itemIn(unreadOnly, QStringLiteral("paletteRowTitle"))->property("text").toString(),
            QStringLiteral("Show all mail"));
  EXPECT_EQ(itemIn(search, QStringLiteral("paletteRowTitle"))->property("text").toString(),
            QStringLiteral("Search mail for \u201Cshow\u201D"));
}

}  // namespace
}  // namespace quillmere
