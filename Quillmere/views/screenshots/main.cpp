// Renders every screen under :/screens in the light and the dark appearance
// and writes "<screen>-<state>-<light|dark>.png" into the output folder.
// Each screen is loaded once and recoloured in place, so the dark image also
// shows that an appearance switch needs no rebuild.
//
//   quillmere_screenshots OUTDIR [NAME-FILTER]
//   quillmere_screenshots --show SCREEN   (one screen in a window of the
//   desktop, following its appearance, to try it by hand)
#include <QDir>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdio>

#include "AvatarSamples.h"
#include "views/design/DesignSystem.h"
#include "views/design/Theme.h"

Q_IMPORT_QML_PLUGIN(QuillmerePlugin)

namespace {

void settle(QQuickView& view) {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  view.grabWindow();  // a first frame lays out and loads images
  QCoreApplication::processEvents();
}

bool render(const QString& screen, const QDir& out) {
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  quillmere::installDesignSystem(engine);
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
    if (!view.grabWindow().save(file)) {
      std::fprintf(stderr, "Couldn't write %s\n", qPrintable(file));
      ok = false;
    } else {
      std::printf("%s\n", qPrintable(file));
    }
  }
  return ok;
}

int show(QGuiApplication& app, const QString& screen) {
  quillmere::connectDesignSystem();
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  quillmere::installDesignSystem(engine);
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
  QGuiApplication app(argc, argv);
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
  return ok ? 0 : 1;
}
