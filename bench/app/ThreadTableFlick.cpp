// Flicking the conversation table over 100,000 conversations
// (SampleConversations.h), offscreen
// with the software renderer: the list is scrolled by a fast flick's
// distance per frame (2,400 points a second at 60 frames a second) from the
// top for 1,200 frames, each frame laid out and drawn; prints the mean and
// 95th percentile frame time and how many row cells are alive, for the
// regular and the compact density.
//
// Usage: bench_ThreadTableFlick
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/app/SampleConversations.h"
#include "models/list/ThreadTableModel.h"
#include "tests/support/qt/QtWait.h"
#include "views/testing/ViewWindow.h"

Q_IMPORT_QML_PLUGIN(QuillmerePlugin)

using namespace quillmere;
using bench::millisecondsSince;
using bench::quantile;
using bench::SteadyClock;

namespace {

constexpr int kConversations = 100'000;
constexpr int kFrames = 1200;
constexpr double kStep = 40;  // points a frame
const Date kNow = Date::fromUnix(1'780'000'000);

void flick(QQmlEngine& engine, ThreadTableModel& table, const char* name) {
  QQuickView view(&engine, nullptr);
  view.resize(384, 800);
  engine.rootContext()->setContextProperty(QStringLiteral("benchTable"), &table);
  QQmlComponent component(&engine);
  component.setData("import QtQuick\nimport Quillmere\nThreadTable { width: 384; height: 800; table: benchTable }\n", QUrl());
  std::unique_ptr<QObject> object(component.create(engine.rootContext()));
  auto* list = qobject_cast<QQuickItem*>(object.get());
  if (!list) {
    for (const auto& error : component.errors()) std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
    return;
  }
  list->setParentItem(view.contentItem());
  view.show();
  view.grabWindow();
  testing::processEventsFor(std::chrono::milliseconds(200));

  std::vector<double> frames;
  frames.reserve(kFrames);
  int cells = 0;
  double y = 0;
  for (int frame = 0; frame < kFrames; ++frame) {
    auto start = SteadyClock::now();
    y += kStep;
    list->setProperty("contentY", y);
    QCoreApplication::processEvents();
    view.grabWindow();
    frames.push_back(millisecondsSince(start));
    if (frame % 100 == 0) {
      auto* content = list->property("contentItem").value<QQuickItem*>();
      int alive = 0;
      for (auto* child : content->childItems())
        if (child->isVisible()) ++alive;
      cells = std::max(cells, alive);
    }
  }
  double sum = 0;
  for (double each : frames) sum += each;
  std::printf("%-26s mean %6.2f ms   p95 %6.2f ms   worst %6.2f ms   %d live cells at most\n", name,
              sum / static_cast<double>(frames.size()), quantile(frames, 0.95), quantile(frames, 1.0), cells);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  testing::prepareHeadlessEnvironment();
  if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
  QGuiApplication application(argc, argv);
  QQmlEngine engine;
  testing::prepareViewEngine(engine);

  const auto list = std::make_shared<const std::vector<ThreadSummary>>(bench::sampleConversations(kConversations, kNow));
  for (bool compact : {false, true}) {
    ThreadTableModel table([] { return kNow; }, [] { return Calendar("Europe/London", Calendar::kMonday, "en_GB"); });
    ThreadTable value;
    value.threads = list;
    value.version = 1;
    value.isCompact = compact;
    table.update(value);
    flick(engine, table, compact ? "flick, compact rows" : "flick, regular rows");
  }
  return 0;
}
