// Renders every screen under :/screens in the light and the dark appearance
// and writes "<screen>-<state>-<light|dark>.png" into the output folder.
// Each screen is loaded once and recoloured in place, so the dark image also
// shows that an appearance switch needs no rebuild. A screen whose root has
// a `settled` property (a web page still loading) is drawn once it is true.
// Remote images of the message screens come from a server on loopback that
// answers every path with one picture, at the context property
// `screenshotImages`; it also serves a stand-in sign-in page for the
// Microsoft sign-in window, drawn after the screens.
//
//   quillmere_screenshots OUTDIR [NAME-FILTER]
//   quillmere_screenshots --show SCREEN   (one screen in a window of the
//   desktop, following its appearance, to try it by hand)
#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTcpServer>
#include <QTcpSocket>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdio>

#include "AnswerSamples.h"
#include "AvatarSamples.h"
#include "MessageSamples.h"
#include "SetupSamples.h"
#include "tests/support/qt/QmlWarnings.h"
#include "views/InstallViews.h"
#include "views/design/DesignSystem.h"
#include "views/design/SettledCapture.h"
#include "views/design/Theme.h"
#include "views/web/MicrosoftSignInWeb.h"
#include "views/web/WebEngineModule.h"
#include "views/web/WebEngineSide.h"

Q_IMPORT_QML_PLUGIN(QuillmerePlugin)

namespace {

// A stand-in for Microsoft's sign-in page, for the sign-in window's screen.
constexpr char kSignInPage[] =
    "<!doctype html><html><head><meta charset='utf-8'><style>"
    "body{margin:0;background:#f2f2f2;font-family:'DejaVu Sans',sans-serif;color:#1b1b1b}"
    ".box{background:#fff;width:340px;margin:56px auto;padding:40px;box-shadow:0 2px 6px rgba(0,0,0,.2)}"
    "h1{font-size:24px;font-weight:600;margin:16px 0}.logo{font-weight:600;color:#5e5e5e}"
    "input,button{font-family:inherit}input{width:100%;box-sizing:border-box;border:0;border-bottom:1px solid #666;padding:6px 0;font-size:15px}"
    "p{font-size:13px}a{color:#0067b8;text-decoration:none}"
    "button{float:right;background:#0067b8;color:#fff;border:0;padding:8px 32px;font-size:15px;margin-top:16px}"
    "</style></head><body><div class='box'><div class='logo'>Account sign-in</div><h1>Sign in</h1>"
    "<input value='ann@outlook.com'><p>No account? <a href='#'>Create one!</a></p>"
    "<p><a href='#'>Can't access your account?</a></p><button>Next</button><div style='clear:both'></div>"
    "</div></body></html>";

// Answers every request on 127.0.0.1 with one picture: a banner for the
// remote images of the message screens; "/signin" gets the sign-in page.
class ImageServer : public QTcpServer {
 public:
  ImageServer() {
    QImage image(600, 200, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 600, 200);
    gradient.setColorAt(0, QColor(0x5B, 0x5B, 0xEF));
    gradient.setColorAt(1, QColor(0x2E, 0xB8, 0xA6));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    QBuffer buffer(&png_);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    connect(this, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          const QByteArray request = socket->readAll();
          if (!request.contains("\r\n\r\n")) return;
          if (request.startsWith("GET /signin")) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                          QByteArray::number(qstrlen(kSignInPage)) + "\r\n\r\n" + kSignInPage);
            socket->disconnectFromHost();
            return;
          }
          socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: " +
                        QByteArray::number(png_.size()) + "\r\n\r\n" + png_);
          socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
    listen(QHostAddress::LocalHost);
  }
  QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

 private:
  QByteArray png_;
};

ImageServer* images = nullptr;

void settle(QQuickView& view) {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  QQuickItem* root = view.rootObject();
  if (root && root->metaObject()->indexOfProperty("settled") >= 0) {
    QDeadlineTimer deadline(15000);
    while (!root->property("settled").toBool() && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // The engine's frame follows the page's report.
    for (QDeadlineTimer frame(400); !frame.hasExpired();) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
}

bool render(const QString& screen, const QDir& out) {
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  quillmere::installViews(engine);
  engine.rootContext()->setContextProperty(QStringLiteral("screenshotImages"), images->base());
  quillmere::Theme& theme = quillmere::Theme::instance();
  theme.setDark(false);

  QQuickView view(&engine, nullptr);
  view.setResizeMode(QQuickView::SizeViewToRootObject);
  view.setSource(QUrl(QStringLiteral("qrc:/screens/") + screen + QStringLiteral(".qml")));
  if (view.status() != QQuickView::Ready) {
    for (const auto& error : view.errors()) std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
    return false;
  }
  view.show();
  // A screen may set states that need the finished scene (a ring part-way through).
  QQuickItem* root = view.rootObject();
  if (root && root->metaObject()->indexOfMethod("prepare()") >= 0) QMetaObject::invokeMethod(root, "prepare");
  bool ok = true;
  for (bool dark : {false, true}) {
    theme.setDark(dark);
    view.setColor(theme.windowBackground());
    settle(view);
    const QString file = out.filePath(screen + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png")));
    if (!quillmere::captureSettled(&view).save(file)) {
      std::fprintf(stderr, "Couldn't write %s\n", qPrintable(file));
      ok = false;
    } else {
      std::printf("%s\n", qPrintable(file));
    }
  }
  return ok;
}

// The Microsoft sign-in window over the stand-in page, as the setup opens it.
bool renderSignInWindow(const QDir& out) {
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  quillmere::installViews(engine);
  quillmere::Theme& theme = quillmere::Theme::instance();
  auto window = quillmere::MicrosoftSignInWeb::open(&engine, QUrl(images->base() + QStringLiteral("/signin")),
                                                    quillmere::MicrosoftSignInWeb::callbackScheme(), {});
  auto* web = static_cast<quillmere::WebSignInWindow*>(window.get());
  if (!web->start()) return false;
  QQuickWindow* shown = web->window();
  QObject* view = shown->findChild<QObject*>(QStringLiteral("signInView"));
  QDeadlineTimer deadline(15000);
  while (view && (view->property("loading").toBool() || view->property("loadProgress").toInt() < 100) &&
         !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  bool ok = true;
  for (bool dark : {false, true}) {
    theme.setDark(dark);
    for (QDeadlineTimer frame(600); !frame.hasExpired();) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const QString file = out.filePath(QStringLiteral("microsoft-signin-window-%1.png").arg(dark ? u"dark" : u"light"));
    if (!shown->grabWindow().save(file)) {
      std::fprintf(stderr, "Couldn't write %s\n", qPrintable(file));
      ok = false;
    } else {
      std::printf("%s\n", qPrintable(file));
    }
  }
  theme.setDark(false);
  return ok;
}

int show(QGuiApplication& app, const QString& screen) {
  quillmere::connectDesignSystem();
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  quillmere::installViews(engine);
  QQuickView view(&engine, nullptr);
  view.setResizeMode(QQuickView::SizeViewToRootObject);
  view.setSource(QUrl(QStringLiteral("qrc:/screens/") + screen + QStringLiteral(".qml")));
  if (view.status() != QQuickView::Ready) {
    for (const auto& error : view.errors()) std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
    return 1;
  }
  quillmere::Theme& theme = quillmere::Theme::instance();
  view.setColor(theme.windowBackground());
  QObject::connect(&theme, &quillmere::Theme::darkChanged, &view,
                   [&view, &theme] { view.setColor(theme.windowBackground()); });
  view.setTitle(screen);
  view.show();
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  const bool showing = argc == 3 && qstrcmp(argv[1], "--show") == 0;
  if (!showing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  quillmere::WebEngineModule::prepareApplication();
  quillmere::useLinkedWebEngine();
  // A QML error or warning on any screen fails the run.
  int qmlProblems = 0;
  quillmere::testing::reportQmlProblems([&qmlProblems](const QString&) { ++qmlProblems; });
  QGuiApplication app(argc, argv);
  ImageServer server;
  images = &server;
  quillmere::SetupSample::registerType();
  quillmere::AnswerSample::registerType();
  quillmere::MessageSample::registerType();
  if (showing) return show(app, QString::fromLocal8Bit(argv[2]));
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTDIR [NAME-FILTER] | --show SCREEN\n", argv[0]);
    return 2;
  }
  QDir out(QString::fromLocal8Bit(argv[1]));
  if (!out.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "Couldn't create %s\n", argv[1]);
    return 1;
  }
  quillmere::seedAvatarSamples();
  const QString filter = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
  bool ok = true;
  for (const QString& file : QDir(QStringLiteral(":/screens")).entryList({QStringLiteral("*.qml")}, QDir::Files, QDir::Name)) {
    // Capitalised files are helpers the screens share, not screens.
    if (file.front().isUpper()) continue;
    const QString screen = file.chopped(4);
    if (!filter.isEmpty() && !screen.contains(filter)) continue;
    ok = render(screen, out) && ok;
  }
  if (filter.isEmpty() || QStringLiteral("microsoft-signin-window").contains(filter)) ok = renderSignInWindow(out) && ok;
  if (qmlProblems > 0) {
    std::fprintf(stderr, "%d QML errors or warnings (printed above)\n", qmlProblems);
    ok = false;
  }
  return ok ? 0 : 1;
}
