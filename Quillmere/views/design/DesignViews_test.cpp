// The design's QML components, loaded the way the application loads them.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QDir>
#include <QEasingCurve>
#include <QFontMetricsF>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextDocument>
#include <QtQml/QQmlExtensionPlugin>

#include <functional>
#include <memory>

#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"
#include "views/design/DesignImages.h"
#include "views/design/Motion.h"
#include "views/design/Theme.h"
#include "views/design/TintedImageProvider.h"
#include "views/design/Units.h"
#include "views/testing/ViewWindow.h"

Q_IMPORT_QML_PLUGIN(QuillmerePlugin)

namespace quillmere {
namespace {

class DesignViewsTest : public ::testing::Test {
 protected:
  DesignViewsTest() {
    testing::prepareViewEngine(engine_);
    Theme::instance().setDark(false);
  }
  ~DesignViewsTest() override { Theme::instance().setDark(false); }

  std::unique_ptr<QObject> load(const QByteArray& qml) {
    QQmlComponent component(&engine_);
    component.setData("import QtQuick\nimport Quillmere\n" + qml, QUrl(QStringLiteral("qrc:/test/Test.qml")));
    std::unique_ptr<QObject> object(component.create());
    EXPECT_TRUE(object) << component.errorString().toStdString();
    return object;
  }

  // `root`, a window, made active so that it has the keyboard; null when
  // it is no window or does not become active.
  static QQuickWindow* activated(QObject* root) {
    auto* window = qobject_cast<QQuickWindow*>(root);
    if (!window) return nullptr;
    window->requestActivate();
    return QTest::qWaitForWindowActive(window) ? window : nullptr;
  }

  static QObject* child(QObject* root, const char* name) {
    QObject* found = root->findChild<QObject*>(QString::fromLatin1(name));
    EXPECT_TRUE(found) << name;
    return found;
  }

  QQmlEngine engine_;
};

TEST_F(DesignViewsTest, AppearanceSwitchRecoloursInPlace) {
  auto root = load(R"(
    Item {
      Card { objectName: "card"; width: 100; height: 50 }
      SecondaryButtonStyle { objectName: "button"; text: "Cancel" }
      Text { objectName: "text"; color: Theme.primaryText }
    })");
  ASSERT_TRUE(root);
  QObject* text = child(root.get(), "text");
  QObject* button = child(root.get(), "button");
  const QColor light = text->property("color").value<QColor>();
  Theme::instance().setDark(true);
  // The same objects, recoloured.
  EXPECT_EQ(child(root.get(), "text"), text);
  EXPECT_EQ(child(root.get(), "button"), button);
  EXPECT_NE(text->property("color").value<QColor>(), light);
  EXPECT_EQ(text->property("color").value<QColor>().name(QColor::HexArgb),
            Theme::instance().primaryText().name(QColor::HexArgb));
}

TEST_F(DesignViewsTest, EveryButtonIsAsLargeAsWhatItShows) {
  auto root = load(R"(
    Column {
      PrimaryButtonStyle { objectName: "primary"; text: "Send" }
      SecondaryButtonStyle { objectName: "secondary"; text: "Cancel" }
      GhostButtonStyle { objectName: "ghost"; text: "Show all" }
      PlainPointerButtonStyle { objectName: "plain"; contentItem: Text { text: "Summarize" } }
    })");
  ASSERT_TRUE(root);
  for (const char* name : {"primary", "secondary", "ghost", "plain"}) {
    auto* button = qobject_cast<QQuickItem*>(child(root.get(), name));
    ASSERT_TRUE(button);
    auto* content = button->property("contentItem").value<QQuickItem*>();
    ASSERT_TRUE(content) << name;
    EXPECT_GE(button->width(), content->implicitWidth()) << name;
    EXPECT_GE(button->height(), content->implicitHeight()) << name;
    EXPECT_GT(content->implicitWidth(), 0) << name;
  }
}

// A card's natural size is its content's (where the content is placed does
// not count), also when the content is laid out to the card's width and
// nothing else sizes the card: its extent would follow the card's own width.
TEST_F(DesignViewsTest, CardTakesItsContentsNaturalSize) {
  auto root = load(R"(
    import QtQuick.Layouts
    Column {
      Card {
        objectName: "toItsWidth"
        padding: 8
        RowLayout { objectName: "first"; x: 12; width: parent.width - 24; Text { text: "Fits its text" } }
      }
      Card {
        objectName: "placed"
        padding: 8
        Text { objectName: "second"; x: 12; y: 4; text: "Fits its text" }
      }
    })");
  ASSERT_TRUE(root);
  const std::pair<const char*, const char*> cases[] = {{"toItsWidth", "first"}, {"placed", "second"}};
  for (const auto& [name, contentName] : cases) {
    SCOPED_TRACE(name);
    auto* card = qobject_cast<QQuickItem*>(child(root.get(), name));
    auto* content = qobject_cast<QQuickItem*>(child(root.get(), contentName));
    ASSERT_TRUE(card && content);
    EXPECT_GT(content->implicitWidth(), 0);
    EXPECT_DOUBLE_EQ(card->implicitWidth(), content->implicitWidth() + 16);
    EXPECT_DOUBLE_EQ(card->implicitHeight(), content->implicitHeight() + 16);
    EXPECT_DOUBLE_EQ(card->width(), card->implicitWidth());
  }
}

TEST_F(DesignViewsTest, FormFieldShowsTheErrorInsteadOfTheHelp) {
  auto root = load(R"(
    Column {
      FormField { objectName: "both"; label: "Password"; help: "Help"; error: "Wrong"; FieldStyle {} }
      FormField { objectName: "help"; label: "Name"; help: "Help"; FieldStyle {} }
    })");
  ASSERT_TRUE(root);
  QObject* both = child(root.get(), "both");
  EXPECT_TRUE(child(both, "formFieldError")->property("visible").toBool());
  EXPECT_FALSE(child(both, "formFieldHelp")->property("visible").toBool());
  QObject* help = child(root.get(), "help");
  EXPECT_FALSE(child(help, "formFieldError")->property("visible").toBool());
  EXPECT_TRUE(child(help, "formFieldHelp")->property("visible").toBool());
}

// A movement's duration is read already reduced, and a binding to it
// follows the desktop's setting as it changes.
TEST_F(DesignViewsTest, MovementsFollowReducedMotion) {
  auto root = load(R"(
    QtObject {
      property int standard: Motion.standardMove
      property int quick: Motion.quickMove
      property int step: Motion.stepDuration
      property int easing: Motion.stepEasing
      property int thirdArrival: Motion.staggerDelay + 2 * Motion.staggerStep
    })");
  ASSERT_TRUE(root);
  Motion& motion = Motion::instance();
  struct Case {
    bool reduced;
    int standard, quick, step, easing, thirdArrival;
  };
  for (const Case& c : {Case{false, motion.standardDuration(), motion.quickDuration(), motion.springDuration(),
                             QEasingCurve::BezierSpline, 220},
                        Case{true, 0, 0, 200, QEasingCurve::OutCubic, 0},
                        Case{false, 220, 140, 260, QEasingCurve::BezierSpline, 220}}) {
    SCOPED_TRACE(c.reduced ? "reduced" : "full");
    motion.setReduced(c.reduced);
    EXPECT_EQ(root->property("standard").toInt(), c.standard);
    EXPECT_EQ(root->property("quick").toInt(), c.quick);
    EXPECT_EQ(root->property("step").toInt(), c.step);
    EXPECT_EQ(root->property("easing").toInt(), c.easing);
    EXPECT_EQ(root->property("thirdArrival").toInt(), c.thirdArrival);
  }
}

// A confirmation shown while a model asks (its `visible` bound to the
// question, closing it dropping the question) runs the action when the
// action's button is pressed, not the dismissal the closing brings.
TEST_F(DesignViewsTest, AConfirmationRunsTheActionOnceAndCancelsOtherwise) {
  for (const char* button : {"testConfirm", "testCancel"}) {
    SCOPED_TRACE(button);
    auto root = load(R"(
      Window {
        width: 400; height: 300; visible: true
        property QtObject question: QtObject {
          property bool asking: true
          property int confirmed: 0
          property int cancelled: 0
          function confirm() { if (asking) { asking = false; ++confirmed } }
          function cancel() { if (asking) { asking = false; ++cancelled } }
        }
        ConfirmationDialog {
          objectName: "dialog"
          partName: "test"
          heading: "Delete it?"
          detail: "It goes for good."
          confirmTitle: "Delete"
          destructive: true
          visible: question.asking
          onClosed: question.cancel()
          onConfirmed: question.confirm()
        }
      })");
    ASSERT_TRUE(root);
    QObject* question = root->property("question").value<QObject*>();
    ASSERT_TRUE(testing::waitUntil([&] { return root->findChild<QObject*>(QString::fromLatin1(button)) != nullptr; }));
    QMetaObject::invokeMethod(root->findChild<QObject*>(QString::fromLatin1(button)), "clicked");
    ASSERT_TRUE(testing::waitUntil([&] { return !question->property("asking").toBool(); }));
    const bool confirming = std::string(button) == "testConfirm";
    EXPECT_EQ(question->property("confirmed").toInt(), confirming ? 1 : 0);
    EXPECT_EQ(question->property("cancelled").toInt(), confirming ? 0 : 1);
  }
}

TEST_F(DesignViewsTest, MissingImagesFallBack) {
  auto root = load(R"(
    Row {
      EmptyState { objectName: "missing"; illustration: "no-such-picture"; symbol: "tray"; title: "Nothing" }
      EmptyState { objectName: "present"; illustration: "inbox-zero"; symbol: "tray"; title: "Nothing" }
      ProviderLogo { objectName: "imap"; provider: "imap"; size: 30 }
      ProviderLogo { objectName: "gmail"; provider: "gmail" }
      ProviderLogo { objectName: "unknown"; provider: "aol" }
    })");
  ASSERT_TRUE(root);
  QObject* missing = child(root.get(), "missing");
  EXPECT_TRUE(child(missing, "emptyStateSymbol")->property("visible").toBool());
  EXPECT_FALSE(child(missing, "emptyStateIllustration")->property("visible").toBool());
  EXPECT_FALSE(child(missing, "emptyStateDetail")->property("visible").toBool());
  EXPECT_FALSE(child(missing, "emptyStateAction")->property("visible").toBool());
  QObject* present = child(root.get(), "present");
  EXPECT_TRUE(child(present, "emptyStateIllustration")->property("visible").toBool());
  EXPECT_FALSE(child(present, "emptyStateSymbol")->property("visible").toBool());

  QObject* imap = child(root.get(), "imap");
  EXPECT_TRUE(child(imap, "providerLogoFallback")->property("visible").toBool());
  EXPECT_DOUBLE_EQ(child(imap, "providerLogoFallback")->property("size").toDouble(), 21);
  EXPECT_TRUE(child(child(root.get(), "unknown"), "providerLogoFallback")->property("visible").toBool());
  EXPECT_TRUE(child(child(root.get(), "gmail"), "providerLogoImage")->property("visible").toBool());
}

// Every block of the text gets the spacing, after every change, rich text
// (blocks, list items, a block's own line height) and plain text alike.
TEST_F(DesignViewsTest, LineSpacingReachesEveryBlockAfterEachChange) {
  auto root = load(R"(
    Column {
      TextEdit {
        id: rich
        objectName: "rich"
        width: 200
        textFormat: TextEdit.RichText
        text: "<p>one</p>"
        TextLineSpacing { document: rich.textDocument; spacing: 5 }
      }
      TextEdit {
        id: plain
        objectName: "plain"
        width: 200
        textFormat: TextEdit.PlainText
        text: "one"
        TextLineSpacing { document: plain.textDocument; spacing: 3 }
      }
    })");
  ASSERT_TRUE(root);
  auto blocksSpaced = [&](const char* name, qreal spacing) {
    auto* document = child(root.get(), name)->property("textDocument").value<QQuickTextDocument*>()->textDocument();
    int blocks = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next(), ++blocks) {
      const QTextBlockFormat format = block.blockFormat();
      if (format.lineHeightType() != QTextBlockFormat::LineDistanceHeight || format.lineHeight() != spacing) {
        ADD_FAILURE() << name << " block " << blocks << ": " << block.text().toStdString();
        return 0;
      }
    }
    return blocks;
  };
  EXPECT_EQ(blocksSpaced("rich", 5), 1);
  EXPECT_EQ(blocksSpaced("plain", 3), 1);
  const struct {
    const char* text;
    int blocks;
  } rich[] = {
      {"<p>one</p><p>two <b>bold</b> <a href=\"x\">link</a></p>", 2},
      {"<p>one</p><ul><li>a</li><li>b</li></ul><p style=\"line-height: 200%\">own height</p>", 4},
      {"<h3>Title</h3>three<br>lines<br>here", 2},
  };
  for (const auto& c : rich) {
    child(root.get(), "rich")->setProperty("text", QString::fromUtf8(c.text));
    EXPECT_EQ(blocksSpaced("rich", 5), c.blocks) << c.text;
  }
  child(root.get(), "plain")->setProperty("text", QStringLiteral("one\ntwo\n\nfour"));
  EXPECT_EQ(blocksSpaced("plain", 3), 4);
}

// New text is laid out once, with its spacing: each time the document lays
// a part out, that part has the spacing already.
TEST_F(DesignViewsTest, LineSpacingIsThereWhenTheTextIsFirstLaidOut) {
  auto root = load(R"(
    TextEdit {
      id: edit
      width: 200
      textFormat: TextEdit.PlainText
      wrapMode: TextEdit.Wrap
      TextLineSpacing { document: edit.textDocument; spacing: 6 }
    })");
  ASSERT_TRUE(root);
  QTextDocument* document = root->property("textDocument").value<QQuickTextDocument*>()->textDocument();
  int layouts = 0, unspaced = 0;
  QObject::connect(document->documentLayout(), &QAbstractTextDocumentLayout::update, [&] {
    ++layouts;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
      if (block.blockFormat().lineHeight() != 6) ++unspaced;
  });
  for (const char* text : {"one line", "a first paragraph\nand a second one\n\nafter an empty one"}) {
    root->setProperty("text", QString::fromUtf8(text));
    EXPECT_GT(layouts, 0) << text;
    EXPECT_EQ(unspaced, 0) << text << ": laid out before it had its spacing";
    layouts = unspaced = 0;
  }
}

// A menu shows where the keyboard is by its items' highlight, never by a
// ring round the whole of it: opened by a key (as Right opens the menu
// bar's next menu) with every item disabled (Format with no message open),
// the menu itself has the keyboard and no ring shows; a button has its ring.
TEST_F(DesignViewsTest, AMenuWithTheKeyboardIsNeverRingedWhole) {
  auto root = load(R"(
    Window {
      width: 400; height: 300; visible: true
      SecondaryButtonStyle { objectName: "button"; x: 10; y: 10; text: "Format" }
      PopupMenu {
        objectName: "menu"; y: 60
        PopupMenuItem { text: "Font"; enabled: false }
        PopupMenuItem { text: "Text"; enabled: false }
      }
      FocusRing { objectName: "ring"; anchors.fill: parent }
    })");
  ASSERT_TRUE(root);
  QQuickWindow* window = activated(root.get());
  ASSERT_TRUE(window);
  auto* button = qobject_cast<QQuickItem*>(child(root.get(), "button"));
  QObject* menu = child(root.get(), "menu");
  QObject* ring = child(root.get(), "ring");
  ASSERT_TRUE(button && menu && ring);
  button->forceActiveFocus(Qt::TabFocusReason);
  QTest::keyClick(window, Qt::Key_Shift);  // the keyboard is in use
  ASSERT_TRUE(testing::waitUntil([&] { return ring->property("shows").toBool(); })) << "the button has no ring";

  menu->setProperty("focus", true);
  QMetaObject::invokeMethod(menu, "open");
  ASSERT_TRUE(testing::waitUntil([&] { return menu->property("opened").toBool(); }));
  QQuickItem* focused = window->activeFocusItem();
  ASSERT_TRUE(focused && focused != button) << "the menu did not take the keyboard";
  EXPECT_FALSE(ring->property("shows").toBool())
      << "a ring round the menu (" << focused->metaObject()->className() << ")";
}

// A status cut to fit ("Offline · changes will sync" in a narrow sidebar)
// shows its whole text on hover; the accessibility tree reads the whole
// text whether cut or not.
TEST_F(DesignViewsTest, ACutTextShowsItsWholeTextOnHover) {
  auto root = load(R"(
    Window {
      width: 320; height: 120; visible: true
      ElidedText { objectName: "cut"; x: 10; y: 10; width: 60; text: "Offline \u00B7 changes will sync" }
      ElidedText { objectName: "whole"; x: 10; y: 60; width: 300; text: "Syncing" }
    })");
  ASSERT_TRUE(root);
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  // A visible text item other than `except` that reads `text`.
  std::function<QQuickItem*(QQuickItem*, const QString&, QQuickItem*)> shownText =
      [&](QQuickItem* from, const QString& text, QQuickItem* except) -> QQuickItem* {
    if (!from->isVisible()) return nullptr;
    if (from != except && from->property("text").toString() == text) return from;
    for (QQuickItem* child : from->childItems())
      if (QQuickItem* found = shownText(child, text, except)) return found;
    return nullptr;
  };
  struct Case {
    const char* name;
    bool cut;
  } cases[] = {{"cut", true}, {"whole", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* text = qobject_cast<QQuickItem*>(child(root.get(), c.name));
    ASSERT_TRUE(text);
    const QString whole = text->property("text").toString();
    EXPECT_EQ(text->property("truncated").toBool(), c.cut);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(text);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->text(QAccessible::Name), whole);

    QTest::mouseMove(window, text->mapToScene(QPointF(20, text->height() / 2)).toPoint());
    const bool shown = testing::waitUntil([&] { return shownText(window->contentItem(), whole, text) != nullptr; },
                                          std::chrono::milliseconds(c.cut ? 3000 : 1200));
    EXPECT_EQ(shown, c.cut);
    QTest::mouseMove(window, QPoint(310, 110));
    EXPECT_TRUE(testing::waitUntil([&] { return shownText(window->contentItem(), whole, text) == nullptr; }));
  }
}

// Every tooltip wears the design's popup surface (fill, outline, rounded
// corners) in the theme's colours, in both appearances: never the controls
// style's pale-yellow box with its black edge.
TEST_F(DesignViewsTest, TooltipsTakeThePopupLook) {
  auto root = load(R"(
    import QtQuick.Controls as Controls
    Window {
      width: 360; height: 200; visible: true
      IconButton { objectName: "button"; x: 150; y: 120; symbol: "trash"; label: "Delete chat" }
    })");
  ASSERT_TRUE(root);
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  auto* button = qobject_cast<QQuickItem*>(child(root.get(), "button"));
  ASSERT_TRUE(button);
  QTest::mouseMove(window, button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
  // The controls keep the engine's one tooltip as a child of the engine.
  QObject* tip = nullptr;
  ASSERT_TRUE(testing::waitUntil([&] {
    tip = engine_.findChild<QObject*>(QStringLiteral("toolTip"));
    return tip && tip->property("opened").toBool() && tip->property("text").toString() == "Delete chat";
  }, std::chrono::milliseconds(3000))) << "no tooltip of the design";
  auto* surface = tip->property("background").value<QQuickItem*>();
  ASSERT_TRUE(surface);
  // As wide as its short text and its padding, not the surface's default.
  auto* text = tip->property("contentItem").value<QQuickItem*>();
  ASSERT_TRUE(text);
  EXPECT_LE(surface->width(), text->implicitWidth() + 2 * Units::s() + 1) << "a short text in a wide box";
  for (bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    Theme::instance().setDark(dark);
    QCoreApplication::processEvents();
    const QImage shot = window->grabWindow();
    const QRectF box = surface->mapRectToScene(QRectF(0, 0, surface->width(), surface->height()));
    const qreal scale = shot.width() / qreal(window->width());
    // Inside the box, clear of the text: the surface's fill.
    const QColor inside = shot.pixelColor(QPointF(box.left() + 3, box.center().y()).toPoint() * scale);
    EXPECT_EQ(inside.name(), Theme::instance().textBackground().name());
    // The very corner lies outside a rounded surface.
    const QColor corner = shot.pixelColor(box.topLeft().toPoint() * scale);
    EXPECT_NE(corner.name(), Theme::instance().textBackground().name());
    EXPECT_NE(corner.name(), QColor(Qt::black).name()) << "a black square edge";
    auto* label = tip->property("contentItem").value<QQuickItem*>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->property("color").value<QColor>().name(QColor::HexArgb), Theme::instance().primaryText().name(QColor::HexArgb));
  }
}

// The focus ring keeps its gap round its control's own shape: a capsule
// button gets a capsule ring, a rounded one a ring whose corner grows by
// the gap, a plain item a small corner.
TEST_F(DesignViewsTest, TheFocusRingFollowsItsControlsShape) {
  auto root = load(R"(
    Window {
      width: 400; height: 300; visible: true
      PrimaryButtonStyle { objectName: "capsule"; x: 20; y: 20; text: "Connect account"; size: ButtonSize.Large }
      IconButton { objectName: "icon"; x: 20; y: 100; symbol: "trash"; label: "Delete" }
      GhostButtonStyle { objectName: "ghost"; x: 20; y: 160; text: "Show all" }
      FocusRing { objectName: "ring"; anchors.fill: parent }
    })");
  ASSERT_TRUE(root);
  QQuickWindow* window = activated(root.get());
  ASSERT_TRUE(window);
  QObject* ring = child(root.get(), "ring");
  auto* shape = qobject_cast<QQuickItem*>(child(root.get(), "focusRingShape"));
  ASSERT_TRUE(ring && shape);
  const qreal gap = ring->property("spread").toReal();
  struct Case {
    const char* control;
    std::function<qreal(qreal height)> radius;
  } cases[] = {
      {"capsule", [](qreal height) { return height / 2; }},
      {"icon", [gap](qreal) { return Units::radiusChip() + gap; }},
      {"ghost", [gap](qreal) { return Units::radiusControl() + gap; }},
  };
  QTest::keyClick(window, Qt::Key_Shift);  // the keyboard is in use
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    auto* control = qobject_cast<QQuickItem*>(child(root.get(), c.control));
    ASSERT_TRUE(control);
    control->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(testing::waitUntil([&] { return shape->isVisible() && shape->height() > control->height(); }));
    EXPECT_DOUBLE_EQ(shape->property("radius").toReal(), c.radius(shape->height()));
  }
}

// Summary bullets hang: a wrapped bullet line continues under its text, not
// under its bullet; lines without a bullet keep the margin.
TEST_F(DesignViewsTest, BulletsHangWhereAsked) {
  auto root = load(R"(
    TextEdit {
      id: edit
      width: 160
      textFormat: TextEdit.PlainText
      wrapMode: TextEdit.Wrap
      text: "Plain opening words\n\u2022 The deadline moved to the Friday after next\n- Ana asks who books the room"
      TextLineSpacing { document: edit.textDocument; spacing: 3; hangingBullets: true }
    })");
  ASSERT_TRUE(root);
  QTextDocument* document = root->property("textDocument").value<QQuickTextDocument*>()->textDocument();
  const QFontMetricsF metrics(document->defaultFont());
  int blocks = 0;
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next(), ++blocks) {
    SCOPED_TRACE(block.text().toStdString());
    const QTextBlockFormat format = block.blockFormat();
    EXPECT_EQ(format.lineHeight(), 3);
    const qreal hang = blocks == 0 ? 0 : metrics.horizontalAdvance(block.text().left(2));
    EXPECT_DOUBLE_EQ(format.leftMargin(), hang);
    EXPECT_DOUBLE_EQ(format.textIndent(), -hang);
    if (blocks > 0) {
      // Laid out: the second line starts where the first line's text does.
      QTextLayout* layout = block.layout();
      ASSERT_GT(layout->lineCount(), 1);
      const QTextLine first = layout->lineAt(0), second = layout->lineAt(1);
      EXPECT_NEAR(second.x(), first.cursorToX(2), 0.5);
    }
  }
  EXPECT_EQ(blocks, 3);
}

TEST(DesignImagesTest, MissingFilesFallBackAndAreLookedForAgain) {
  testing::TempDir dir;
  QDir().mkpath(QString::fromStdString((dir / "images").string()));
  const QString images = QString::fromStdString((dir / "images").string());
  DesignImages lookup(images, images);

  // No mark PNG: the application's icon.
  EXPECT_TRUE(lookup.markSource(64).startsWith("image://appicon/")) << lookup.markSource(64).toStdString();
  EXPECT_EQ(lookup.logoSource("gmail"), "");
  EXPECT_EQ(lookup.logoSource("imap"), "");
  EXPECT_EQ(lookup.illustrationSource("inbox-zero", Qt::gray, 112), "");
  EXPECT_EQ(lookup.illustrationHeight("inbox-zero", 112), 0);

  // An unreadable logo is no logo either.
  QFile broken(images + "/logo-gmail.svg");
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not svg");
  broken.close();
  EXPECT_EQ(lookup.logoSource("gmail"), "");

  // Files that appear later are found.
  ASSERT_TRUE(QFile::remove(images + "/logo-gmail.svg"));
  ASSERT_TRUE(QFile::copy(":/quillmere/images/logo-gmail.svg", images + "/logo-gmail.svg"));
  ASSERT_TRUE(QFile::copy(":/quillmere/images/inbox-zero.svg", images + "/inbox-zero.svg"));
  EXPECT_NE(lookup.logoSource("gmail"), "");
  EXPECT_NEAR(lookup.illustrationHeight("inbox-zero", 112), 80, 1e-6);

  // The real resources: the covering PNG, else the largest.
  DesignImages resources;
  EXPECT_TRUE(resources.markSource(40).endsWith("quillmere-mark-48.png")) << resources.markSource(40).toStdString();
  EXPECT_TRUE(resources.markSource(40, 2).endsWith("quillmere-mark-96.png"));
  EXPECT_TRUE(resources.markSource(2000).endsWith("quillmere-mark-512.png"));
}

TEST(DesignImagesTest, EverySymbolNameResolvesToADrawnSvg) {
  QFile table(qEnvironmentVariable("QUILLMERE_SOURCE_DIR") + "/Quillmere/views/design/symbols.txt");
  ASSERT_TRUE(table.open(QIODevice::ReadOnly | QIODevice::Text));
  QStringList names;
  while (!table.atEnd()) {
    const QString line = QString::fromUtf8(table.readLine()).trimmed();
    if (!line.isEmpty() && !line.startsWith('#')) names.append(line.section(' ', 0, 0));
  }
  ASSERT_GT(names.size(), 100);
  DesignImages& images = DesignImages::instance();
  EXPECT_EQ(images.symbolNames().size(), names.size());
  for (const QString& name : names) {
    ASSERT_TRUE(images.hasSymbol(name)) << name.toStdString();
    const QImage drawn = TintedImageProvider::render(":/quillmere/symbols/" + name + ".svg", Qt::red, 16);
    int inked = 0;
    for (int y = 0; y < drawn.height(); ++y)
      for (int x = 0; x < drawn.width(); ++x) {
        const QColor pixel = drawn.pixelColor(x, y);
        if (pixel.alpha() > 0) {
          ++inked;
          EXPECT_GT(pixel.red(), pixel.green()) << name.toStdString();  // tinted
        }
      }
    EXPECT_GT(inked, 4) << name.toStdString();
  }
  EXPECT_EQ(images.symbolSource("no.such.symbol", Qt::black, 12), "");
  EXPECT_TRUE(images.symbolSource("tray.fill", QColor(1, 2, 3, 128), 12, 2).endsWith("color=80010203&px=24"));
}

// Symbols shown side by side speak one language: each name of the table is
// one drawing of the family (our own 16-point outlines, or Breeze's 16-pixel
// set), an outline symbol of the toolbars and menus is drawn apart from its
// filled form, and two meanings never share one glyph: a name and its
// ".fill" form may, and so may the few names listed here as one meaning.
TEST(DesignImagesTest, EachSymbolIsOneGlyphOfTheFamilyAndMeaningsDoNotShareOne) {
  const QString source = qEnvironmentVariable("QUILLMERE_SOURCE_DIR");
  QFile table(source + "/Quillmere/views/design/symbols.txt");
  ASSERT_TRUE(table.open(QIODevice::ReadOnly | QIODevice::Text));
  const QRegularExpression line(QStringLiteral(R"(^([a-z][^ ]*) +([^ ]+)$)"));
  const QRegularExpression family(QStringLiteral(R"(^(resources/symbols/[a-z0-9-]+|[a-z]+/16/[a-z0-9_-]+)\.svg$)"));
  // Names that say the same thing in another form.
  const QHash<QString, QString> sameMeaning = {
      {"hourglass.bottomhalf.filled", "hourglass"},                  // Waiting, selected
      {"line.3.horizontal.decrease.circle", "line.3.horizontal.decrease"},  // filters
  };
  const QRegularExpression fill(QStringLiteral(R"(\.fill(?=\.|$))"));
  auto meaning = [&](QString name) {
    name.remove(fill);
    return sameMeaning.value(name, name);
  };
  QHash<QString, QString> seen;  // a drawing's pixels -> the first name drawn so
  QSet<QString> names;
  int symbols = 0;
  while (!table.atEnd()) {
    const QString text = QString::fromUtf8(table.readLine()).trimmed();
    const QRegularExpressionMatch match = line.match(text);
    if (!match.hasMatch()) continue;
    ++symbols;
    const QString name = match.captured(1), file = match.captured(2);
    SCOPED_TRACE(name.toStdString());
    EXPECT_FALSE(names.contains(name)) << "named twice";
    names.insert(name);
    EXPECT_TRUE(family.match(file).hasMatch()) << file.toStdString() << " is not of the family";
    if (file.startsWith(QStringLiteral("resources/"))) {
      QFile drawing(source + '/' + file);
      ASSERT_TRUE(drawing.open(QIODevice::ReadOnly));
      EXPECT_TRUE(drawing.readAll().contains(R"(viewBox="0 0 16 16")")) << "drawn off the 16-point grid";
    }
    const QImage drawn = TintedImageProvider::render(":/quillmere/symbols/" + name + ".svg", Qt::black, 32);
    const QString pixels = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(drawn.constBits()), drawn.sizeInBytes()).toBase64());
    const auto other = seen.constFind(pixels);
    if (other == seen.constEnd())
      seen.insert(pixels, name);
    else
      EXPECT_EQ(meaning(*other), meaning(name)) << other->toStdString() << " and " << name.toStdString()
                                                << " share a glyph";
  }
  EXPECT_GT(symbols, 100);

  // Outline and filled forms that the views show side by side stay apart.
  const std::pair<const char*, const char*> distinct[] = {
      {"tag", "tag.fill"}, {"pin", "pin.fill"}, {"pin.slash", "pin.slash.fill"}, {"bell.fill", "bell.badge.fill"},
  };
  auto render = [](const char* name) {
    return TintedImageProvider::render(QStringLiteral(":/quillmere/symbols/") + name + ".svg", Qt::black, 32);
  };
  for (const auto& [one, other] : distinct)
    EXPECT_NE(render(one), render(other)) << one << " and " << other << " share a glyph";
}

}  // namespace
}  // namespace quillmere
