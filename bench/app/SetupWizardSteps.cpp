// The setup wizard's page changes, offscreen with the software renderer, in
// a 900 by 760 first-run window: welcome to address, address to
// credentials, credentials to connecting, connecting to done, each change
// drawn frame by frame at 60 frames a second (events handled, then the
// window drawn) for as long as its fade and shift run. Prints the mean and
// the worst frame time of each change over several rounds; the first frame
// of a change builds the new page.
//
// Usage: bench_SetupWizardSteps
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/QQmlExtensionPlugin>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "bench/BenchTiming.h"
#include "models/app/AppModel.h"
#include "models/testing/SetupFlowFakes.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"
#include "views/design/Motion.h"
#include "views/testing/ViewWindow.h"

Q_IMPORT_QML_PLUGIN(QuillmerePlugin)

using namespace quillmere;
using bench::millisecondsSince;
using bench::SteadyClock;
using Step = SetupFlow::Step;

namespace {

constexpr int kRounds = 10;

struct Change {
  const char* name;
  Step from, to;
  std::vector<double> frames;
};

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  testing::prepareHeadlessEnvironment();
  if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
  QGuiApplication application(argc, argv);
  testing::ScopedHome home;
  AppModelOptions options;
  options.demo = true;
  options.directory = home.home() / "data";
  AppModel model(options);
  QQmlEngine engine;
  testing::prepareViewEngine(engine);

  testing::SetupFakes fakes;
  SetupFlow flow(Step::welcome, fakes.environment());
  flow.setEmail(QStringLiteral("ann@example.com"));

  QQuickView view(&engine, nullptr);
  view.resize(900, 760);
  QQmlComponent component(&engine);
  component.setData("import QtQuick\nimport Quillmere\nOnboardingView {}\n", QUrl(QStringLiteral("qrc:/bench/Onboarding.qml")));
  std::unique_ptr<QQuickItem> wizard(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
      {{QStringLiteral("model"), QVariant::fromValue<QObject*>(&model)},
       {QStringLiteral("flow"), QVariant::fromValue<QObject*>(&flow)}})));
  if (!wizard) {
    std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
    return 1;
  }
  wizard->setParentItem(view.contentItem());
  wizard->setSize(QSizeF(900, 760));
  view.show();
  view.grabWindow();
  testing::processEventsFor(std::chrono::milliseconds(500));

  // The change lasts as long as the page's motion, with a margin.
  const double lasts = Motion::instance().standardDuration() + 100;
  std::vector<Change> changes = {{"welcome to address", Step::welcome, Step::address, {}},
                                 {"address to credentials", Step::address, Step::credentials, {}},
                                 {"credentials to connecting", Step::credentials, Step::connecting, {}},
                                 {"connecting to done", Step::connecting, Step::done, {}}};
  for (int round = 0; round < kRounds; ++round) {
    for (auto& change : changes) {
      flow.setStep(change.from);
      testing::processEventsFor(std::chrono::milliseconds(400));
      view.grabWindow();
      auto began = SteadyClock::now();
      auto frameAt = began;
      flow.setStep(change.to);
      while (millisecondsSince(began) < lasts) {
        std::this_thread::sleep_until(frameAt);
        frameAt += std::chrono::microseconds(16'667);
        auto start = SteadyClock::now();
        QCoreApplication::processEvents();
        view.grabWindow();
        change.frames.push_back(millisecondsSince(start));
      }
    }
  }
  std::printf("Setup wizard page changes, 900x760 offscreen, software renderer, %d rounds of %.0f ms each\n", kRounds,
              lasts);
  for (const auto& change : changes) {
    double sum = 0;
    for (double frame : change.frames) sum += frame;
    std::printf("  %-27s mean %6.2f ms   worst %6.2f ms   (%zu frames; goal: mean under 16.7 ms)\n", change.name,
                sum / static_cast<double>(change.frames.size()),
                *std::max_element(change.frames.begin(), change.frames.end()), change.frames.size());
  }
  return 0;
}
