// The message editor and its formatting controls in a window: typing,
// the body set on its controller, paste, shortcuts and the bar's forms.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTextDocument>
#include <QtQml/QQmlExtensionPlugin>

#include <atomic>
#include <memory>

#include "editor/EditorController.h"
#include "editor/TextFormattingCommands.h"
#include "tests/support/qt/QtWait.h"
#include "views/testing/ViewWindow.h"

namespace quillmere {
namespace {

using editor::EditorController;
using editor::TextFormattingCommands;

// The editor, a compact formatting bar over its controller, and the Format
// menu's three shortcuts as the menu bar holds them.
constexpr const char* kScene = R"(
import QtQuick
import Quillmere

Item {
    width: 600
    height: 400
    property alias editor: editor
    property alias bar: bar

    MessageEditor { id: editor; objectName: "editor"; width: 600; height: 300 }
    FormattingBar { id: bar; objectName: "bar"; y: 320; width: 60; height: 28; editor: editor.controller }
    Shortcut { sequence: "Ctrl+B"; enabled: TextFormattingCommands.enabled; onActivated: TextFormattingCommands.bold() }
    Shortcut { sequence: "Ctrl+I"; enabled: TextFormattingCommands.enabled; onActivated: TextFormattingCommands.italic() }
    Shortcut { sequence: "Ctrl+U"; enabled: TextFormattingCommands.enabled; onActivated: TextFormattingCommands.underline() }
    Shortcut { objectName: "palette"; sequence: "Ctrl+K"; property int runs: 0; onActivated: runs += 1 }
}
)";

// Messages Qt logs while a test runs: an ambiguous shortcut shows here.
QStringList* logged = nullptr;
// Qt takes a plain function as its handler, so the running test's list is reached through the
// global pointer. Messages are not passed on to the previous handler, and with no list set they
// are dropped.
void collect(QtMsgType, const QMessageLogContext&, const QString& message) {
  if (logged) logged->append(message);
}

// Loads the scene into a shown window and gives the text area the focus, so each test starts with
// keys reaching the editor and the format commands enabled. The engine and the window are declared
// before the root item and so outlive it.
class MessageEditorTest : public ::testing::Test {
 protected:
  MessageEditorTest() {
    testing::prepareViewEngine(engine_);
    QQmlComponent component(&engine_);
    component.setData(kScene, QUrl(QStringLiteral("qrc:/test/EditorScene.qml")));
    root_.reset(qobject_cast<QQuickItem*>(component.create()));
    EXPECT_TRUE(root_) << component.errorString().toStdString();
    // A constructor cannot use ASSERT, so a scene that fails to load leaves the item pointers and
    // the controller null. The destructor then installs a null handler, which for Qt means its
    // default one.
    if (!root_) return;
    view_.resize(600, 400);
    root_->setParentItem(view_.contentItem());
    view_.show();
    view_.requestActivate();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&view_));
    editorItem_ = root_->property("editor").value<QQuickItem*>();
    area_ = editorItem_->property("textArea").value<QQuickItem*>();
    controller_ = editorItem_->property("controller").value<EditorController*>();
    // The format commands follow the focus, so without this the shortcuts would stay disabled.
    area_->forceActiveFocus();
    // The list is set before the handler goes in, so that no message from then on is lost.
    logged = &messages_;
    previousHandler_ = qInstallMessageHandler(collect);
  }
  // The handler is put back before the list is let go, and the root item is destroyed while its
  // window and engine still exist.
  ~MessageEditorTest() override {
    qInstallMessageHandler(previousHandler_);
    logged = nullptr;
    root_.reset();
  }

  QTextDocument* document() { return area_->property("textDocument").value<QQuickTextDocument*>()->textDocument(); }
  QString text() { return controller_->body(); }
  // Sends one click per char to the window, which passes it to the focused item. Only single-byte
  // characters work here; Return and shortcuts need keyClick with a key code.
  void typeKeys(const char* keys) {
    for (const char* key = keys; *key; ++key) QTest::keyClick(&view_, *key);
  }
  void selectAll() { QMetaObject::invokeMethod(area_, "selectAll"); }

  QQmlEngine engine_;
  QQuickWindow view_;
  std::unique_ptr<QQuickItem> root_;
  QQuickItem* editorItem_ = nullptr;
  QQuickItem* area_ = nullptr;
  EditorController* controller_ = nullptr;
  QStringList messages_;
  QtMessageHandler previousHandler_ = nullptr;
};

// Six keys have to give exactly six bodyChanged signals, each with the body already up to date.
// The < and & stay plain characters, and html() is null as long as nothing is formatted.
TEST_F(MessageEditorTest, TypingWritesTheBodyOnEveryKey) {
  ASSERT_TRUE(controller_);
  QStringList seen;
  QObject::connect(controller_, &EditorController::bodyChanged, [&] { seen << text(); });
  typeKeys("a<b");
  QTest::keyClick(&view_, Qt::Key_Return);
  typeKeys("&c");
  EXPECT_EQ(seen, QStringList({"a", "a<", "a<b", "a<b\n", "a<b\n&", "a<b\n&c"}));
  EXPECT_TRUE(controller_->html().isNull());
}

TEST_F(MessageEditorTest, ABodySetFromOutsideShowsUnchanged) {
  // Each part would change if the text were read as markup: the tags would vanish, and the blank
  // line and the leading spaces would collapse.
  const QString body = QStringLiteral("1 < 2 && 3 > 2\n<b>not bold</b>\n\n  spaced");
  controller_->setBody(body);
  EXPECT_EQ(document()->toPlainText(), body);
  EXPECT_EQ(controller_->body(), body);
  EXPECT_EQ(text(), body);
  EXPECT_TRUE(controller_->html().isNull());
}

TEST_F(MessageEditorTest, FormatShortcutsActOnceAndCtrlKDeletesNothing) {
  controller_->setBody(QStringLiteral("one two"));
  EXPECT_TRUE(TextFormattingCommands::instance().enabled());
  selectAll();
  QTest::keyClick(&view_, Qt::Key_B, Qt::ControlModifier);
  EXPECT_TRUE(controller_->html().contains(QStringLiteral("<b>one two</b>"))) << controller_->html().toStdString();
  QTest::keyClick(&view_, Qt::Key_U, Qt::ControlModifier);
  EXPECT_TRUE(controller_->html().contains(QStringLiteral("<u><b>one two</b></u>"))) << controller_->html().toStdString();
  QTest::keyClick(&view_, Qt::Key_I, Qt::ControlModifier);
  EXPECT_TRUE(controller_->html().contains(QStringLiteral("<u><i><b>one two</b></i></u>")));

  // Ctrl+U and Ctrl+K delete nothing (the X11 key scheme's line deletions);
  // Ctrl+K goes to the application.
  QMetaObject::invokeMethod(area_, "deselect");
  // Position 3 is just after "one", so there is text on both sides and a deletion towards either
  // end of the line would show.
  area_->setProperty("cursorPosition", 3);
  QTest::keyClick(&view_, Qt::Key_K, Qt::ControlModifier);
  QTest::keyClick(&view_, Qt::Key_U, Qt::ControlModifier);
  EXPECT_EQ(text(), QStringLiteral("one two"));
  // Exactly one run: the editor did not swallow Ctrl+K, and it did not fire twice.
  EXPECT_EQ(root_->findChild<QObject*>(QStringLiteral("palette"))->property("runs").toInt(), 1);
  // Leaves out the first letter to match both "Ambiguous" and "ambiguous".
  for (const QString& message : messages_) EXPECT_FALSE(message.contains(QStringLiteral("mbiguous"))) << message.toStdString();
}

TEST_F(MessageEditorTest, BoldWithNothingSelectedAppliesToTheNextKeys) {
  controller_->setBody(QStringLiteral("Hi "));
  area_->setProperty("cursorPosition", 3);
  // With no selection there is no text to change yet, so the format has to wait for the next typed
  // characters.
  QTest::keyClick(&view_, Qt::Key_B, Qt::ControlModifier);
  typeKeys("you");
  // Lets queued work run first, so that a late update which dropped the format would be caught.
  testing::processEventsFor(std::chrono::milliseconds(50));
  EXPECT_EQ(text(), QStringLiteral("Hi you"));
  EXPECT_TRUE(controller_->html().contains(QStringLiteral("Hi <b>you</b>"))) << controller_->html().toStdString();
  // Undo takes the keystrokes back with their format.
  for (int i = 0; i < 3 && text() != u"Hi "; ++i) QMetaObject::invokeMethod(area_, "undo");
  // Three keys need at most three undos, however they are grouped. The loop stops as soon as "Hi "
  // is back, since a further undo could reach past the typing. With the bold letters gone, html()
  // is null again.
  EXPECT_EQ(text(), QStringLiteral("Hi "));
  EXPECT_TRUE(controller_->html().isNull());
}

TEST_F(MessageEditorTest, FocusElsewhereTakesTheCommandsAway) {
  EXPECT_TRUE(TextFormattingCommands::instance().enabled());
  EXPECT_EQ(TextFormattingCommands::instance().editor(), controller_);
  // The link dialog borrows the focus; the editor keeps the commands.
  QObject* dialog = editorItem_->property("linkDialog").value<QObject*>();
  QMetaObject::invokeMethod(dialog, "open");
  EXPECT_TRUE(testing::waitUntil([&] { return dialog->property("opened").toBool(); }));
  // The text area really has lost the focus here, so the commands are kept because of the dialog
  // and not because the focus stayed.
  EXPECT_FALSE(area_->hasActiveFocus());
  EXPECT_EQ(TextFormattingCommands::instance().editor(), controller_);
  QMetaObject::invokeMethod(dialog, "close");

  // The root item is neither the editor nor its dialog, so this loss of focus does disable the
  // commands.
  root_->forceActiveFocus();
  EXPECT_FALSE(TextFormattingCommands::instance().enabled());
  area_->forceActiveFocus();
  EXPECT_TRUE(TextFormattingCommands::instance().enabled());
}

// A loopback server that counts the connections made to it.
class CountingServer : public QTcpServer {
 public:
  CountingServer() {
    connect(this, &QTcpServer::newConnection, this, [this] {
      // One signal can stand for several waiting connections, so the queue is emptied each time.
      // Nothing is answered, as only the count matters; the sockets are children of the server and
      // go with it.
      while (QTcpSocket* socket = nextPendingConnection()) {
        ++connections;
        socket->disconnectFromHost();
      }
    });
    // With no port given the system picks a free one, so image() has a usable address only after
    // this call.
    listen(QHostAddress::LocalHost);
  }
  QString image() const { return QStringLiteral("http://127.0.0.1:%1/pixel.png").arg(serverPort()); }
  int connections = 0;
};

TEST_F(MessageEditorTest, PastedHTMLFetchesNothing) {
  CountingServer server;
  // The address stands in two places, an image and a CSS background; a single arg() fills both,
  // because it replaces every %1.
  const QString html = QStringLiteral("<p>look <img src=\"%1\" width=20 height=20> <b>here</b></p>"
                                      "<div style=\"background:url(%1)\">bg</div>").arg(server.image());
  auto* data = new QMimeData;
  data->setHtml(html);
  // The clipboard takes ownership of data, so it is not deleted here.
  QGuiApplication::clipboard()->setMimeData(data);
  QTest::keyClick(&view_, Qt::Key_V, Qt::ControlModifier);
  // The image goes, the spaces on its two sides become one, and the div starts a new line.
  EXPECT_EQ(text(), QStringLiteral("look here\nbg"));

  // The view's own import (as a drop or the selection clipboard use) is
  // cleaned after it: the image leaves, its load never reaches the server.
  QMetaObject::invokeMethod(area_, "insert", Q_ARG(int, 0), Q_ARG(QString, html));
  // The server counts connections only while events run, so without this wait the count would be
  // zero even if a load had started.
  testing::processEventsFor(std::chrono::milliseconds(500));
  // A text document holds an image as this character, and toRawText() keeps it, so its absence
  // shows that the image is gone.
  EXPECT_FALSE(document()->toRawText().contains(QChar::ObjectReplacementCharacter));
  EXPECT_EQ(text(), document()->toPlainText());
  EXPECT_EQ(server.connections, 0);
}

TEST_F(MessageEditorTest, TheBarTakesTheFormThatFits) {
  QQuickItem* bar = root_->property("bar").value<QQuickItem*>();
  struct Case {
    qreal width;
    int form;
  };
  // Form 0 shows the buttons, 1 the menu and 2 neither. The change from 1 to 2 is pinned to the
  // pixel, 28 against 27; the one from 0 to 1 only lies somewhere between 150 and 100.
  for (const Case c : {Case{400, 0}, Case{150, 0}, Case{100, 1}, Case{28, 1}, Case{27, 2}, Case{0, 2}}) {
    bar->setWidth(c.width);
    EXPECT_EQ(bar->property("form").toInt(), c.form) << c.width;
    EXPECT_EQ(bar->findChild<QQuickItem*>(QStringLiteral("formattingButtons"))->isVisible(), c.form == 0);
    EXPECT_EQ(bar->findChild<QQuickItem*>(QStringLiteral("formattingMenu"))->isVisible(), c.form == 1);
  }
}

TEST_F(MessageEditorTest, BarButtonsKeepTheEditorsFocusAndSelection) {
  controller_->setBody(QStringLiteral("word"));
  QQuickItem* bar = root_->property("bar").value<QQuickItem*>();
  // The buttons are visible only in form 0, which the scene's own width of 60 does not give.
  bar->setWidth(400);
  selectAll();
  auto* bold = bar->findChild<QQuickItem*>(QStringLiteral("boldButton"));
  ASSERT_TRUE(bold);
  // mouseClick wants window coordinates, and the scene's are the same.
  const QPointF centre = bold->mapToScene(QPointF(bold->width() / 2, bold->height() / 2));
  QTest::mouseClick(&view_, Qt::LeftButton, {}, centre.toPoint());
  EXPECT_TRUE(area_->hasActiveFocus());
  EXPECT_TRUE(controller_->html().contains(QStringLiteral("<b>word</b>")));
}

// By the keyboard alone: words selected with Shift and the arrows, Tab to
// Bold and its key. The editor keeps its selection while the keyboard is
// on the bar, and Bold makes those words bold and no others.
TEST_F(MessageEditorTest, TabToBoldKeepsTheSelectionAndBoldsIt) {
  controller_->setBody(QStringLiteral("Doors open at seven"));
  QQuickItem* bar = root_->property("bar").value<QQuickItem*>();
  bar->setWidth(400);
  QTest::keyClick(&view_, Qt::Key_End);
  // End puts the cursor at 19, after the last letter; five steps back with Shift leave it at 14
  // with "seven" selected.
  for (int letter = 0; letter < 5; ++letter) QTest::keyClick(&view_, Qt::Key_Left, Qt::ShiftModifier);
  ASSERT_EQ(area_->property("selectedText").toString(), QStringLiteral("seven"));
  auto* bold = bar->findChild<QQuickItem*>(QStringLiteral("boldButton"));
  ASSERT_TRUE(bold);
  // The number of stops before Bold is left open; the limit of ten keeps a broken tab order from
  // looping forever.
  for (int stop = 0; stop < 10 && !bold->hasActiveFocus(); ++stop) QTest::keyClick(&view_, Qt::Key_Tab);
  ASSERT_TRUE(bold->hasActiveFocus()) << "Tab never reached Bold";
  EXPECT_EQ(area_->property("selectedText").toString(), QStringLiteral("seven")) << "the selection went";
  QTest::keyClick(&view_, Qt::Key_Space);
  EXPECT_TRUE(controller_->html().contains(QStringLiteral("<b>seven</b>"))) << controller_->html().toStdString();
  // Catches bold given to a second range as well: "<b>Doors</b> open at <b>seven</b>" would pass
  // the check above.
  EXPECT_FALSE(controller_->html().contains(QStringLiteral("<b>Doors"))) << controller_->html().toStdString();
}

}  // namespace
}  // namespace quillmere
