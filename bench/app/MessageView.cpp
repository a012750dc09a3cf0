// Times the reader's message view: finding the links of 200 KB of plain
// text (and turning it into rich text), and building an expanded message
// view with a 1 MB body, from creating the view to its first frame: a plain
// body (too long for links), a 190 KB plain body full of links, and an
// HTML body (the view until its web view is made; the page's own load is
// bench_MessageWebView's). Prints milliseconds, median of the runs.
//
//   bench_MessageView
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "models/reader/MessageView.h"
#include "models/reader/MessageViewModel.h"
#include "tests/support/qt/QtWait.h"
#include "text/Linkify.h"
#include "views/InstallViews.h"
#include "views/web/WebEngineModule.h"
#include "views/web/WebEngineSide.h"

Q_IMPORT_QML_PLUGIN(QuillmerePlugin)

namespace {

using namespace std::chrono_literals;
using quillmere::bench::quantile;

// Prose of about `bytes`, a link or an address every few sentences.
std::string prose(size_t bytes) {
  std::string text;
  for (int n = 0; text.size() < bytes; ++n) {
    text += "The quarterly numbers are in and the board call is on Thursday at ten; please read the deck first. ";
    if (n % 3 == 0) text += "Details at https://northwind.example/reports/q" + std::to_string(n) + "?view=full. ";
    if (n % 5 == 0) text += "Questions to finance" + std::to_string(n) + "@northwind.example or www.northwind.example. ";
    if (n % 7 == 0) text += "\n\n";
  }
  text.resize(bytes);
  return text;
}

std::string newsletter(size_t bytes) {
  std::string html = "<table width=\"600\" bgcolor=\"#ffffff\">";
  for (int n = 0; html.size() < bytes; ++n) {
    html += "<tr><td style=\"padding:16px\"><h2>Story " + std::to_string(n) +
            "</h2><p>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut "
            "labore et dolore magna aliqua.</p><img src=\"cid:img" + std::to_string(n % 4) +
            "@x\"><a href=\"https://news.example/s/" + std::to_string(n) + "\">Read more</a></td></tr>";
  }
  return html + "</table>";
}

template <class Work>
double median(int runs, Work work) {
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    QElapsedTimer timer;
    timer.start();
    work();
    times.push_back(timer.nsecsElapsed() / 1e6);
  }
  return quantile(times, 0.5);
}

// Creates an expanded message view of the message and draws its first frame.
double buildView(QQmlEngine& engine, const quillmere::MessageDetail& message) {
  QQuickView window(&engine, nullptr);
  window.resize(760, 900);
  window.show();
  QElapsedTimer timer;
  timer.start();
  QQmlComponent component(&engine);
  component.setData("import Quillmere\nMessageView { width: 760; isExpanded: true }\n", QUrl());
  std::unique_ptr<QObject> object(component.beginCreate(engine.rootContext()));
  auto* view = qobject_cast<QQuickItem*>(object.get());
  if (!view) return -1;
  view->property("message").value<quillmere::MessageViewModel*>()->setMessage(message);
  view->setParentItem(window.contentItem());
  component.completeCreate();
  window.grabWindow();
  const double elapsed = timer.nsecsElapsed() / 1e6;
  quillmere::testing::processEventsFor(50ms);
  return elapsed;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  quillmere::testing::prepareHeadlessEnvironment();
  quillmere::WebEngineModule::prepareApplication();
  quillmere::useLinkedWebEngine();
  QGuiApplication app(argc, argv);

  const std::string text = prose(200 * 1024);
  const size_t units = quillmere::Linkify::utf16Length(text);
  size_t links = 0;
  const double find = median(21, [&] { links = quillmere::Linkify::find(text.substr(0, 190 * 1024)).size(); });
  const double whole = median(21, [&] { quillmere::Linkify::find(text); });
  std::printf("linkify 190 KB of text (%zu links): %.2f ms (goal < 50); "
              "200 KB (%zu UTF-16 units, over the limit) %.2f ms\n",
              links, find, units, whole);

  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  quillmere::installViews(engine);
  quillmere::MessageDetail message;
  message.id = 1;
  message.from = quillmere::Address{"Priya Raman", "priya@northwind.example"};
  message.to = {quillmere::Address{"Alex", "alex@northwind.example"}};
  message.isBodyLoaded = true;

  message.text = prose(1024 * 1024);
  const double plain = median(5, [&] { buildView(engine, message); });
  message.text = prose(190 * 1024);
  const double linked = median(5, [&] { buildView(engine, message); });
  message.text.clear();
  message.html = newsletter(1024 * 1024);
  const double html = median(5, [&] { buildView(engine, message); });
  std::printf("expanded message view to first frame: 1 MB plain %.1f ms, 190 KB plain with links %.1f ms, "
              "1 MB HTML %.1f ms (goal < 300)\n",
              plain, linked, html);
  return 0;
}
