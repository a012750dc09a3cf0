// The composer drawn over a demo model and a scripted language model in an
// offscreen window: sizes of the two styles, the header rows and the error
// line, the keys that close it, and the AI writer's bar.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest/QTest>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>

#include "models/app/AppModel.h"
#include "models/composer/ComposerHost.h"
#include "models/testing/ScriptedGeneration.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"
#include "views/design/Motion.h"
#include "views/testing/ViewWindow.h"

namespace quillmere {
namespace {

using testing::waitUntil;

class ComposerLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppModelOptions options;
    options.demo = true;
    options.directory = home_.home() / "data";
    options.textGeneration = generation_;
    model_ = std::make_unique<AppModel>(options);
    testing::prepareViewEngine(engine_);
    QString error;
    root_ = testing::createView(engine_, R"(Item {
    required property AppModel model
    ComposerSlot { objectName: "fullSlot"; anchors.fill: parent; model: parent.model; style: "full" }
    ComposerSlot {
        objectName: "dockedSlot"
        model: parent.model
        style: "docked"
        anchors.bottom: parent.bottom
        x: 40
        width: 680
        height: implicitHeight
    }
})", {{QStringLiteral("model"), QVariant::fromValue<QObject*>(model_.get())}}, error);
    ASSERT_TRUE(root_) << qPrintable(error);
    testing::showInWindow(*root_, window_, QSize(1200, 800));
    model_->reload(false);
    ASSERT_TRUE(waitUntil([&] { return !model_->threads().empty(); }));
  }
  static QQuickItem* itemIn(QQuickItem* parent, const QString& name) {
    for (QQuickItem* child : parent->childItems()) {
      if (child->objectName() == name && child->isVisible()) return child;
      if (QQuickItem* found = itemIn(child, name)) return found;
    }
    return nullptr;
  }
  static int countIn(QQuickItem* parent, const QString& name) {
    int count = 0;
    for (QQuickItem* child : parent->childItems())
      count += (child->objectName() == name && child->isVisible()) + countIn(child, name);
    return count;
  }
  QQuickItem* item(const char* name) { return itemIn(root_.get(), QString::fromLatin1(name)); }
  void settle() { testing::processEventsFor(std::chrono::milliseconds(80)); }
  ComposerView* composer() { return ComposerHost::of(model_.get())->composer(); }
  // Opens the newest conversation and a reply (to all) to it.
  bool openReply() {
    model_->setSelectedThreadID(model_->threads().front().id());
    if (!waitUntil([&] { return !model_->messages().empty(); })) return false;
    model_->reply(true);
    return model_->composer().has_value();
  }

  std::shared_ptr<testing::ScriptedGeneration> generation_ = std::make_shared<testing::ScriptedGeneration>();
  testing::ScopedHome home_;
  std::unique_ptr<AppModel> model_;
  QQmlEngine engine_;
  QQuickWindow window_;
  std::unique_ptr<QQuickItem> root_;
};

TEST_F(ComposerLayoutTest, FullStyle) {
  model_->newMessage();
  ASSERT_TRUE(waitUntil([&] { return item("composerColumn") != nullptr; }));
  QQuickItem* column = item("composerColumn");
  EXPECT_NEAR(column->width(), 760, 0.5);
  EXPECT_NEAR(column->mapToItem(root_.get(), QPointF()).x(), (1200 - 760) / 2.0, 0.5);
  EXPECT_NEAR(column->mapToItem(root_.get(), QPointF()).y(), 32, 0.5);
  ASSERT_TRUE(waitUntil([&] { return item("composerBody") != nullptr; }));
  EXPECT_GE(item("composerBody")->height(), 220);
  EXPECT_TRUE(item("subjectRow"));
  EXPECT_TRUE(item("fromRow")) << "the demo has several accounts";
  EXPECT_FALSE(item("dockedHeader"));

  // A narrow window keeps 40 points at each side.
  root_->setWidth(600);
  EXPECT_TRUE(waitUntil([&] { return std::abs(item("composerColumn")->width() - 520) < 0.5; }));
  // Narrower than the card's bar needs: the sides give up to 28 points of
  // their 40, then the bar ends at the card's edge.
  root_->setWidth(380);
  ASSERT_TRUE(waitUntil([&] { return item("composerCard") && std::abs(item("composerCard")->width() - 356) < 0.5; }));
  settle();
  QQuickItem* card = item("composerCard");
  QQuickItem* bottomBar = item("composerBottomBar");
  ASSERT_TRUE(bottomBar);
  if (bottomBar->mapToItem(card, QPointF(bottomBar->width(), 0)).x() > card->width() + 0.5) {
    bool clipped = false;
    for (QQuickItem* up = bottomBar->parentItem(); up && up != card->parentItem(); up = up->parentItem())
      clipped = clipped || up->clip();
    EXPECT_TRUE(clipped) << "the bar would draw past the card";
  }
  root_->setWidth(1200);

  // The rows: a 56-point caption, the error 84 points in.
  QQuickItem* caption = itemIn(item("toRow"), QStringLiteral("fieldRowCaption"));
  ASSERT_TRUE(caption);
  EXPECT_NEAR(caption->width(), 56, 0.5);
  EXPECT_NEAR(caption->mapToItem(item("toRow"), QPointF()).x(), 16, 0.5);
  const qreal rowHeight = item("toRow")->height();
  EXPECT_GE(rowHeight, 42);
  EXPECT_FALSE(itemIn(item("toRow"), QStringLiteral("fieldRowError")));
  composer()->setRecipientError(QStringLiteral("Check the address \u201Cbob\u201D."));
  ASSERT_TRUE(waitUntil([&] { return itemIn(item("toRow"), QStringLiteral("fieldRowError")) != nullptr; }));
  QQuickItem* error = itemIn(item("toRow"), QStringLiteral("fieldRowError"));
  EXPECT_NEAR(error->x(), 84, 0.5);
  EXPECT_TRUE(waitUntil([&] { return item("toRow")->height() > rowHeight; }));
  composer()->setTo(QStringLiteral("bob@example.org"));
  EXPECT_TRUE(waitUntil([&] { return std::abs(item("toRow")->height() - rowHeight) < 0.5; }))
      << "changing To removes the error line";
}

// The From menu ticks the address the message goes out from, and only it;
// choosing another moves the tick.
TEST_F(ComposerLayoutTest, TheFromMenuTicksTheAddressInUse) {
  model_->newMessage();
  ASSERT_TRUE(waitUntil([&] { return item("fromPicker") != nullptr; }));
  auto* menu = item("fromPicker")->property("menu").value<QObject*>();
  ASSERT_TRUE(menu);
  QMetaObject::invokeMethod(menu, "open");
  ASSERT_TRUE(waitUntil([&] { return menu->property("opened").toBool(); }));
  auto ticked = [&] {
    QStringList titles;
    for (int i = 0; i < menu->property("count").toInt(); ++i) {
      QQuickItem* entry = nullptr;
      QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, i));
      if (entry && entry->property("checked").toBool()) titles << entry->property("text").toString();
    }
    return titles;
  };
  ASSERT_GE(menu->property("count").toInt(), 2);
  for (int pick : {0, 1}) {
    SCOPED_TRACE(pick);
    const QVariantMap choice = composer()->fromItems().at(pick).toMap();
    composer()->selectFrom(choice.value(QStringLiteral("accountID")).toString(),
                           choice.value(QStringLiteral("address")).toString());
    settle();
    const QStringList shown = ticked();
    ASSERT_EQ(shown.size(), 1) << shown.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(shown.front(), choice.value(QStringLiteral("title")).toString());
    EXPECT_TRUE(shown.front().contains(composer()->fromLabelText()))
        << shown.front().toStdString() << " / " << composer()->fromLabelText().toStdString();
  }
}

// A short window (a 1024x600 screen, less the menu bar and title): the
// body gives way first, so the whole bar stays inside the card and the
// card inside the window; given the height back, the body takes it again.
TEST_F(ComposerLayoutTest, FullStyleInAShortWindowKeepsItsBarInView) {
  model_->newMessage();
  ASSERT_TRUE(waitUntil([&] { return item("composerBottomBar") != nullptr; }));
  const struct {
    qreal height;
    qreal bodyAtLeast;
  } cases[] = {{480, 60}, {560, 60}, {800, 220}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    root_->setHeight(c.height);
    settle();
    QQuickItem* bar = item("composerBottomBar");
    QQuickItem* card = item("composerCard");
    ASSERT_TRUE(bar && card);
    const QRectF barInRoot = bar->mapRectToItem(root_.get(), bar->boundingRect());
    EXPECT_LE(barInRoot.bottom(), c.height + 0.5) << "the bar runs out of the window";
    EXPECT_LE(bar->mapRectToItem(card, bar->boundingRect()).bottom(), card->height() + 0.5) << "the bar runs out of its card";
    EXPECT_GE(item("composerBody")->height(), c.bodyAtLeast);
  }
}

TEST_F(ComposerLayoutTest, DockedStyle) {
  ASSERT_TRUE(openReply());
  ASSERT_TRUE(waitUntil([&] { return item("dockedHeader") != nullptr; }));
  EXPECT_FALSE(item("composerColumn"));
  EXPECT_NEAR(item("dockedHeader")->height(), 36, 0.5);
  EXPECT_FALSE(item("subjectRow")) << "a docked reply has no Subject field";
  EXPECT_EQ(item("ccRow") != nullptr, !composer()->cc().isEmpty());
  composer()->showCcAndBcc();
  EXPECT_TRUE(waitUntil([&] { return item("ccRow") && item("bccRow"); }));
  QQuickItem* body = item("composerBody");
  ASSERT_TRUE(body);
  EXPECT_GE(body->height(), 120);
  EXPECT_LE(body->height(), 260);

  QString longBody;
  for (int i = 0; i < 80; ++i) longBody += QStringLiteral("Line %1\n").arg(i);
  composer()->setBody(longBody);
  EXPECT_TRUE(waitUntil([&] { return std::abs(item("composerBody")->height() - 260) < 0.5; }));

  // A reply docks under the conversation it answers alone: closing that
  // conversation puts the reply away (to Drafts) rather than moving it to
  // the full place, where it would stand beside other mail.
  model_->setSelectedThreadID(std::nullopt);
  ASSERT_TRUE(waitUntil([&] { return !model_->composer().has_value(); }));
  EXPECT_FALSE(item("composerColumn"));
  EXPECT_FALSE(item("dockedHeader"));
}

TEST_F(ComposerLayoutTest, EscapeClosesFromAnyField) {
  model_->newMessage();
  ASSERT_TRUE(waitUntil([&] { return item("toField") != nullptr && item("toField")->hasActiveFocus(); }))
      << "an empty To takes the focus";
  for (char c : std::string("bob@example.org")) QTest::keyClick(&window_, c);
  EXPECT_EQ(composer()->to(), "bob@example.org");
  QTest::keyClick(&window_, Qt::Key_Escape);
  EXPECT_TRUE(waitUntil([&] { return !model_->composer().has_value(); }));
}

TEST_F(ComposerLayoutTest, BottomBarSchedulePanelQuoteAndChips) {
  model_->newMessage();
  ASSERT_TRUE(waitUntil([&] { return item("composerBottomBar") != nullptr; }));
  QQuickItem* bar = item("composerBottomBar");
  EXPECT_NEAR(bar->height(), 54, 0.5);
  settle();
  // The formatting controls take their form once the bar has its width.
  ASSERT_TRUE(waitUntil([&] {
    QQuickItem* formatting = itemIn(bar, QStringLiteral("formattingButtons"));
    return formatting && formatting->mapToItem(bar, QPointF()).x() > 0;
  }));
  // The controls in their order, Discard at the trailing end.
  qreal x = -1;
  for (const char* name : {"sendButton", "laterMenu", "writeToggle", "attachButton", "snippetMenu", "followUpMenu",
                           "formattingButtons", "discardButton"}) {
    QQuickItem* control = itemIn(bar, QString::fromLatin1(name));
    ASSERT_TRUE(control) << name;
    const qreal left = control->mapToItem(bar, QPointF()).x();
    EXPECT_GT(left, x) << name;
    x = left;
  }
  QQuickItem* discard = itemIn(bar, QStringLiteral("discardButton"));
  EXPECT_NEAR(discard->mapToItem(bar, QPointF(discard->width(), 0)).x(), bar->width(), 0.5);

  // Ctrl+Return checks the recipients first.
  QTest::keyClick(&window_, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(composer()->recipientError(), "Add at least one recipient.");
  EXPECT_EQ(composer()->focus(), "to");

  // The panel under Later: Cancel closes it, Return schedules.
  auto panel = [&] { return itemIn(window_.contentItem(), QStringLiteral("schedulePanel")); };
  composer()->setTo(QStringLiteral("bob"));
  composer()->chooseSendTime();
  ASSERT_TRUE(waitUntil([&] { return panel() != nullptr; }));
  // 280 wide, or wider so the moment stays whole beside the buttons.
  EXPECT_GE(panel()->parentItem()->width(), 280 - 0.5);
  QQuickItem* summary = itemIn(panel(), QStringLiteral("scheduleSummary"));
  ASSERT_TRUE(summary);
  EXPECT_TRUE(waitUntil([&] { return !summary->property("truncated").toBool(); }))
      << summary->property("text").toString().toStdString() << " is cut";
  QQuickItem* cancel = itemIn(panel(), QStringLiteral("scheduleCancel"));
  ASSERT_TRUE(cancel);
  QTest::mouseClick(&window_, Qt::LeftButton, {}, cancel->mapToScene(QPointF(cancel->width() / 2, cancel->height() / 2)).toPoint());
  EXPECT_TRUE(waitUntil([&] { return !composer()->showsSchedulePicker(); }));
  EXPECT_TRUE(composer()->recipientError().isEmpty()) << "Cancel sends nothing";
  composer()->chooseSendTime();
  ASSERT_TRUE(waitUntil([&] { return panel() != nullptr && panel()->hasActiveFocus(); }));
  // Every control of the panel by Tab, in the order it shows them; the
  // arrows move the chosen day in the calendar and step the time fields.
  std::vector<std::string> stops;
  for (int i = 0; i < 7; ++i) {
    QTest::keyClick(&window_, Qt::Key_Tab);
    QQuickItem* focused = window_.activeFocusItem();
    stops.push_back(focused ? focused->objectName().toStdString() : std::string());
    if (stops.back() == "scheduleMonthGrid") {
      const int day = composer()->scheduleDay();
      QTest::keyClick(&window_, Qt::Key_Right);
      EXPECT_NE(composer()->scheduleDay(), day) << "Right chose the next day";
      QTest::keyClick(&window_, Qt::Key_Left);
      EXPECT_EQ(composer()->scheduleDay(), day);
    }
    if (stops.back() == "scheduleHour") {
      QTest::keyClick(&window_, Qt::Key_Up);
      EXPECT_EQ(composer()->scheduleHour(), 9);
    }
  }
  EXPECT_EQ(stops, (std::vector<std::string>{"previousMonth", "nextMonth", "scheduleMonthGrid", "scheduleHour",
                                         "scheduleMinute", "scheduleCancel", "scheduleButton"}));
  QTest::keyClick(&window_, Qt::Key_Backtab);
  QTest::keyClick(&window_, Qt::Key_Backtab);
  QTest::keyClick(&window_, Qt::Key_Backtab);
  QTest::keyClick(&window_, Qt::Key_Backtab);
  ASSERT_EQ(window_.activeFocusItem()->objectName().toStdString(), "scheduleMonthGrid");
  QTest::keyClick(&window_, Qt::Key_Return);
  EXPECT_FALSE(composer()->showsSchedulePicker());
  EXPECT_EQ(composer()->recipientError(), "Add at least one recipient.");
  EXPECT_TRUE(waitUntil([&] { return panel() == nullptr; }));

  // Chips come and go with the attachments; an error shows in the bar.
  testing::TempDir dir;
  std::ofstream(dir / "a.pdf") << "pdf";
  std::ofstream(dir / "b.txt") << "text";
  composer()->attachPaths({dir / "a.pdf", dir / "b.txt", dir / "gone.txt"});
  ASSERT_TRUE(waitUntil([&] {
    QQuickItem* chips = item("attachmentsSlot");
    return chips && chips->height() >= 42 &&
           chips->mapToScene(QPointF()).y() > item("composerBody")->mapToScene(QPointF()).y();
  })) << "30-point chips with 12 below, under the body";
  EXPECT_TRUE(itemIn(bar, QStringLiteral("attachmentError")));
  QQuickItem* remove = itemIn(item("attachmentsSlot"), QStringLiteral("removeAttachment"));
  ASSERT_TRUE(remove);
  QTest::mouseClick(&window_, Qt::LeftButton, {}, remove->mapToScene(QPointF(8, 8)).toPoint());
  ASSERT_EQ(composer()->attachmentCount(), 1);
  EXPECT_EQ(composer()->draft().attachments[0].filename, "b.txt");
  composer()->removeAttachment(0);
  EXPECT_TRUE(waitUntil([&] { return item("attachmentsSlot") == nullptr; }));
}

// The bar's menus grow to their longest title ("Remind me if nobody
// replies" is wider than the 200-point least).
TEST_F(ComposerLayoutTest, BarMenusShowWholeTitles) {
  model_->newMessage();
  ASSERT_TRUE(waitUntil([&] { return item("followUpMenu") != nullptr; }));
  for (const char* name : {"followUpMenu", "snippetMenu", "laterMenu"}) {
    QQuickItem* control = item(name);
    ASSERT_TRUE(control) << name;
    auto* menu = control->property("menu").value<QObject*>();
    ASSERT_TRUE(menu) << name;
    QTest::mouseClick(&window_, Qt::LeftButton, {},
                      control->mapToScene(QPointF(control->width() / 2, control->height() / 2)).toPoint());
    ASSERT_TRUE(waitUntil([&] { return menu->property("opened").toBool(); })) << name;
    const int count = menu->property("count").toInt();
    ASSERT_GT(count, 0) << name;
    for (int i = 0; i < count; ++i) {
      QQuickItem* entry = nullptr;
      QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, i));
      if (!entry || !entry->isVisible() || entry->property("text").toString().isEmpty()) continue;
      EXPECT_GE(entry->width() + 0.5, entry->implicitWidth()) << name << ": " << entry->property("text").toString().toStdString();
    }
    QMetaObject::invokeMethod(menu, "close");
    ASSERT_TRUE(waitUntil([&] { return !menu->property("visible").toBool(); })) << name;
  }
}

TEST_F(ComposerLayoutTest, QuotedTextFoldsAndScrollsInItsBox) {
  ASSERT_TRUE(openReply());
  ASSERT_FALSE(composer()->quote().isEmpty());
  ASSERT_TRUE(waitUntil([&] { return item("quoteToggle") != nullptr; }));
  EXPECT_FALSE(item("quoteBox"));
  QQuickItem* toggle = item("quoteToggle");
  EXPECT_NEAR(toggle->height(), 22, 0.5);
  QTest::mouseClick(&window_, Qt::LeftButton, {}, toggle->mapToScene(QPointF(10, 10)).toPoint());
  ASSERT_TRUE(waitUntil([&] { return item("quoteBox") != nullptr; }));
  EXPECT_TRUE(composer()->showsQuote());
  QQuickItem* box = item("quoteBox");
  EXPECT_LE(box->height(), 140);
  // The box scrolls over the text as wrapped at its width, not as it was
  // wrapped while the box was still being laid out: no blank run below it.
  QQuickItem* text = item("quoteText");
  ASSERT_TRUE(text);
  settle();
  EXPECT_GT(text->width(), 100);
  EXPECT_NEAR(box->property("contentHeight").toReal(), text->implicitHeight(), 1);
}

// The attachment error is read whole at every width: in the bar beside the
// controls, wrapped to two lines, or on its own line above the bar. A
// wrapped text once kept the height of one line and lost its second half
// ("mem couldn't be re…").
TEST_F(ComposerLayoutTest, TheAttachmentErrorIsNeverCutShort) {
  model_->newMessage();
  ASSERT_TRUE(waitUntil([&] { return item("composerBottomBar") != nullptr; }));
  for (const char* error : {"memo.pdf couldn't be read.",
                            "Attachments are limited to 25 MB in total. Site video.mov wasn't added."}) {
    composer()->setAttachmentError(QString::fromUtf8(error));
    int wrapped = 0;
    for (int width = 1300; width >= 760; width -= 10) {
      window_.resize(width, 800);
      root_->setWidth(width);
      settle();
      QQuickItem* shown = item("attachmentError");
      if (!shown) shown = item("attachmentErrorLine");
      ASSERT_TRUE(shown) << width;
      wrapped += shown->property("lineCount").toInt() > 1;
      EXPECT_FALSE(shown->property("truncated").toBool())
          << error << " cut at " << width << " in " << shown->objectName().toStdString() << " ("
          << shown->width() << "x" << shown->height() << ")";
    }
    EXPECT_GT(wrapped, 0) << error << ": never wrapped, so never tried";
  }
}

// The "AI draft" badge sits in the body's top corner; the text wraps before
// it instead of running under it.
TEST_F(ComposerLayoutTest, TheAIBadgeCoversNoText) {
  model_->newMessage();
  ASSERT_TRUE(waitUntil([&] { return item("messageTextArea") != nullptr; }));
  QString body;
  for (int i = 0; i < 60; ++i) body += QStringLiteral("word%1 ").arg(i);
  composer()->setBody(body);
  composer()->setAIDraft(composer()->body());
  ASSERT_TRUE(composer()->showsAIText());
  ASSERT_TRUE(waitUntil([&] { return item("aiBadge") && item("aiBadge")->opacity() == 1; }));
  settle();
  QQuickItem* badge = item("aiBadge");
  QQuickItem* area = item("messageTextArea");
  const QRectF badgeBox = badge->mapRectToScene(QRectF(0, 0, badge->width(), badge->height()));
  const int length = area->property("length").toInt();
  ASSERT_GT(length, 100);
  for (int position = 0; position < length; ++position) {
    QRectF cursor;
    ASSERT_TRUE(QMetaObject::invokeMethod(area, "positionToRectangle", Q_RETURN_ARG(QRectF, cursor),
                                          Q_ARG(int, position)));
    const QRectF box = area->mapRectToScene(cursor);
    if (box.bottom() < badgeBox.top() || box.top() > badgeBox.bottom()) continue;
    EXPECT_LT(box.left(), badgeBox.left()) << "the character at " << position << " lies under the badge";
  }
}

// The AI writer's bar: which rows and controls show in each state, their
// sizes, and the keys and clicks that reach the writer.
TEST_F(ComposerLayoutTest, AIWriterBarFollowsTheWriter) {
  generation_->unavailable = "Download a model in Settings \u203A AI to use AI on this computer.";
  model_->newMessage();
  ASSERT_TRUE(waitUntil([&] { return item("aiWriterBar") != nullptr; }));
  ASSERT_TRUE(item("aiUnavailableRow"));
  EXPECT_TRUE(item("setUpAIButton"));
  EXPECT_FALSE(item("aiRequestRow")) << "the unavailable row stands alone";
  EXPECT_FALSE(item("starterChips"));

  // An engine can run again: the next drawing shows the chips and the field.
  generation_->unavailable.reset();
  composer()->writer()->refresh();
  settle();
  EXPECT_FALSE(item("aiUnavailableRow"));
  ASSERT_TRUE(item("starterChips"));
  EXPECT_EQ(countIn(root_.get(), QStringLiteral("starterChip")), 4);
  EXPECT_EQ(item("starterChip")->height(), 28);
  QQuickItem* capsule = item("aiRequestCapsule");
  ASSERT_TRUE(capsule);
  EXPECT_EQ(capsule->height(), 40);
  QQuickItem* field = item("aiRequestField");
  ASSERT_TRUE(field);
  EXPECT_EQ(QQmlProperty(field, QStringLiteral("Accessible.name"), qmlContext(field)).read().toString(),
            "Describe your message")
      << "the field is named by its placeholder";
  EXPECT_FALSE(item("aiActionButton"));
  EXPECT_FALSE(item("aiPolishButton"));

  // A new-message chip fills the field and gives it the cursor.
  QTest::mouseClick(&window_, Qt::LeftButton, {},
                    item("starterChip")->mapToScene(QPointF(10, 14)).toPoint());
  ASSERT_TRUE(waitUntil([&] { return field->hasActiveFocus(); }));
  EXPECT_EQ(field->property("text").toString(), "Follow up on ");
  ASSERT_TRUE(waitUntil([&] { return item("aiActionButton") != nullptr; }));
  EXPECT_EQ(item("aiActionButton")->property("text").toString(), "Write");

  // Return submits; while writing, status and Stop replace the field.
  for (char c : std::string("the launch")) QTest::keyClick(&window_, c);
  QTest::keyClick(&window_, Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return generation_->replies.size() == 1; }));
  settle();
  EXPECT_FALSE(item("aiRequestField"));
  EXPECT_FALSE(item("starterChips"));
  ASSERT_TRUE(item("aiStatus"));
  EXPECT_EQ(item("aiStatus")->property("text").toString(), "Writing your email\u2026");
  EXPECT_TRUE(item("aiStopButton"));
  generation_->replies[0].yield("Hi Priya,\n\nFollowing up on the launch.");
  generation_->replies[0].finish();
  ASSERT_TRUE(waitUntil([&] { return !composer()->isWriting(); }));
  settle();

  // Written: Polish and the menu, the footer, undo and redo.
  EXPECT_TRUE(item("aiPolishButton"));
  EXPECT_TRUE(item("aiMoreWaysMenu"));
  ASSERT_TRUE(item("aiFooter"));
  EXPECT_EQ(item("aiFooter")->property("text").toString(),
            "Written on this computer by Tiny. It can make mistakes, so read it before you send.");
  ASSERT_TRUE(item("aiHistoryButtons"));
  EXPECT_TRUE(item("aiUndoButton")->isEnabled());
  EXPECT_FALSE(item("aiRedoButton")->isEnabled());
  QTest::mouseClick(&window_, Qt::LeftButton, {}, item("aiUndoButton")->mapToScene(QPointF(15, 15)).toPoint());
  ASSERT_TRUE(waitUntil([&] { return composer()->body().isEmpty(); }));
  settle();
  EXPECT_FALSE(item("aiFooter"));
  EXPECT_TRUE(item("starterChips"));
  EXPECT_TRUE(item("aiRedoButton")->isEnabled());

  // A failure: the error line.
  composer()->writer()->stepAIHistory(1);
  composer()->writer()->polishWithAI();
  ASSERT_TRUE(waitUntil([&] { return generation_->replies.size() == 2; }));
  generation_->replies[1].fail(std::make_exception_ptr(testing::ModelError()));
  ASSERT_TRUE(waitUntil([&] { return !composer()->isWriting(); }));
  settle();
  EXPECT_TRUE(item("aiErrorLine"));
  EXPECT_FALSE(item("aiFooter"));
}

// Writing starting or ending and a new version resize the writer's bar with
// the standard motion; typing resizes it at once, and so does everything
// when the desktop asks for less motion.
TEST_F(ComposerLayoutTest, AIWriterBarHeightMovesWithWritingAndVersions) {
  struct ReducedMotion {
    ~ReducedMotion() { Motion::instance().setReduced(false); }
  } restore;
  model_->newMessage();
  ASSERT_TRUE(waitUntil([&] { return item("starterChips") != nullptr; }));
  QQuickItem* bar = item("aiBarContainer");
  QQuickItem* rows = item("aiBarRows");
  ASSERT_TRUE(bar && rows);
  auto settled = [&] { return std::abs(bar->height() - (rows->implicitHeight() + 16)) < 0.5; };
  // The heights the bar passes through in the next 150 ms.
  auto heightsAfter = [&](const std::function<void()>& change) {
    std::vector<qreal> heights;
    change();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 150) {
      testing::processEventsFor(std::chrono::milliseconds(5));
      heights.push_back(bar->height());
    }
    return heights;
  };
  auto passesBetween = [](const std::vector<qreal>& heights, qreal from, qreal to) {
    return std::any_of(heights.begin(), heights.end(), [&](qreal h) {
      return h > std::min(from, to) + 1 && h < std::max(from, to) - 1;
    });
  };
  settle();
  ASSERT_TRUE(settled());
  const qreal withChips = bar->height();

  // Typing hides the chips: no motion.
  auto heights = heightsAfter([&] { composer()->setBody(QStringLiteral("Hello")); });
  EXPECT_FALSE(passesBetween(heights, withChips, heights.back()));
  EXPECT_LT(heights.back(), withChips - 20);
  composer()->setBody({});
  ASSERT_TRUE(waitUntil([&] { return settled() && std::abs(bar->height() - withChips) < 0.5; }));

  // Writing starts: the chips go and the bar shrinks with the motion.
  heights = heightsAfter([&] { composer()->writer()->writeWithAI(QStringLiteral("hello")); });
  ASSERT_TRUE(waitUntil([&] { return generation_->replies.size() == 1 && settled(); }));
  const qreal writing = bar->height();
  EXPECT_LT(writing, withChips - 20);
  EXPECT_TRUE(passesBetween(heights, withChips, writing));

  // With less motion, the end of the run (footer, undo and redo) resizes it at once.
  Motion::instance().setReduced(true);
  heights = heightsAfter([&] {
    generation_->replies[0].yield("Hi there,\n\nHello.");
    generation_->replies[0].finish();
  });
  ASSERT_TRUE(waitUntil([&] { return !composer()->isWriting() && settled(); }));
  EXPECT_GT(bar->height(), writing + 10);
  EXPECT_FALSE(passesBetween(heights, writing, bar->height()));
}

}  // namespace
}  // namespace quillmere
