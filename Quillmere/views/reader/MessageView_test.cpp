// The message view and the attachment tile as drawn: which parts show for
// a message, clicks that flip expansion, the tile's hover fill, the
// confirmation and menu made on demand, and the bulk panel's cards.
#include <gtest/gtest.h>

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QQuickTextDocument>

#include <cmath>
#include <functional>
#include <map>
#include <memory>

#include "models/reader/MessageViewModel.h"
#include "models/reader/MessageWebRules.h"
#include "tests/support/qt/QtWait.h"
#include "views/design/Theme.h"
#include "views/testing/ViewWindow.h"

namespace quillmere {
namespace {

// The scene's handler counts toggle signals and leaves isExpanded alone, so a click here never
// opens or folds the message. Tests that need the expanded form set the alias themselves.
constexpr const char* kScene = R"(
import QtQuick
import Quillmere

Item {
    width: 700
    height: 900
    property int toggles: 0
    property alias expanded: view.isExpanded
    MessageView { id: view; objectName: "view"; width: 700; onToggle: parent.toggles += 1 }
}
)";

// The view is built in a real window so clicks travel the normal event path. Member order matters:
// scene_ comes after window_ and engine_, so it is destroyed before both of them.
class MessageViewTest : public ::testing::Test {
 protected:
  MessageViewTest() {
    testing::prepareViewEngine(engine_);
    QQmlComponent component(&engine_);
    component.setData(kScene, QUrl(QStringLiteral("qrc:/test/Scene.qml")));
    scene_.reset(component.create());
    // A constructor cannot use ASSERT, which returns from the function. A scene that fails to load
    // leaves model_ null instead, which is why the tests begin by asserting model_.
    EXPECT_TRUE(scene_) << component.errorString().toStdString();
    if (!scene_) return;
    view_ = scene_->findChild<QQuickItem*>(QStringLiteral("view"));
    model_ = view_->property("message").value<MessageViewModel*>();
    // This sets the visual parent alone; scene_ still owns the item and deletes it.
    qobject_cast<QQuickItem*>(scene_.get())->setParentItem(window_.contentItem());
    window_.resize(700, 900);
    window_.show();
  }
  // Runs the event loop for 50 ms so that bindings, layout and delegates catch up with a change
  // before it is checked.
  void settle() { testing::processEventsFor(std::chrono::milliseconds(50)); }
  QQuickItem* part(const char* name) { return view_->findChild<QQuickItem*>(QString::fromLatin1(name)); }
  // A part that was never created and one that is hidden both count as not shown. isVisible also
  // takes the ancestors into account, so a part inside a hidden parent is hidden too.
  bool shows(const char* name) {
    auto* item = part(name);
    return item && item->isVisible();
  }
  // Mouse events take window coordinates, so the item's centre is mapped to the scene first. The
  // item must exist and lie within the window for the click to reach it.
  void click(QQuickItem* item) {
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&window_, Qt::LeftButton, {}, centre.toPoint());
    settle();
  }

  QQmlEngine engine_;
  QQuickWindow window_;
  std::unique_ptr<QObject> scene_;
  QQuickItem* view_ = nullptr;
  MessageViewModel* model_ = nullptr;
};

// One message that sets off several parts at once: a sender domain with a digit 1 where the
// display name has an l, a drafts folder role, and three attachments. The last attachment is
// inline with a content id, so two are left to show as tiles.
MessageDetail sample() {
  MessageDetail message;
  message.id = 7;
  message.from = Address{"PayPal", "service@paypa1.com"};
  message.isBodyLoaded = true;
  message.text = "Confirm at https://paypa1.com/verify";
  message.folderRole = FolderRole::drafts;
  message.attachments = {{"2", "report.pdf", "application/pdf", 1200, {}, false, "base64"},
                         {"3", "notes", "application/octet-stream", 0, {}, false, "base64"},
                         {"4", "logo.png", "image/png", 100, "<l>", true, "base64"}};
  return message;
}

TEST_F(MessageViewTest, CollapsedAndExpandedFormsAndTheirClicks) {
  ASSERT_TRUE(model_);
  model_->setMessage(sample());
  settle();
  EXPECT_TRUE(shows("messageCollapsed"));
  EXPECT_FALSE(shows("messageExpanded"));
  EXPECT_LT(view_->height(), 60);
  click(part("messageCollapsed"));
  EXPECT_EQ(scene_->property("toggles").toInt(), 1);

  // The earlier click raised the count to 1 without expanding anything, so the expanded form is
  // switched on here through the alias.
  scene_->setProperty("expanded", true);
  settle();
  EXPECT_TRUE(shows("messageExpanded"));
  EXPECT_TRUE(shows("lookAlikeBanner"));
  EXPECT_TRUE(shows("draftStrip"));
  EXPECT_TRUE(shows("plainBody"));
  EXPECT_TRUE(shows("senderAddress"));
  // Checks just the fixed closing advice, leaving the wording before it free to change.
  EXPECT_TRUE(part("lookAlikeDetail")->property("text").toString().endsWith(
      "Don't click links or share codes unless you're sure."));
  // The header of the expanded form emits the same signal as the collapsed row, so the count goes
  // from 1 to 2.
  click(part("messageHeader"));
  EXPECT_EQ(scene_->property("toggles").toInt(), 2);

  // A sender without a name shows the address once, as the name.
  MessageDetail nameless = sample();
  nameless.from.name.clear();
  model_->setMessage(nameless);
  settle();
  EXPECT_FALSE(shows("senderAddress"));
}

// The collapsed row places its texts by hand: the name whole while the
// date leaves it room, the snippet cut to what is left, the date whole at
// the right edge, 20 points from the snippet.
TEST_F(MessageViewTest, CollapsedRowGivesTheNameItsWidthFirstAndTheSnippetTheRest) {
  ASSERT_TRUE(model_);
  MessageDetail message = sample();
  message.from.name = "Priya Shah-Montgomery";
  message.text.clear();
  // Twenty copies of a 34-character phrase make 680 characters, too long for the row at either
  // width.
  for (int i = 0; i < 20; ++i) message.text += "a snippet far longer than the row ";
  struct Case {
    const char* name;
    qreal width;
    bool nameWhole;
    bool snippetShown;
  };
  // At 700 the name fits whole and the snippet gets the rest. At 180 the name itself is cut and
  // the snippet is left with no width.
  for (const Case& c : {Case{"wide", 700, true, true}, Case{"narrow", 180, false, false}}) {
    SCOPED_TRACE(c.name);
    view_->setWidth(c.width);
    model_->setMessage(message);
    settle();
    QQuickItem* name = part("collapsedName");
    QQuickItem* snippet = part("collapsedSnippet");
    QQuickItem* date = part("collapsedDate");
    ASSERT_TRUE(name && snippet && date);
    // A text's implicit width can be fractional, so the name counts as whole once its width
    // reaches that figure rounded up.
    EXPECT_EQ(name->width() >= std::ceil(name->implicitWidth()), c.nameWhole);
    EXPECT_GT(name->width(), 0);
    EXPECT_EQ(snippet->width() > 0, c.snippetShown);
    if (c.snippetShown) {
      EXPECT_GE(snippet->x(), name->x() + name->width() + 12);
      EXPECT_LE(snippet->x() + snippet->width(), date->x() - 20);
      // Cut, with its ellipsis, not spilling under the date.
      const bool cutAhead = snippet->property("text").toString().endsWith(QChar(0x2026));
      // There are two accepted ways to cut: the text handed to the item may already end in an
      // ellipsis, or the item may elide it while drawing. In the first case the shortened text
      // must also fit the width it was given.
      EXPECT_TRUE(cutAhead || snippet->property("truncated").toBool());
      if (cutAhead) EXPECT_LE(snippet->implicitWidth(), snippet->width());
    }
    // The date ends exactly at the row's right edge and keeps its natural width in both cases, the
    // narrow one included.
    EXPECT_DOUBLE_EQ(date->x() + date->width(), date->parentItem()->width());
    EXPECT_DOUBLE_EQ(date->width(), date->implicitWidth());
    EXPECT_DOUBLE_EQ(date->parentItem()->width(), c.width);
  }
}

// An expanded message squeezed narrower than its indent, as the reader is
// for a moment while a panel opens beside it and the sidebar folds away:
// its body never gets a negative width, and the layout settles without
// a polish loop (a QML warning fails the test), then comes back whole.
TEST_F(MessageViewTest, AnExpandedMessageNarrowerThanItsIndentLaysOutCleanly) {
  ASSERT_TRUE(model_);
  MessageDetail message;
  message.id = 8;
  message.from = Address{"Priya Shah", "priya@northwindlabs.com"};
  message.isBodyLoaded = true;
  // Each eighth piece ends a paragraph, so the 40 pieces make five paragraphs that wrap
  // differently at each width.
  for (int i = 0; i < 40; ++i) message.text += i % 8 == 7 ? "a paragraph ends.\n\n" : "words that wrap at any width ";
  model_->setMessage(message);
  scene_->setProperty("expanded", true);
  settle();
  for (const qreal width : {278.0, 30.0, 0.0, 278.0, 700.0}) {
    SCOPED_TRACE(width);
    // Every width is approached from zero, with events run in between so the layout really sees
    // the collapse. Without that step the two assignments would merge into a single change.
    view_->setWidth(0);
    QCoreApplication::processEvents();
    view_->setWidth(width);
    settle();
    QQuickItem* body = part("messageBody");
    ASSERT_TRUE(body);
    EXPECT_GE(body->width(), 0);
    // The indent is 48, so a view 278 wide gives a body of 230 and one 700 wide gives 652. At 30
    // and 0 the indent alone is wider than the view, and the check is just that the width is not
    // negative.
    if (width > 48) {
      EXPECT_DOUBLE_EQ(body->width(), width - 48);
    }
  }
}

TEST_F(MessageViewTest, AttachmentTilesLeaveInlinePartsOutAndLightUpUnderThePointer) {
  ASSERT_TRUE(model_);
  model_->setMessage(sample());
  scene_->setProperty("expanded", true);
  settle();
  // Delegates of a repeater are found through the items, not the objects.
  QList<QQuickItem*> tiles;
  // A std::function rather than auto, because the lambda has to call itself by name.
  std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
    if (item->objectName() == u"attachmentTile" && item->isVisible()) tiles.append(item);
    for (auto* child : item->childItems()) walk(child);
  };
  walk(view_);
  // Two of the sample's three attachments, as the inline logo gets no tile.
  ASSERT_EQ(tiles.size(), 2);
  // The tile is picked by filename, so the test does not depend on the order in which the walk
  // meets them.
  auto* tile = tiles.front()->property("attachment").toMap()["filename"] == "report.pdf" ? tiles.front() : tiles.back();
  EXPECT_EQ(tile->height(), 50);
  EXPECT_LE(tile->width(), 260);
  auto* background = tile->property("background").value<QQuickItem*>();
  ASSERT_TRUE(background);
  EXPECT_EQ(background->property("color").value<QColor>(), Theme::instance().textBackground());
  // The hover state is written directly instead of moving a pointer, which keeps the check
  // independent of where the system's mouse is.
  tile->setProperty("isHovered", true);
  EXPECT_EQ(background->property("color").value<QColor>(), Theme::instance().hoverFill());
}

// The unsubscribe confirmation and the attachment menu exist only while on
// screen, and closing either leaves nothing behind.
TEST_F(MessageViewTest, TheConfirmationAndTheAttachmentMenuAreMadeWhenAskedForAndGoneWhenClosed) {
  ASSERT_TRUE(model_);
  MessageDetail message = sample();
  message.listUnsubscribe = "<mailto:leave@list.example>";
  model_->setMessage(message);
  scene_->setProperty("expanded", true);
  settle();
  // A popup is an object and not an item, so it is looked up among the objects. The QPointer turns
  // null when the popup is deleted, which lets the waits below tell a destroyed popup from a
  // hidden one.
  auto popup = [&](const char* name) { return QPointer<QObject>(view_->findChild<QObject*>(QString::fromLatin1(name))); };
  EXPECT_FALSE(popup("messageUnsubscribeDialog"));
  click(part("unsubscribeButton"));
  QPointer<QObject> dialog = popup("messageUnsubscribeDialog");
  ASSERT_TRUE(dialog);
  // The property turns true once any opening transition has ended, so it is waited for and not
  // read straight away.
  EXPECT_TRUE(testing::waitUntil([&] { return dialog->property("opened").toBool(); }));
  QMetaObject::invokeMethod(dialog, "close");
  EXPECT_TRUE(testing::waitUntil([&] { return !dialog; }));
  // Closing the dialog has to clear the model's request as well, not just remove the popup.
  EXPECT_FALSE(model_->confirmsUnsubscribe());

  QQuickItem* tile = nullptr;
  std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
    // Keeps the first visible tile in depth-first order; which attachment it stands for does not
    // matter here.
    if (!tile && item->objectName() == u"attachmentTile" && item->isVisible()) tile = item;
    for (auto* child : item->childItems()) walk(child);
  };
  walk(view_);
  ASSERT_TRUE(tile);
  const QPointF centre = tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2));
  QTest::mouseClick(&window_, Qt::RightButton, {}, centre.toPoint());
  settle();
  QPointer<QObject> menu;
  // The menu is recognised by its class, since the test has no object name for it.
  for (auto* object : view_->findChildren<QObject*>())
    if (object->inherits("QQuickMenu")) menu = object;
  ASSERT_TRUE(menu);
  EXPECT_TRUE(menu->property("opened").toBool());
  EXPECT_EQ(menu->property("count").toInt(), 3);
  QMetaObject::invokeMethod(menu, "close");
  EXPECT_TRUE(testing::waitUntil([&] { return !menu; }));
}

// A long plain body in a list that scrolls: only the blocks near what is
// on screen are laid out, and one selection runs across all of them.
class PlainBodyTest : public ::testing::Test {
 protected:
  // The content height is bound to the message's height, so the scrolling range follows the body
  // as its height changes. The message starts expanded, unlike in the other scene.
  static constexpr const char* kFlickScene = R"(
import QtQuick
import Quillmere

Flickable {
    width: 700
    height: 600
    contentWidth: 700
    contentHeight: view.height
    MessageView { id: view; objectName: "view"; width: 700; isExpanded: true }
}
)";

  PlainBodyTest() {
    testing::prepareViewEngine(engine_);
    QQmlComponent component(&engine_);
    component.setData(kFlickScene, QUrl(QStringLiteral("qrc:/test/Flick.qml")));
    scene_.reset(component.create());
    EXPECT_TRUE(scene_) << component.errorString().toStdString();
    if (!scene_) return;
    // flick_ is the same object as scene_, seen as an item; scene_ remains the owner.
    flick_ = qobject_cast<QQuickItem*>(scene_.get());
    flick_->setParentItem(window_.contentItem());
    model_ = flick_->findChild<QQuickItem*>(QStringLiteral("view"))->property("message").value<MessageViewModel*>();
    window_.resize(700, 600);
    window_.show();
  }
  // Call this before blocks() or any use of body_ and layout_: it sets the message, lets the view
  // build its body, then looks both up again. Either one is null if it isn't found, so tests
  // assert them first.
  void show(const std::string& text) {
    MessageDetail message;
    message.id = 9;
    message.from = Address{"Ann", "ann@x.io"};
    message.isBodyLoaded = true;
    message.text = text;
    model_->setMessage(message);
    testing::processEventsFor(std::chrono::milliseconds(50));
    body_ = flick_->findChild<QQuickItem*>(QStringLiteral("plainBody"));
    layout_ = nullptr;
    for (auto* child : body_ ? body_->findChildren<QObject*>() : QList<QObject*>())
      if (child->inherits("quillmere::PlainBodyLayout")) layout_ = child;
  }
  // The laid-out blocks, by their number.
  std::map<int, QQuickItem*> blocks() {
    // The map is sorted by block number, so begin() is the topmost block laid out. The walk goes
    // through child items, because repeater delegates are not found among the objects.
    std::map<int, QQuickItem*> out;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
      if (item->inherits("QQuickTextEdit")) out[item->property("block").toInt()] = item;
      for (auto* child : item->childItems()) walk(child);
    };
    walk(body_);
    return out;
  }
  // Sends the key with the Control modifier, which Qt maps to Command on macOS. The body needs the
  // keyboard focus first, so the tests click or drag in it beforehand.
  void key(Qt::Key key) {
    QTest::keyClick(&window_, key, Qt::ControlModifier);
    testing::processEventsFor(std::chrono::milliseconds(20));
  }

  QQmlEngine engine_;
  QQuickWindow window_;
  std::unique_ptr<QObject> scene_;
  QQuickItem* flick_ = nullptr;
  MessageViewModel* model_ = nullptr;
  QQuickItem* body_ = nullptr;
  QObject* layout_ = nullptr;
};

TEST_F(PlainBodyTest, LaysOutOnlyTheBlocksNearTheScreenAndCopiesAcrossThem) {
  ASSERT_TRUE(model_);
  std::string text;
  // Grows to at least 400,000 characters, several thousand short paragraphs, so laying out the
  // whole body would clearly break the limit on blocks below.
  for (int n = 0; text.size() < 400'000; ++n)
    text += "Paragraph " + std::to_string(n) + ": the quarterly numbers are in and the call is on Thursday.\r\n";
  // Mail line ends are CRLF while the copied text has plain line feeds, so the comparison uses the
  // converted form.
  QString expected = QString::fromStdString(text).replace("\r\n", "\n");
  show(text);
  ASSERT_TRUE(body_ && layout_);
  const int total = model_->plainBlocks().size();
  auto shown = blocks();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.begin()->first, 0);
  EXPECT_LT(shown.size(), 6u) << "of " << total;
  // A hundred screens of 600 is 60,000, far more than the few blocks laid out can fill, so the
  // blocks not laid out must be counted in the height too.
  EXPECT_GT(body_->height(), 100 * flick_->height()) << "the whole body's height, estimated";
  for (auto [index, edit] : shown) {
    int length = 0;
    // Compares the characters the editor holds with the layout's own count for that block. The
    // method is called by name because layout_ is held as a plain QObject.
    QMetaObject::invokeMethod(layout_, "blockLength", Q_RETURN_ARG(int, length), Q_ARG(int, index));
    EXPECT_EQ(edit->property("length").toInt(), length) << "block " << index << " shows all its text";
  }

  // Scrolled far down: the blocks there, and none from the top.
  flick_->setProperty("contentY", body_->height() / 2);
  testing::processEventsFor(std::chrono::milliseconds(50));
  shown = blocks();
  ASSERT_FALSE(shown.empty());
  // Halfway down by height need not be the middle block, since the heights of unseen blocks are
  // estimates. A quarter of the total leaves room for that.
  EXPECT_GT(shown.begin()->first, total / 4);
  EXPECT_LT(shown.size(), 6u);
  const qreal top = flick_->property("contentY").toReal();
  bool covered = false;
  for (auto [index, edit] : shown) {
    // Positions are mapped into the flickable's content item, the coordinates contentY uses, so y
    // and top can be compared directly.
    const qreal y = edit->mapToItem(flick_->property("contentItem").value<QQuickItem*>(), QPointF()).y();
    covered |= y <= top && y + edit->height() >= top;
  }
  EXPECT_TRUE(covered) << "a block under the top of the screen";

  // Select all and copy: every block's text once, unseen ones too.
  flick_->setProperty("contentY", 0);
  testing::processEventsFor(std::chrono::milliseconds(50));
  // The click gives the body the keyboard focus, so that select all and copy reach it.
  QTest::mouseClick(&window_, Qt::LeftButton, {}, body_->mapToScene(QPointF(10, 10)).toPoint());
  key(Qt::Key_A);
  key(Qt::Key_C);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);

  // A drag from the first block into the next copies across the line break
  // between them.
  auto first = blocks();
  ASSERT_GE(first.size(), 2u);
  // Puts the boundary between blocks 0 and 1 at 300, the middle of the 600-high window, so both
  // ends of the drag are on screen.
  flick_->setProperty("contentY", body_->mapToItem(flick_->property("contentItem").value<QQuickItem*>(),
                                                   QPointF(0, first.begin()->second->height())).y() - 300);
  testing::processEventsFor(std::chrono::milliseconds(50));
  // Scrolling can change which blocks are laid out, so the items are fetched again before they are
  // used.
  first = blocks();
  auto* start = first.at(0);
  auto* second = first.at(1);
  // The drag starts 30 above the end of the first block and stops 30 below the start of the
  // second, crossing the boundary by a short way on both sides.
  const QPoint from = start->mapToScene(QPointF(start->width() / 2, start->height() - 30)).toPoint();
  const QPoint to = second->mapToScene(QPointF(second->width() / 2, 30)).toPoint();
  QTest::mousePress(&window_, Qt::LeftButton, {}, from);
  QTest::mouseMove(&window_, (from + to) / 2);
  QTest::mouseMove(&window_, to);
  QTest::mouseRelease(&window_, Qt::LeftButton, {}, to);
  key(Qt::Key_C);
  const QString copied = QGuiApplication::clipboard()->text();
  const QString firstBlock = model_->plainBlocks().front().toMap()["text"].toString();
  ASSERT_GT(copied.size(), 2);
  EXPECT_TRUE(expected.contains(copied)) << copied.toStdString();
  // If the first block is 1000 characters long, its line break sits at 1000 and the second block
  // starts at 1001. The copy must start before 1000 and its end must be past 1001, so it holds
  // text from both blocks and the break.
  const qsizetype at = expected.indexOf(copied);
  EXPECT_TRUE(at < firstBlock.size() && at + copied.size() > firstBlock.size() + 1) << "across the blocks";
  EXPECT_FALSE(start->property("selectedText").toString().isEmpty()) << "drawn selected";
  EXPECT_FALSE(second->property("selectedText").toString().isEmpty());
}

TEST_F(PlainBodyTest, AClickOnALinkOpensItAndADragOverItDoesNot) {
  ASSERT_TRUE(model_);
  show("https://x.io/a/very/long/address/to/click/on and some words after it");
  ASSERT_TRUE(body_);
  std::vector<QUrl> opened;
  // linkOpener() gives a reference to the shared handler, so assigning to it replaces the handler
  // for the whole process. The replacement captures a local vector and must be put back before
  // this test returns.
  auto saved = MessageWebRules::linkOpener();
  MessageWebRules::linkOpener() = [&](const QUrl& url) { opened.push_back(url); };
  const QPoint link = body_->mapToScene(QPointF(30, 8)).toPoint();
  QTest::mouseClick(&window_, Qt::LeftButton, {}, link);
  testing::processEventsFor(std::chrono::milliseconds(20));
  // The press lands on the same spot as the click before it, but the pointer moves 60 to the right
  // before release, which makes it a selection and not a click.
  QTest::mousePress(&window_, Qt::LeftButton, {}, link);
  QTest::mouseMove(&window_, link + QPoint(60, 0));
  QTest::mouseRelease(&window_, Qt::LeftButton, {}, link + QPoint(60, 0));
  MessageWebRules::linkOpener() = saved;
  // Exactly one entry: the plain click opened the link and the drag added nothing.
  EXPECT_EQ(opened, (std::vector<QUrl>{QUrl("https://x.io/a/very/long/address/to/click/on")}));
}

// Every laid-out block of a long body shows its own links as links, not only
// a body short enough for one block.
TEST_F(PlainBodyTest, EveryBlockShowsItsLinks) {
  ASSERT_TRUE(model_);
  std::string text;
  for (int week = 1; text.size() < 9000; ++week)
    text += "Week " + std::to_string(week) + ": the drawings are at https://x.io/permits/w" + std::to_string(week) +
            " for anyone who missed them.\r\n\r\n";
  show(text);
  ASSERT_TRUE(body_);
  ASSERT_GT(model_->plainBlocks().size(), 2);
  // An ASSERT in here leaves just the lambda, not the test, so the code after a failed call still
  // runs.
  auto linksShown = [&] {
    const auto shown = blocks();
    ASSERT_FALSE(shown.empty());
    for (auto [index, edit] : shown) {
      const QVariantList links = model_->plainBlocks().at(index).toMap()["links"].toList();
      ASSERT_FALSE(links.isEmpty()) << "block " << index;
      QTextDocument* document = edit->property("textDocument").value<QQuickTextDocument*>()->textDocument();
      for (const QVariant& value : links) {
        const QVariantMap link = value.toMap();
        QTextCursor cursor(document);
        // A cursor reports the format of the character before it, hence the + 1. In the first
        // line, "Week 1: the drawings are at " is 28 characters, so the link starts at 28;
        // position 29 reads its first letter, while 28 would read the space.
        cursor.setPosition(link["start"].toInt() + 1);
        EXPECT_EQ(cursor.charFormat().anchorHref(), link["url"].toString()) << "block " << index;
      }
    }
  };
  linksShown();
  // Blocks that appear as the body scrolls.
  flick_->setProperty("contentY", body_->height() - flick_->height());
  testing::processEventsFor(std::chrono::milliseconds(50));
  // Block 0 is no longer laid out, so the second check looks at blocks other than those at the top
  // of the body.
  EXPECT_GT(blocks().begin()->first, 0);
  linksShown();
}

constexpr const char* kBulkScene = R"(
import QtQuick
import Quillmere

BulkPanel { width: 700; height: 500 }
)";

// The panel is created by itself, with no selection set and no window around it, so what it shows
// comes from its empty state.
TEST(BulkPanelViewTest, WithoutASelectionItDrawsNoCardsAndNoMoveTo) {
  QQmlEngine engine;
  testing::prepareViewEngine(engine);
  QQmlComponent component(&engine);
  component.setData(kBulkScene, QUrl(QStringLiteral("qrc:/test/Bulk.qml")));
  std::unique_ptr<QObject> panel(component.create());
  ASSERT_TRUE(panel) << component.errorString().toStdString();
  auto* count = panel->findChild<QObject*>(QStringLiteral("bulkCount"));
  ASSERT_TRUE(count);
  EXPECT_EQ(count->property("text").toString(), "0 conversations selected");
  auto* moveTo = panel->findChild<QQuickItem*>(QStringLiteral("bulkMoveTo"));
  // The control must exist but be hidden: a missing item would fail here, before its visibility is
  // looked at.
  ASSERT_TRUE(moveTo);
  EXPECT_FALSE(moveTo->isVisible());
}

}  // namespace
}  // namespace quillmere
