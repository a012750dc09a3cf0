// The list pane drawn over a demo model in an offscreen window: the header
// and split tabs, the search hints and focus, the empty state's action,
// the row context menu and a swipe action reaching the model.
#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

#include "models/app/AppModel.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"
#include "views/testing/ViewWindow.h"

namespace quillmere {
namespace {

using testing::waitUntil;

class ThreadListViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppModelOptions options;
    options.demo = true;
    options.directory = home_.home() / "data";
    model_ = std::make_unique<AppModel>(options);
    model_->setInboxSplit(InboxSplit::all);
    testing::prepareViewEngine(engine_);
    QString error;
    pane_ = testing::createView(engine_, "ThreadListView {}", {{QStringLiteral("model"), QVariant::fromValue<QObject*>(model_.get())}}, error);
    ASSERT_TRUE(pane_) << qPrintable(error);
    testing::showInWindow(*pane_, window_, QSize(384, 700));
    ASSERT_TRUE(waitUntil([&] { return !model_->threads().empty() && cell(2); }));
  }

  static QQuickItem* itemIn(QQuickItem* parent, const QString& name, bool visibleOnly = false) {
    for (QQuickItem* child : parent->childItems()) {
      if (child->objectName() == name && (!visibleOnly || child->isVisible())) return child;
      if (QQuickItem* found = itemIn(child, name, visibleOnly)) return found;
    }
    return nullptr;
  }
  QQuickItem* item(const char* name) { return itemIn(window_.contentItem(), QString::fromLatin1(name), true); }
  // The cell of the n-th conversation row (from 0): which rows are section
  // headers depends on the time of day the demo's dates fall in.
  QQuickItem* threadCell(int n) {
    for (int row = 0; QQuickItem* found = cell(row); ++row)
      if (found->property("kind").toString() == QStringLiteral("thread") && n-- == 0) return found;
    return nullptr;
  }
  QQuickItem* cell(int row) {
    QQuickItem* list = itemIn(pane_.get(), QStringLiteral("threadTable"));
    auto* content = list ? list->property("contentItem").value<QQuickItem*>() : nullptr;
    for (QQuickItem* child : content ? content->childItems() : QList<QQuickItem*>{})
      if (child->isVisible() && child->property("index").toInt() == row) return child;
    return nullptr;
  }
  void click(QQuickItem* target, Qt::MouseButton button = Qt::LeftButton) {
    ASSERT_TRUE(target);
    // Lays the window out first: an item made by the last change stands
    // where its layout puts it only once the window is polished.
    window_.grabWindow();
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(&window_, button, Qt::NoModifier, centre.toPoint());
  }
  QString text(const char* name) {
    QQuickItem* found = item(name);
    return found ? found->property("text").toString() : QString();
  }

  testing::ScopedHome home_;
  std::unique_ptr<AppModel> model_;
  QQmlEngine engine_;
  QQuickWindow window_;
  std::unique_ptr<QQuickItem> pane_;
};

TEST_F(ThreadListViewTest, HeaderTabsAndTitle) {
  EXPECT_EQ(text("listTitle"), QStringLiteral("Inbox"));
  EXPECT_EQ(window_.title(), QStringLiteral("Inbox"));
  EXPECT_FALSE(text("listSubtitle").isEmpty());
  ASSERT_TRUE(item("splitTabs"));
  EXPECT_EQ(item("splitTab")->height(), 28);
  // The first tab is People.
  click(item("splitTab"));
  EXPECT_EQ(model_->inboxSplit(), InboxSplit::people);
}

TEST_F(ThreadListViewTest, SearchHintsAndFocus) {
  EXPECT_FALSE(item("searchHints"));
  // Blanks alone show every hint and keep the tabs.
  model_->setSearchText(" ");
  ASSERT_TRUE(waitUntil([&] { return item("searchHints") && item("hintButton"); }));
  EXPECT_TRUE(item("splitTabs"));
  EXPECT_EQ(item("hintButton")->height(), 24);
  // The first hint is "from ": it fills the field and focuses it.
  click(item("hintButton"));
  EXPECT_EQ(model_->searchText(), "from ");
  QQuickItem* field = item("searchField");
  ASSERT_TRUE(field);
  EXPECT_TRUE(waitUntil([&] { return field->hasActiveFocus(); }));
  EXPECT_EQ(field->property("text").toString(), QStringLiteral("from "));
  // A request while the pane is hidden focuses once it is back.
  field->setFocus(false);
  pane_->setVisible(false);
  model_->requestSearchFocus();
  pane_->setVisible(true);
  EXPECT_TRUE(waitUntil([&] { return field->hasActiveFocus(); }));
}

TEST_F(ThreadListViewTest, TheEmptyStateAndItsAction) {
  model_->setSearchText("  zebra crossing qqq ");
  ASSERT_TRUE(waitUntil([&] { return model_->threads().empty() && item("emptyStateTitle"); }));
  EXPECT_EQ(text("emptyStateTitle"), QStringLiteral("Nothing matches \u201Czebra crossing qqq\u201D"));
  EXPECT_FALSE(item("threadTable"));
  click(item("emptyStateAction"));
  EXPECT_EQ(model_->searchText(), "");
  EXPECT_TRUE(waitUntil([&] { return item("threadTable") != nullptr; }));
}

TEST_F(ThreadListViewTest, RightClickOpensTheRowsMenuOnly) {
  click(cell(0), Qt::RightButton);  // a header
  QCoreApplication::processEvents();
  EXPECT_FALSE(item("rowContextMenu"));
  click(threadCell(1), Qt::RightButton);
  EXPECT_TRUE(waitUntil([&] {
    for (QObject* menu : pane_->findChildren<QObject*>(QStringLiteral("rowContextMenu")))
      if (menu->property("opened").toBool()) return true;
    return false;
  }));
}

TEST_F(ThreadListViewTest, ASwipeActionReachesTheModel) {
  QQuickItem* row = threadCell(1);
  ASSERT_TRUE(row);
  const QString id = QString::fromStdString(model_->threads()[1].id());
  QMetaObject::invokeMethod(row, "openSwipe", Q_ARG(QVariant, QStringLiteral("trailing")));
  QQuickItem* actions = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    window_.grabWindow();
    actions = itemIn(row, QStringLiteral("swipeActions-trailing"), true);
    return actions && itemIn(actions, QStringLiteral("swipeAction"), true);
  }));
  // Archive, then Snooze.
  QQuickItem* archive = itemIn(actions, QStringLiteral("swipeAction"), true);
  click(archive);
  ASSERT_TRUE(model_->toast());
  EXPECT_EQ(model_->toast()->message, "Archived");
  EXPECT_TRUE(waitUntil([&] {
    for (const auto& thread : model_->threads())
      if (QString::fromStdString(thread.id()) == id) return false;
    return true;
  }));
}

}  // namespace
}  // namespace quillmere
