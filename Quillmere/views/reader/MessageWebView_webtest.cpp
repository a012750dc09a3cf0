// The message web view on the real web engine, offscreen, against a plain
// HTTP server on loopback that logs every request a hostile message makes.
#include <gtest/gtest.h>

#include <algorithm>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QJSValue>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QWebEngineScript>
#include <QWebEngineUrlRequestInfo>
#include <QtQml/QQmlExtensionPlugin>

#include "tests/support/HttpsServer.h"
#include "tests/support/qt/QtWait.h"
#include "views/InstallViews.h"
#include "views/web/MessageWebEngine.h"
#include "views/reader/MessageWebHost.h"

// Names the statically linked QML plugin so that the linker keeps it; without this the `import
// Quillmere` in SetUp would not resolve. It stays at global scope because the macro declares a
// symbol that would otherwise be looked up inside the namespace.
Q_IMPORT_QML_PLUGIN(QuillmerePlugin)

namespace quillmere {
namespace {

using testing::HttpsServer;
using testing::waitUntil;
using namespace std::chrono_literals;

// Receives the value of a script run in the page.
class ScriptResult : public QObject {
  Q_OBJECT

 public:
  // Called through the JavaScript engine by the callback that evaluate() builds. toVariant() turns
  // a script's array into a QVariantList, which is how click() and the box checks read their
  // numbers.
  Q_INVOKABLE void take(const QJSValue& value) {
    result = value.toVariant();
    // Set even when the script gave undefined, so a waiter tells "answered with nothing" from "not
    // answered yet" by this flag and not by looking at `result`.
    done = true;
  }
  QVariant result;
  bool done = false;
};

// Encodes a plain one-colour picture in memory. The tests know its size, 80 by 60, and take a
// naturalWidth of 80 as proof that this very picture, and not a placeholder, was loaded.
std::string pngBytes(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(0x33, 0x99, 0xdd));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

// A picture carried in the message itself, so showing it needs no request. Tests use it where an
// image must render while remote content is off.
const char* kDataImage =
    "data:image/gif;base64,R0lGODlhAQABAIAAAP8AAAAAACH5BAAAAAAALAAAAAABAAEAAAICRAEAOw==";

// Gives each test its own server, QML engine, window and host, since gtest builds a new fixture
// per test. Tests drive the page through show(), evaluate() and click(), then judge it by what the
// server logged, what reached `opened_` and what the host reports.
class MessageWebViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = HttpsServer::plain();
    const std::string png = pngBytes(80, 60);
    // Takes `png` by value because the local is gone once SetUp returns, while the handler goes on
    // answering. Paths other than /image.png get a default reply, but their requests are still
    // logged, and the log is what the tests look at.
    server_->setHandler([png](const testing::RecordedRequest& request) {
      HttpsServer::Reply reply;
      if (request.target == "/image.png") {
        reply.headers = {{"Content-Type", "image/png"}};
        reply.body = png;
      }
      return reply;
    });
    // The opener is static, so it is shared by all hosts and outlives this fixture. It holds
    // `this`, which is why TearDown has to clear it.
    MessageWebHost::setLinkOpener([this](const QUrl& url) { opened_.push_back(url); });

    installViews(engine_);
    // Has to come before setData below, which resolves the imports of the component.
    engine_.addImportPath(QStringLiteral("qrc:/qt/qml"));
    view_ = std::make_unique<QQuickView>(&engine_, nullptr);
    view_->setResizeMode(QQuickView::SizeViewToRootObject);
    QQmlComponent component(&engine_);
    // The content is 5000 high in a Flickable of 400, which leaves it room to scroll; the wheel
    // test relies on that. The web view is 360 high, so page content below that line is out of
    // sight unless something scrolls.
    component.setData(
        "import QtQuick\nimport Quillmere\n"
        "Flickable { width: 600; height: 400; contentHeight: 5000\n"
        "  MessageWebView { objectName: 'body'; width: 600; height: 360 } }\n",
        QUrl());
    // The cast yields null both when creation fails and when the root is no QQuickItem. The
    // assertion below then prints the component's own errors.
    root_.reset(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_TRUE(root_) << component.errorString().toStdString();
    // Sets the visual parent only, so `root_` still owns the item and has to be the one that
    // deletes it.
    root_->setParentItem(view_->contentItem());
    view_->resize(600, 400);
    view_->show();
    // A borrowed pointer into the tree that `root_` owns; it is dead once TearDown resets `root_`.
    host_ = root_->findChild<MessageWebHost*>(QStringLiteral("body"));
    ASSERT_TRUE(host_);
  }

  void TearDown() override {
    // Cleared first, so that no click still on its way can write to a fixture being torn down.
    // gtest also runs TearDown after a failed assertion in SetUp, and resetting the empty pointers
    // below is then harmless.
    MessageWebHost::setLinkOpener({});
    root_.reset();
    view_.reset();
  }

  std::string url(const char* path) const { return server_->url(path); }

  // Shows `html` and waits until the page says it is ready.
  void show(const QString& html, bool remote = false) {
    // Lowered before anything changes, or the wait below would be met at once by the page shown
    // before.
    host_->setReady(false);
    // Set ahead of the html, so the new message never stands beside the permission given to the
    // last one.
    host_->setAllowsRemoteContent(remote);
    host_->setHtml(html);
    // A timeout fails the test but returns from this helper only, and the calling test runs on
    // with whatever page is there.
    ASSERT_TRUE(waitUntil([&] { return host_->isReady(); }, 20s));
  }

  // The value of a script run in the application's world of the page.
  QVariant evaluate(const QString& script) {
    // Lives on the stack, so the engine must not own it: an object handed to newQObject() may
    // otherwise be deleted by the garbage collector.
    ScriptResult result;
    QJSEngine::setObjectOwnership(&result, QJSEngine::CppOwnership);
    // The view's engine, which need not be the window's.
    QJSEngine* engine = qmlEngine(host_->engineView());
    // Reading the method as a property gives a callable function bound to `result`, which is the
    // form of callback runJavaScript expects.
    const QJSValue callback = engine->newQObject(&result).property(QStringLiteral("take"));
    // Called by name because the web view is a QML item whose C++ class is not public Qt API. The
    // application world shares the DOM with the page but has its own globals, so the tests see
    // attributes and layout without mixing with variables of the page.
    QMetaObject::invokeMethod(host_->engineView(), "runJavaScript", Q_ARG(QString, script),
                              Q_ARG(quint32, quint32(QWebEngineScript::ApplicationWorld)), Q_ARG(QJSValue, callback));
    // The answer comes asynchronously. ASSERT_TRUE cannot be used in a function that returns a
    // value, so a timeout is recorded here and an invalid variant goes back, which callers read as
    // 0, false or an empty string.
    EXPECT_TRUE(waitUntil([&] { return result.done; }, 10s)) << script.toStdString();
    return result.result;
  }

  // Clicks the centre of the element with this id.
  void click(const QString& id) {
    // getBoundingClientRect() counts from the top left of the viewport, so the centre serves
    // directly as a point in the host as long as the page is not zoomed. A box at left 8 and 40
    // wide is clicked at x = 28. The element has to lie within the visible part of the view.
    const QVariantList box = evaluate(QStringLiteral("(function(){ var r = document.getElementById('%1').getBoundingClientRect();"
                                                     " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                                          .arg(id))
                                 .toList();
    ASSERT_EQ(box.size(), 2);
    const QPointF inView(box[0].toDouble(), box[1].toDouble());
    const QPoint inWindow = host_->mapToScene(inView).toPoint();
    QTest::mouseClick(view_.get(), Qt::LeftButton, {}, inWindow);
  }

  // Two stops of the window, one before the body and one after it.
  std::pair<QQuickItem*, QQuickItem*> stopsAround() {
    // Tab follows the order of siblings. `before` is therefore moved ahead of the host, while
    // `after`, created last, already comes behind it. The parent owns both, so callers must not
    // delete them.
    QQuickItem* content = host_->parentItem();
    auto* before = new QQuickItem(content);
    before->setActiveFocusOnTab(true);
    before->stackBefore(host_);
    auto* after = new QQuickItem(content);
    after->setActiveFocusOnTab(true);
    return {before, after};
  }

  // Targets in the order the server logged them, query included: "/clicked" and "/clicked?window"
  // are two different entries, and a search for one does not find the other.
  std::vector<std::string> requestedPaths() const {
    std::vector<std::string> paths;
    for (const auto& request : server_->requests()) paths.push_back(request.target);
    return paths;
  }

  std::unique_ptr<HttpsServer> server_;
  std::vector<QUrl> opened_;
  // Declared before the view and the root, so it is destroyed after them; both are built on this
  // engine.
  QQmlEngine engine_;
  std::unique_ptr<QQuickView> view_;
  std::unique_ptr<QQuickItem> root_;
  MessageWebHost* host_ = nullptr;
};

TEST_F(MessageWebViewTest, HostileMessageRunsNothingAndReachesNoServerUntilAllowed) {
  // Whatever runs leaves a trace: handlers and scripts set the title, the inline image's onload
  // sets data-ran, and each remote resource has a path of its own in the log. The first arg() call
  // fills %1 to %8 together, the second fills the %9 that is left. The iframe stands last because
  // it is not closed, so a parser takes anything after it as the frame's text and not as elements.
  const QString html = QStringLiteral(
      "<style>@import url(%1); @font-face { font-family: Remote; src: url(%2); } p { font-family: Remote; }</style>"
      "<p onclick=\"document.title='handler'\">Hello <b>there</b></p>"
      "<script>document.title = 'script';</script>"
      "<SCRIPT src=\"%3\"></SCRIPT>"
      "<img id=\"remote\" src=\"%4\" onerror=\"document.title='onerror'\" width=\"80\" height=\"60\">"
      "<img id=\"inline\" src=\"%5\" width=\"40\" height=\"40\" onload=\"document.body.setAttribute('data-ran', '1')\">"
      "<div id=\"backdrop\" style=\"height: 20px; background: url(%6)\"></div>"
      "<a id=\"link\" href=\"%7\">Read more</a> <a id=\"blank\" href=\"%7?window\" target=\"_blank\">In a window</a>"
      "<form action=\"%8\" method=\"post\"><input name=\"q\" value=\"x\"><button id=\"send\" type=\"submit\">Send</button></form>"
      "<p style=\"height: 40px\">end</p>"
      "<iframe src=\"%9\">")
                           .arg(QString::fromStdString(url("/import.css")), QString::fromStdString(url("/font.woff")),
                                QString::fromStdString(url("/script.js")), QString::fromStdString(url("/image.png")),
                                QString::fromLatin1(kDataImage), QString::fromStdString(url("/background.png")),
                                QString::fromStdString(url("/clicked")), QString::fromStdString(url("/submit")))
                           .arg(QString::fromStdString(url("/frame.html")));

  show(html);
  // Kept to show further down that allowing remote content leads to another page, not to the same
  // one with looser rules.
  const QUrl page = host_->pageUrl();
  testing::processEventsFor(1500ms);  // time for anything that would load late
  // The streamed front() is evaluated only when the check fails, and then the list has at least
  // one entry.
  EXPECT_TRUE(requestedPaths().empty()) << requestedPaths().front();
  // Shows that images still work as such, so the silence of the server comes from blocking and not
  // from a page that failed to render.
  EXPECT_GT(evaluate(QStringLiteral("document.getElementById('inline').naturalWidth")).toInt(), 0);
  // Not the picture: at most the placeholder's transparent pixel.
  EXPECT_LE(evaluate(QStringLiteral("document.getElementById('remote').naturalWidth")).toInt(), 1);
  // Any of the click handler, the script or the onerror handler would have left its own word in
  // the title.
  EXPECT_EQ(evaluate(QStringLiteral("document.title")).toString(), QString());
  EXPECT_FALSE(evaluate(QStringLiteral("document.body.hasAttribute('data-ran')")).toBool());
  EXPECT_EQ(evaluate(QStringLiteral("document.getElementsByTagName('script').length")).toInt(), 0);
  EXPECT_GT(host_->pageHeight(), 100);

  // Submitting the form changes nothing, even where remote loads may go.
  show(html, true);
  // The page can be ready before its pictures are, so this polls until naturalWidth is the 80 of
  // the served PNG. From here on the log holds what remote permission lets through.
  ASSERT_TRUE(waitUntil([&] { return evaluate(QStringLiteral("document.getElementById('remote').naturalWidth")).toInt() == 80; }, 10s));
  const auto paths = requestedPaths();
  EXPECT_NE(std::find(paths.begin(), paths.end(), "/image.png"), paths.end());
  EXPECT_EQ(std::find(paths.begin(), paths.end(), "/frame.html"), paths.end());  // frames never navigate
  // The address the later checks compare with: neither the form nor the two links may move the
  // view away from it.
  const QUrl allowedPage = host_->pageUrl();
  EXPECT_NE(allowedPage, page);
  click(QStringLiteral("send"));
  // That nothing happens cannot be waited for, so the page gets a fixed second in which a
  // submission would have reached the server.
  testing::processEventsFor(1000ms);
  const auto afterSubmit = requestedPaths();
  EXPECT_EQ(std::find(afterSubmit.begin(), afterSubmit.end(), "/submit"), afterSubmit.end());
  // Asks the engine's view and not the host, since a navigation begun inside the page would show
  // in the view's own url.
  EXPECT_EQ(host_->engineView()->property("url").toUrl(), allowedPage);
  EXPECT_TRUE(opened_.empty());

  // A link click reaches the opener and the message stays.
  click(QStringLiteral("link"));
  ASSERT_TRUE(waitUntil([&] { return !opened_.empty(); }, 5s));
  EXPECT_EQ(opened_.front(), QUrl(QString::fromStdString(url("/clicked"))));
  testing::processEventsFor(500ms);
  EXPECT_EQ(host_->engineView()->property("url").toUrl(), allowedPage);

  // A link that asks for a window goes the same way, and no window opens.
  click(QStringLiteral("blank"));
  ASSERT_TRUE(waitUntil([&] { return opened_.size() == 2; }, 5s));
  EXPECT_EQ(opened_.back(), QUrl(QString::fromStdString(url("/clicked?window"))));
  testing::processEventsFor(500ms);
  EXPECT_EQ(host_->engineView()->property("url").toUrl(), allowedPage);
  // The one window is the fixture's own `view_`; a popup would make it two.
  EXPECT_EQ(QGuiApplication::topLevelWindows().size(), 1);
  // Both addresses went to the opener alone. The web view itself must not have fetched them,
  // before or after handing them over.
  const auto afterClick = requestedPaths();
  EXPECT_EQ(std::find(afterClick.begin(), afterClick.end(), "/clicked"), afterClick.end());
  EXPECT_EQ(std::find(afterClick.begin(), afterClick.end(), "/clicked?window"), afterClick.end());
}

TEST_F(MessageWebViewTest, ReportedHeightMatchesTheContent) {
  show(QStringLiteral("<div style=\"height: 437px\"></div>"));
  // Expects exactly 437, so body margins or rounding up would fail here. The wait is needed
  // because the height may be reported after the page is ready.
  ASSERT_TRUE(waitUntil([&] { return host_->pageHeight() == 437; }, 5s)) << host_->pageHeight();
  // On paper, 16 px of padding on both sides.
  host_->setOnPaper(true);
  ASSERT_TRUE(waitUntil([&] { return host_->pageHeight() == 469; }, 10s)) << host_->pageHeight();
  // Content wider than the view is zoomed down to fit.
  show(QStringLiteral("<div style=\"width: 1200px; height: 400px\"></div>"));
  // Taken off paper again so that its padding does not enter the next sum.
  host_->setOnPaper(false);
  // The view is 600 wide and the content 1200, a zoom of 600 / 1200 = 0.5, so the 400 px of height
  // come out as 200. One pixel either way is left for rounding.
  ASSERT_TRUE(waitUntil([&] { return std::abs(host_->pageHeight() - 200) <= 1; }, 10s)) << host_->pageHeight();
}

TEST_F(MessageWebViewTest, SameValuesDoNotReload) {
  show(QStringLiteral("<p>one</p>"));
  const QUrl page = host_->pageUrl();
  // The two calls cancel out before any event is processed, so the host must compare with what it
  // shows when it comes to load, not react to each setter. Loading on each call would give the
  // page a new address.
  host_->setHtml(QStringLiteral("<p>two</p>"));
  host_->setHtml(QStringLiteral("<p>one</p>"));
  testing::processEventsFor(300ms);
  EXPECT_EQ(host_->pageUrl(), page);
  // The counterpart: the html is the same, but the theme is part of the page, so this change has
  // to produce a new one.
  host_->setDark(true);
  ASSERT_TRUE(waitUntil([&] { return host_->pageUrl() != page; }, 5s));
  // Asked while the next page replaces this one: its document may have no
  // body yet.
  ASSERT_TRUE(waitUntil([&] { return evaluate(QStringLiteral("document.body ? getComputedStyle(document.body).color : ''")).toString() == QStringLiteral("rgb(244, 244, 245)"); }, 10s));
}

// A host given another message shows it in the same view while remote
// content stays as it was, and in another view when it changes: nothing of
// the message before stays, and what one allowed is not allowed the next.
TEST_F(MessageWebViewTest, NextMessageInheritsNothingFromTheLast) {
  // Spares for the first message and for the one after the switch.
  MessageWebHost::prewarm();
  testing::processEventsFor(1000ms);
  const QString image = QStringLiteral("<img id=\"remote\" src=\"%1\" width=\"80\" height=\"60\">")
                            .arg(QString::fromStdString(url("/image.png")));
  // The tall block gives the page something to scroll, and the id `first` and the picture are
  // marks to look for after the switch.
  show(image + QStringLiteral("<p id=\"first\">first</p><div style=\"height: 3000px\"></div>"), true);
  ASSERT_TRUE(waitUntil([&] { return evaluate(QStringLiteral("document.getElementById('remote').naturalWidth")).toInt() == 80; }, 10s));
  QQuickItem* view = host_->engineView();
  // Leaves zoom, scroll position and a DOM attribute behind on purpose; the next message must find
  // none of them.
  view->setProperty("zoomFactor", 1.5);
  EXPECT_GT(evaluate(QStringLiteral("window.scrollTo(0, 500); window.scrollY")).toInt(), 0);
  evaluate(QStringLiteral("document.body.setAttribute('data-seen', '1')"));
  // Page zoom multiplies devicePixelRatio, so 1.5 says the zoom has reached the page. This counts
  // on a screen scale of 1.
  ASSERT_TRUE(waitUntil([&] { return evaluate(QStringLiteral("window.devicePixelRatio")).toDouble() == 1.5; }, 5s));

  show(QStringLiteral("<div id=\"second\" style=\"height: 437px\"></div>"), true);
  // Remote content was allowed for both messages, so the view is reused. That is the case where
  // leftovers could survive, and the checks below look for them one by one.
  EXPECT_EQ(host_->engineView(), view);
  // The property is back at once, while the page follows later, which is why the pixel ratio below
  // is polled.
  EXPECT_EQ(view->property("zoomFactor").toDouble(), 1.0);
  EXPECT_TRUE(waitUntil([&] { return evaluate(QStringLiteral("window.devicePixelRatio")).toDouble() == 1.0; }, 5s));
  EXPECT_EQ(evaluate(QStringLiteral("window.scrollY")).toInt(), 0);
  EXPECT_FALSE(evaluate(QStringLiteral("!!document.getElementById('first') || document.body.hasAttribute('data-seen')")).toBool());
  EXPECT_TRUE(evaluate(QStringLiteral("!!document.getElementById('second')")).toBool());
  EXPECT_TRUE(waitUntil([&] { return host_->pageHeight() == 437; }, 5s)) << host_->pageHeight();

  // The image the last message loaded is neither fetched nor shown from a cache.
  const size_t requests = server_->requests().size();
  show(image);
  testing::processEventsFor(1000ms);
  // Compares the count and not the paths, because the first message has already put /image.png in
  // the log.
  EXPECT_EQ(server_->requests().size(), requests);
  // Not the picture: at most the placeholder's transparent pixel.
  EXPECT_LE(evaluate(QStringLiteral("document.getElementById('remote').naturalWidth")).toInt(), 1);
}

// A blocked image keeps the box its attributes give (or a small one) and
// shows our placeholder instead of the engine's broken-image icon and alt text.
TEST_F(MessageWebViewTest, BlockedImagesShowOurPlaceholderInTheirBox) {
  const QString remote = QString::fromStdString(url("/image.png"));
  // The `?2` makes the second address differ from the first, so the two images cannot share one
  // load. `bare` has no size attributes and so must fall back to the small default box.
  show(QStringLiteral("<img id=\"sized\" src=\"%1\" width=\"80\" height=\"60\" alt=\"Our logo\">"
                      "<img id=\"bare\" src=\"%1?2\" alt=\"Spring sale\"><p>text</p>")
           .arg(remote));
  struct Case {
    const char* id;
    int width, height;
  } cases[] = {{"sized", 80, 60}, {"bare", 32, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const QString element = QStringLiteral("document.getElementById('%1')").arg(QLatin1String(c.id));
    // The message gave an http address, so a `src` starting with `data:` tells that the swap has
    // taken place. Measuring before that could catch the engine's own broken image.
    ASSERT_TRUE(waitUntil([&] { return evaluate(element + QStringLiteral(".src.startsWith('data:')")).toBool(); }, 10s));
    // With the alt text gone the engine has nothing to draw over the placeholder or to widen the
    // box with.
    EXPECT_EQ(evaluate(element + QStringLiteral(".alt")).toString(), QString());
    const QVariantList box = evaluate(QStringLiteral("(function(){ var r = %1.getBoundingClientRect(); return [r.width, r.height]; })()")
                                          .arg(element))
                                 .toList();
    ASSERT_EQ(box.size(), 2);
    EXPECT_NEAR(box[0].toDouble(), c.width, 0.5);
    EXPECT_NEAR(box[1].toDouble(), c.height, 0.5);
    // The placeholder is a background picture, so the `src` itself can stay next to empty and
    // still leave something to see in the box.
    EXPECT_TRUE(evaluate(QStringLiteral("getComputedStyle(%1).backgroundImage").arg(element)).toString().contains("svg"));
  }
  EXPECT_TRUE(server_->requests().empty());
}

// Asks the static decision function directly, with no page or server, so it can cover request
// types that are hard to provoke from a message.
TEST(MessageRequestInterceptor, OurSchemeServesOnlyWholePagesAndRemoteContentIsImagesStyleSheetsAndFonts) {
  using Info = QWebEngineUrlRequestInfo;
  // The rows pin three rules. Our own scheme is served to a main frame and to nothing else, in
  // whatever case it is written. A data address passes as an image even with remote content off,
  // but not as a frame or object. Remote permission covers http and https for images, style sheets
  // and fonts, so file and ftp images stay refused.
  struct Case {
    const char* url;
    Info::ResourceType type;
    bool allowsRemote, allowed;
  } cases[] = {
      {"quillmere-message://message/3", Info::ResourceTypeMainFrame, false, true},
      {"quillmere-message://message/3", Info::ResourceTypeSubFrame, false, false},
      {"quillmere-message://message/3", Info::ResourceTypeImage, true, false},
      {"QUILLMERE-MESSAGE://message/3", Info::ResourceTypeStylesheet, true, false},
      {"data:image/gif;base64,R0lGOD", Info::ResourceTypeImage, false, true},
      {"data:text/html,<p>frame", Info::ResourceTypeSubFrame, true, false},
      {"data:text/html,<p>object", Info::ResourceTypeObject, true, false},
      {"https://example.com/a.png", Info::ResourceTypeImage, false, false},
      {"https://example.com/a.png", Info::ResourceTypeImage, true, true},
      {"http://example.com/a.css", Info::ResourceTypeStylesheet, true, true},
      {"https://example.com/a.woff", Info::ResourceTypeFontResource, true, true},
      {"https://example.com/a.woff", Info::ResourceTypeFontResource, false, false},
      {"http://example.com/", Info::ResourceTypeMainFrame, true, false},
      {"https://example.com/f.html", Info::ResourceTypeSubFrame, true, false},
      {"https://example.com/v.mp4", Info::ResourceTypeMedia, true, false},
      {"https://example.com/o.png", Info::ResourceTypeObject, true, false},
      {"https://example.com/e.png", Info::ResourceTypePluginResource, true, false},
      {"https://example.com/p", Info::ResourceTypePrefetch, true, false},
      {"https://example.com/ping", Info::ResourceTypePing, true, false},
      {"https://example.com/x", Info::ResourceTypeXhr, true, false},
      {"https://example.com/f.ico", Info::ResourceTypeFavicon, true, false},
      {"file:///etc/passwd", Info::ResourceTypeImage, true, false},
      {"ftp://example.com/a.png", Info::ResourceTypeImage, true, false},
  };
  for (const Case& c : cases) {
    // The type is printed as its enum number, since the same address appears in several rows with
    // different types.
    SCOPED_TRACE(std::string(c.url) + " as " + std::to_string(int(c.type)));
    EXPECT_EQ(MessageRequestInterceptor::allows(QUrl(QString::fromLatin1(c.url)), c.type, c.allowsRemote), c.allowed);
  }
}

// Mail that tries to load more than images, style sheets and fonts, shown
// with remote content off and on against the logging server: off, nothing
// reaches it; on, only what each message may load does.
TEST_F(MessageWebViewTest, RemoteContentLoadsOnlyImagesStyleSheetsAndFonts) {
  const auto at = [this](const char* path) { return QString::fromStdString(url(path)); };
  struct Case {
    const char* name;
    QString html;
    // Must be written sorted and without repeats, since the log is brought into that form before
    // the comparison: "/font.woff", then "/image.png", then "/import.css", as "ima" sorts before
    // "imp".
    std::vector<std::string> loadedWhenAllowed;
  };
  // Paths differ from case to case, so a failure names the element that got through. In the split
  // link, removing the inner `<link>` once would join `<lin` and `k rel=...` into a working
  // prefetch link. In the srcdoc case the entities become real tags only inside the frame, so a
  // look at the outer markup alone does not show them.
  const std::vector<Case> cases = {
      {"image, style sheet and font",
       QStringLiteral("<style>@import url(%1); @font-face { font-family: R; src: url(%2); } p { font-family: R; }</style>"
                      "<p>text</p><img src=\"%3\" width=\"80\" height=\"60\">")
           .arg(at("/import.css"), at("/font.woff"), at("/image.png")),
       {"/font.woff", "/image.png", "/import.css"}},
      {"video", QStringLiteral("<video src=\"%1\" autoplay preload=\"auto\"></video>").arg(at("/video.mp4")), {}},
      {"video source",
       QStringLiteral("<video autoplay preload=\"auto\"><source src=\"%1\" type=\"video/mp4\"></video>").arg(at("/source.mp4")),
       {}},
      {"audio", QStringLiteral("<audio src=\"%1\" autoplay preload=\"auto\"></audio>").arg(at("/audio.mp3")), {}},
      {"object", QStringLiteral("<object data=\"%1\" type=\"image/png\" width=\"80\" height=\"60\">").arg(at("/object.png")), {}},
      {"embed", QStringLiteral("<embed src=\"%1\" type=\"image/png\" width=\"80\" height=\"60\">").arg(at("/embed.png")), {}},
      {"document in an embed",
       QStringLiteral("<embed type=\"text/html\" src=\"data:text/html,<img src=%1>\" width=\"80\" height=\"60\">")
           .arg(at("/embedded-document.png")),
       {}},
      {"prefetch link split by a link", QStringLiteral("<lin<link>k rel=\"prefetch\" href=\"%1\">").arg(at("/prefetch")), {}},
      {"unclosed srcdoc frame",
       QStringLiteral("<p>before</p><iframe srcdoc=\"&lt;link rel=prefetch href=%1&gt;&lt;link rel=stylesheet href=%2&gt;"
                      "&lt;img src=%3&gt;&lt;img src=%4 width=1 height=1&gt;\"><p>after</p>")
           .arg(at("/frame-prefetch"), at("/frame.css"), at("/frame.png"), at("/open/pixel.gif")),
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Off comes first, so an empty list there cannot be owed to resources cached by the run that
    // allowed them.
    for (bool remote : {false, true}) {
      // The log grows through the whole test; entries from this index on belong to the current
      // run.
      const size_t before = server_->requests().size();
      show(c.html, remote);
      testing::processEventsFor(1500ms);  // time for anything that would load late
      std::vector<std::string> loaded;
      const auto requests = server_->requests();
      for (size_t i = before; i < requests.size(); ++i) loaded.push_back(requests[i].target);
      // Requests arrive in no fixed order and a resource may be asked for more than once, so both
      // are evened out before comparing.
      std::sort(loaded.begin(), loaded.end());
      loaded.erase(std::unique(loaded.begin(), loaded.end()), loaded.end());
      EXPECT_EQ(loaded, remote ? c.loadedWhenAllowed : std::vector<std::string>{}) << (remote ? "allowed" : "off");
    }
  }
}

TEST_F(MessageWebViewTest, BadInputRendersOrFallsBack) {
  // Covers unclosed tags, null characters in the middle and at the end, bytes that are no UTF-8,
  // nesting 100,000 deep, and 100,000 tags that are opened but never ended. fromUtf8() has already
  // turned the bad bytes into replacement characters, so the host gets a valid string.
  const QString cases[] = {
      QStringLiteral("<div><table><tr><td>unclosed <b>bold <i>italic"),
      QStringLiteral("before") + QChar(0) + QStringLiteral("after") + QChar(0),
      QString::fromUtf8("invalid \xff\xfe utf-8 \xc3"),
      QStringLiteral("<div>").repeated(100000) + QStringLiteral("deep"),
      QStringLiteral("<script ").repeated(50000) + QStringLiteral("<img src=x ").repeated(50000),
  };
  for (const QString& html : cases) {
    // Cut to 40 characters because the longest case has 950,000.
    SCOPED_TRACE(html.left(40).toStdString());
    show(html);
    // The floor applies to the broken tags as well, which may leave nothing to draw; a page that
    // collapsed to no height would fail.
    EXPECT_GE(host_->pageHeight(), 24);
  }
}

TEST_F(MessageWebViewTest, ThreeMegabyteBodyRenders) {
  QString html;
  // size() counts UTF-16 units, so the loop ends just past 3,145,728 of them, after about 34,000
  // paragraphs. That is beyond the 2 MB that Qt WebEngine's own loadHtml can display.
  for (int i = 0; html.size() < 3 * 1024 * 1024; ++i) {
    html += QStringLiteral("<p>Paragraph %1 of a very long newsletter, with enough words to wrap around the line.</p>").arg(i);
  }
  show(html);
  // The height may still be growing after the page is ready, so this waits for a value that only a
  // laid-out long page can reach.
  EXPECT_TRUE(waitUntil([&] { return host_->pageHeight() > 10000; }, 30s)) << host_->pageHeight();
}

TEST_F(MessageWebViewTest, WheelScrollsTheReaderNotThePage) {
  show(QStringLiteral("<div style=\"height: 2000px\">tall</div>"));
  auto* flickable = root_.get();
  const QPointF at = host_->mapToScene(QPointF(300, 100));
  // An angle of -240 is two notches of 120 downwards. The event goes to the window, so it takes
  // the normal route to whatever lies under the point, here the web view.
  QWheelEvent wheel(at, view_->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(view_.get(), &wheel);
  ASSERT_TRUE(waitUntil([&] { return flickable->property("contentY").toDouble() > 0; }, 5s));
  // The page is 2000 high in a view of 360 and could have scrolled itself; the wheel must have
  // gone to the Flickable instead.
  EXPECT_EQ(evaluate(QStringLiteral("window.scrollY")).toInt(), 0);
}

// The links take the keyboard, and only they: in from either side, out at
// either end, each in the focus colour; Return goes the way of a click.
TEST_F(MessageWebViewTest, TabReachesOnlyTheLinksAndLeavesAtEitherEnd) {
  QQuickItem* content = host_->parentItem();
  // Like stopsAround(), but with a name and a size. The order of creation and stackBefore() again
  // decide what Tab reaches first.
  auto stop = [&](const char* name) {
    auto* item = new QQuickItem(content);
    item->setObjectName(QLatin1String(name));
    item->setSize({10, 10});
    item->setActiveFocusOnTab(true);
    return item;
  };
  QQuickItem* before = stop("before");
  before->stackBefore(host_);
  QQuickItem* after = stop("after");
  host_->setFocusColor(QColor(0xE8, 0x64, 0x36));
  // Two of these are links to go to. Their tabindex values, 3 and -1, would reorder the first and
  // drop the second in a plain browser, yet both must be reached in document order. The field, the
  // button, the span, the script link, the fragment and the hidden link must be passed over.
  show(QStringLiteral("<p><a href=\"https://example.com/a\" tabindex=\"3\">one</a></p>"
                      "<p><input value=\"x\"> <button>b</button> <span tabindex=\"0\">s</span> "
                      "<a href=\"javascript:void(0)\">script</a> <a href=\"#top\">here</a> "
                      "<a href=\"https://example.com/hidden\" style=\"display: none\">hidden</a></p>"
                      "<p><a href=\"mailto:ben@example.com\" tabindex=\"-1\">two</a></p>"));
  // Link reports come after the page is ready. Pressing Tab earlier could skip the body, as it
  // does for a page without links.
  ASSERT_TRUE(waitUntil([&] { return host_->hasLinks(); }, 10s));
  before->forceActiveFocus();
  auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(view_.get(), key, modifiers); };
  // The focused link is reported from the page asynchronously, so it is polled after each key
  // press.
  auto on = [&](const char* link) { return waitUntil([&] { return host_->focusedLink() == QUrl(QLatin1String(link)); }, 5s); };
  auto at = [&](QQuickItem* item) { return waitUntil([&] { return view_->activeFocusItem() == item; }, 5s); };

  press(Qt::Key_Tab);
  EXPECT_TRUE(on("https://example.com/a")) << host_->focusedLink().toString().toStdString();
  EXPECT_TRUE(host_->drawsFocus());
  // The colour given to the host above, in decimal: 0xE8 is 232, 0x64 is 100 and 0x36 is 54.
  EXPECT_EQ(evaluate(QStringLiteral("getComputedStyle(document.activeElement).outlineColor")).toString(),
            QStringLiteral("rgb(232, 100, 54)"));
  press(Qt::Key_Tab);
  EXPECT_TRUE(on("mailto:ben@example.com")) << host_->focusedLink().toString().toStdString();
  press(Qt::Key_Tab);
  EXPECT_TRUE(at(after));
  // Leaving the body has to clear the link too, or the host would go on naming one that no longer
  // has the focus.
  EXPECT_TRUE(host_->focusedLink().isEmpty());
  // Qt delivers Shift+Tab as a key of its own, Key_Backtab, with Shift still held.
  press(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(on("mailto:ben@example.com"));
  press(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(on("https://example.com/a"));
  press(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(at(before));

  press(Qt::Key_Tab);
  ASSERT_TRUE(on("https://example.com/a"));
  const QUrl page = host_->pageUrl();
  press(Qt::Key_Return);
  EXPECT_TRUE(waitUntil([&] { return !opened_.empty(); }, 5s));
  // Compares the whole list, so a second opening from the same key press would fail as well.
  EXPECT_EQ(opened_, std::vector<QUrl>{QUrl(QStringLiteral("https://example.com/a"))});
  EXPECT_EQ(host_->pageUrl(), page);
  EXPECT_EQ(evaluate(QStringLiteral("location.href")).toUrl(), page);
}

// A mail can hide links: empty, of no size, of no colour or the colour of
// what is behind it, off the page, faded out, inside a drawing, clipped
// away, covered or put behind something opaque, an image map's area of no
// size, below the fold as well. None of them is a stop, and Return on one
// the focus reached some other way opens nothing; the links a person sees
// are stops as ever: a picture link, white text on a dark or gradient
// button, a link under a clear overlay, an area, one below the fold.
TEST_F(MessageWebViewTest, OnlyLinksAPersonCanSeeAreStops) {
  const auto [beforeBody, afterBody] = stopsAround();
  // Copied into plain pointers because a lambda cannot capture a structured binding in C++17, and
  // the waits below need them.
  QQuickItem* before = beforeBody;
  QQuickItem* after = afterBody;
  // Fills the nearest positioned ancestor, here the paragraph with `position: relative`. With a
  // white background it hides the link beneath; with an empty argument it is a clear sheet that
  // leaves the link visible.
  const QString cover = QStringLiteral("<span style=\"position: absolute; left: 0; top: 0; right: 0; bottom: 0;%1\"></span>");
  const QString white = cover.arg(QStringLiteral(" background: #fff"));
  // Links that must not be stops carry an id, and the last loop finds them by it; the visible ones
  // have none and are listed by address in the Tab loop. A new link needs an entry in one of the
  // two. The 1200 px block pushes what follows it below the 360 px view.
  show(QStringLiteral("<p><a href=\"https://example.com/seen\">seen</a></p><p>"
                      "<a id=\"empty\" href=\"https://example.com/empty\"></a>"
                      "<a id=\"tiny\" href=\"https://example.com/tiny\" style=\"font-size: 0\">tiny</a>"
                      "<a id=\"clear\" href=\"https://example.com/clear\" style=\"color: transparent\">clear</a>"
                      "<a id=\"away\" href=\"https://example.com/away\" style=\"position: absolute; left: -9999px\">away</a>"
                      "<span style=\"opacity: 0\"><a id=\"faded\" href=\"https://example.com/faded\">faded</a></span>"
                      "<svg width=\"80\" height=\"24\"><a id=\"drawn\" xlink:href=\"https://example.com/drawn\">"
                      "<text x=\"0\" y=\"16\">drawn</text></a></svg></p>"
                      "<p><a id=\"inset\" href=\"https://example.com/inset\" style=\"clip-path: inset(50%)\">inset</a> "
                      "<a id=\"circle\" href=\"https://example.com/circle\" style=\"clip-path: circle(0)\">circle</a> "
                      "<a id=\"filter\" href=\"https://example.com/filter\" style=\"filter: opacity(0)\">filter</a></p>"
                      "<p style=\"position: relative\"><a id=\"rect\" href=\"https://example.com/rect\" "
                      "style=\"position: absolute; clip: rect(0, 0, 0, 0)\">rect</a>&nbsp;</p>"
                      "<p style=\"background: #fff\"><a id=\"white\" href=\"https://example.com/white\" "
                      "style=\"color: #fff\">white</a> and <a id=\"behind\" href=\"https://example.com/behind\" "
                      "style=\"position: relative; z-index: -1\">behind</a></p>"
                      "<p style=\"position: relative\"><a id=\"covered\" href=\"https://example.com/covered\">covered</a>%2</p>"
                      "<div style=\"height: 0; max-height: 0; overflow: hidden\"><a id=\"preheader\" "
                      "href=\"https://example.com/preheader\">pre-header</a></div>"
                      "<div style=\"width: 0; overflow: hidden\"><a id=\"narrow\" href=\"https://example.com/narrow\">narrow</a></div>"
                      "<p><a href=\"https://example.com/button\" style=\"color: #fff; background: #333; padding: 4px\">button</a> "
                      "<a href=\"https://example.com/gradient\" style=\"color: #fff; background-image: "
                      "linear-gradient(#06c, #04a)\">gradient</a></p>"
                      "<p style=\"position: relative\"><a href=\"https://example.com/glass\">glass</a>%3</p>"
                      "<p><img src=\"%1\" width=\"40\" height=\"40\" usemap=\"#map\"><map name=\"map\">"
                      "<area id=\"nowhere\" href=\"https://example.com/nowhere\" coords=\"0,0,0,0\">"
                      "<area href=\"https://example.com/area\" coords=\"0,0,40,40\"></map></p>"
                      "<p><a href=\"https://example.com/picture\"><img src=\"%1\" width=\"24\" height=\"24\"></a></p>"
                      "<div style=\"height: 1200px\"></div>"
                      "<p style=\"position: relative\"><a id=\"deepCovered\" href=\"https://example.com/deep-covered\">"
                      "deep</a>%2</p>"
                      "<p><a href=\"https://example.com/deep\">deep</a></p>"
                      "<p><a href=\"mailto:ben@example.com\">last</a></p>")
           .arg(QLatin1String(kDataImage), white, cover.arg(QString())));
  ASSERT_TRUE(waitUntil([&] { return host_->hasLinks(); }, 10s));
  // Judging the links below the fold scrolled the page there and back.
  EXPECT_EQ(evaluate(QStringLiteral("[window.scrollX, window.scrollY].join()")).toString(), QStringLiteral("0,0"));
  before->forceActiveFocus();
  auto on = [&](const char* link) { return waitUntil([&] { return host_->focusedLink() == QUrl(QLatin1String(link)); }, 5s); };
  // In document order, with one Tab for each link; a hidden link that counted as a stop would
  // shift the rest and fail at its place.
  for (const char* link : {"https://example.com/seen", "https://example.com/button", "https://example.com/gradient",
                           "https://example.com/glass", "https://example.com/area", "https://example.com/picture",
                           "https://example.com/deep", "mailto:ben@example.com"}) {
    QTest::keyClick(view_.get(), Qt::Key_Tab);
    EXPECT_TRUE(on(link)) << link << ": " << host_->focusedLink().toString().toStdString();
  }
  QTest::keyClick(view_.get(), Qt::Key_Tab);
  EXPECT_TRUE(waitUntil([&] { return view_->activeFocusItem() == after; }, 5s));

  // Puts the keyboard back in the body, on a real link, so the Return presses below go to the page
  // and the first empty report is a real change.
  QTest::keyClick(view_.get(), Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_TRUE(on("mailto:ben@example.com"));
  for (const char* hidden : {"empty", "tiny", "clear", "away", "faded", "drawn", "inset", "circle", "filter", "rect",
                             "white", "behind", "covered", "preheader", "narrow", "nowhere", "deepCovered"}) {
    // Moves the focus by script, past the Tab handling, to check that hiding is judged again for
    // the focused link and not just when the stops are chosen.
    evaluate(QStringLiteral("document.getElementById('%1').focus(); document.activeElement.id").arg(QLatin1String(hidden)));
    EXPECT_TRUE(waitUntil([&] { return host_->focusedLink().isEmpty(); }, 5s)) << hidden;
    QTest::keyClick(view_.get(), Qt::Key_Return);
  }
  waitUntil([] { return false; }, 500ms);  // what Return would have opened has come
  EXPECT_TRUE(opened_.empty()) << opened_.front().toString().toStdString();
}


TEST_F(MessageWebViewTest, APageWithoutLinksIsNoTabStop) {
  const auto [beforeBody, afterBody] = stopsAround();
  QQuickItem* before = beforeBody;
  QQuickItem* after = afterBody;
  // Both the button and the script link can take focus in a browser, so the page is not merely
  // empty; neither may turn the body into a stop.
  show(QStringLiteral("<p>No links, <button>a button</button> and <a href=\"javascript:x()\">no link</a>.</p>"));
  waitUntil([] { return false; }, 300ms);  // its report has come
  EXPECT_FALSE(host_->hasLinks());
  before->forceActiveFocus();
  QTest::keyClick(view_.get(), Qt::Key_Tab);
  // On failure this prints the class of the item that has the focus, and whether the focus never
  // left `before`.
  EXPECT_TRUE(waitUntil([&] { return view_->activeFocusItem() == after; }, 5s))
      << (view_->activeFocusItem() ? view_->activeFocusItem()->metaObject()->className() : "nothing") << " "
      << (view_->activeFocusItem() == before);
  QTest::keyClick(view_.get(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(waitUntil([&] { return view_->activeFocusItem() == before; }, 5s));
}

}  // namespace
}  // namespace quillmere

#include "MessageWebView_webtest.moc"
