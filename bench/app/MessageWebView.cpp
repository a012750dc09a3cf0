// Times the message web view offscreen: a 200 KB newsletter from creating
// the view to its page being ready, in a fresh process without warm-up
// (cold), in one where the engine was warmed up first, and once more in the
// same process (steady, a new view); a second newsletter in the first view,
// as a reader showing the next message does; and the cleaning of 1 MB of
// HTML. A second after each page is ready passes before the next, as when
// someone reads. Each page figure
// comes from its own child process, best of runs. Prints milliseconds.
//
//   bench_MessageWebView            all figures
//   bench_MessageWebView cold|warm  one page figure (used by the above)
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/QQmlExtensionPlugin>

#include <algorithm>
#include <cstdio>

#include "models/reader/MessageWebPage.h"
#include "tests/support/qt/QtWait.h"
#include "views/InstallViews.h"
#include "views/reader/MessageWebHost.h"
#include "views/web/WebEngineModule.h"
#include "views/web/WebEngineSide.h"

Q_IMPORT_QML_PLUGIN(QuillmerePlugin)

namespace {

using namespace std::chrono_literals;

// A newsletter of about `bytes`: a table layout of stories with headings,
// links, styled cells and a tracking pixel each.
QString newsletter(qsizetype bytes) {
  QString html = QStringLiteral(
      "<table width=\"600\" cellpadding=\"0\" cellspacing=\"0\" style=\"margin: 0 auto; font-family: Helvetica, Arial\">");
  for (int story = 0; html.size() < bytes; ++story) {
    html += QStringLiteral(
                "<tr><td style=\"padding: 16px 24px; border-bottom: 1px solid #eee\">"
                "<h2 style=\"font-size: 20px; margin: 0 0 8px\">Story %1: what happened this week</h2>"
                "<p style=\"line-height: 1.5; color: #333\">Lorem ipsum dolor sit amet, consectetur adipiscing elit, "
                "sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud "
                "exercitation ullamco laboris nisi ut aliquip ex ea commodo consequat.</p>"
                "<a href=\"https://news.example.com/story/%1?utm_source=newsletter\" style=\"color: #5B5BEF\">Read more</a>"
                "<img src=\"https://news.example.com/open/%1.gif\" width=\"1\" height=\"1\">"
                "<script>track(%1)</script></td></tr>")
                .arg(story);
  }
  return html + QStringLiteral("</table>");
}

// When, after the view was created, its page was handed over, its first
// height arrived, its load finished and it became ready, in milliseconds
// (-1 for what never happened).
struct Phases {
  double handed = -1, height = -1, loaded = -1, ready = -1;
};

// Waits until the host is ready; the time it took, or -1.
double untilReady(quillmere::MessageWebHost& host, const QElapsedTimer& timer) {
  QDeadlineTimer limit(30s);
  while (!host.isReady() && !limit.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  return host.isReady() ? timer.nsecsElapsed() / 1e6 : -1;
}

// One view in a fresh scene, from creation to ready; then, when `nextHtml`
// is given, the time from handing it to the same view to ready.
Phases timeOneView(QQmlEngine& engine, const QString& html, const QString& nextHtml = {}, double* nextReady = nullptr) {
  QQuickView window(&engine, nullptr);
  window.resize(720, 600);
  window.show();
  QElapsedTimer timer;
  timer.start();
  auto now = [&] { return timer.nsecsElapsed() / 1e6; };
  Phases phases;
  QQmlComponent component(&engine);
  component.setData("import Quillmere\nMessageWebView { width: 720; height: 600 }\n", QUrl());
  std::unique_ptr<QObject> object(component.beginCreate(engine.rootContext()));
  auto* host = qobject_cast<quillmere::MessageWebHost*>(object.get());
  if (!host) return phases;
  host->setHtml(html);
  host->setParentItem(window.contentItem());
  component.completeCreate();
  phases.handed = now();
  QDeadlineTimer limit(30s);
  while (!host->isReady() && !limit.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (phases.height < 0 && host->pageHeight() > 0) phases.height = now();
    QQuickItem* view = host->engineView();
    if (phases.loaded < 0 && view && view->property("loadProgress").toInt() == 100 && !view->property("loading").toBool())
      phases.loaded = now();
  }
  if (host->isReady()) phases.ready = now();
  if (nextReady) {
    quillmere::testing::processEventsFor(1000ms);
    timer.restart();
    host->setReady(false);
    host->setHtml(nextHtml);
    *nextReady = untilReady(*host, timer);
  }
  return phases;
}

int runChild(const QString& mode, int argc, char** argv) {
  quillmere::testing::prepareHeadlessEnvironment();
  quillmere::WebEngineModule::prepareApplication();
  quillmere::useLinkedWebEngine();
  QGuiApplication app(argc, argv);
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  quillmere::installViews(engine);
  const QString html = newsletter(200 * 1024);
  if (mode == u"warm") {
    quillmere::MessageWebHost::prewarm();
    quillmere::testing::processEventsFor(1500ms);  // as if the user opened a message a moment after launch
  }
  double samePage = -1;
  const Phases first = timeOneView(engine, html, html + QStringLiteral("<p>next</p>"), &samePage);
  quillmere::testing::processEventsFor(1000ms);
  const Phases steady = timeOneView(engine, html);
  std::printf("%.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f\n", first.ready, steady.ready, first.handed, first.height,
              first.loaded, steady.handed, steady.height, steady.loaded, samePage);
  return first.ready < 0 ? 1 : 0;
}

// Runs this program in `mode` `runs` times: the figures of the run with the
// best first view, and the best steady figure of all runs.
struct ChildFigures {
  double first = 1e9, steady = 1e9, samePage = 1e9;
  QStringList phases;  // of the best first view: handed, height, loaded
};

ChildFigures bestOfChildren(const char* program, const QString& mode, int runs) {
  ChildFigures best;
  for (int run = 0; run < runs; ++run) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString::fromLocal8Bit(program), {mode});
    child.waitForFinished(120000);
    const QStringList figures = QString::fromLatin1(child.readAllStandardOutput()).trimmed().split(u' ');
    if (figures.size() != 9 || figures[0].toDouble() < 0) continue;
    if (figures[0].toDouble() < best.first) {
      best.first = figures[0].toDouble();
      best.phases = figures.mid(2, 3);
    }
    if (figures[1].toDouble() >= 0) best.steady = std::min(best.steady, figures[1].toDouble());
    if (figures[8].toDouble() >= 0) best.samePage = std::min(best.samePage, figures[8].toDouble());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) return runChild(QString::fromLocal8Bit(argv[1]), argc, argv);
  QCoreApplication app(argc, argv);

  const QString megabyte = newsletter(1024 * 1024);
  double bestClean = 1e9, bestPage = 1e9;
  for (int run = 0; run < 5; ++run) {
    QElapsedTimer timer;
    timer.start();
    const QString cleaned = quillmere::MessageWebPage::stripTrackers(quillmere::MessageWebPage::sanitize(megabyte));
    bestClean = std::min(bestClean, timer.nsecsElapsed() / 1e6);
    timer.restart();
    const QString page = quillmere::MessageWebPage::page(megabyte, false, true, QStringLiteral("#8B8EFA"));
    bestPage = std::min(bestPage, timer.nsecsElapsed() / 1e6);
    if (cleaned.size() >= megabyte.size() || page.size() < cleaned.size()) return 1;
  }
  std::printf("sanitize and strip trackers, 1 MB: %.2f ms (goal < 20); whole page: %.2f ms\n", bestClean, bestPage);

  constexpr int kRuns = 3;
  const auto cold = bestOfChildren(argv[0], QStringLiteral("cold"), kRuns);
  const auto warm = bestOfChildren(argv[0], QStringLiteral("warm"), kRuns);
  std::printf("200 KB newsletter, view creation to ready: cold %.1f ms (goal < 1500), after warm-up %.1f ms (goal < 300), "
              "next view %.1f ms; the next message in the same view %.1f ms\n",
              cold.first, warm.first, std::min(cold.steady, warm.steady), std::min(cold.samePage, warm.samePage));
  std::printf("  page handed over, first height, load finished: cold %s ms; after warm-up %s ms\n",
              qPrintable(cold.phases.join(QStringLiteral(", "))), qPrintable(warm.phases.join(QStringLiteral(", "))));
  return 0;
}
