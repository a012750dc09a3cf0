// The Accounts pane offscreen over 20 accounts: opening it (its models and
// QML, the first account's editor included) until its first frame, and one
// keystroke in an identity field of the editor (the view model's work and
// the restart of the half-second wait before saving). Prints milliseconds:
// median and worst of runs.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "models/app/AppModel.h"
#include "models/settings/AccountsSettingsModel.h"
#include "tests/support/StoreSeed.h"
#include "tests/support/TempDir.h"
#include "views/testing/ViewWindow.h"

Q_IMPORT_QML_PLUGIN(QuillmerePlugin)

using namespace quillmere;

namespace {

constexpr int kAccounts = 20;
constexpr int kRuns = 15;
constexpr int kKeystrokes = 2000;

// The first run also loads and compiles the components: the worst figure.
void report(const char* what, const std::vector<double>& runs, const char* format, double goal) {
  std::printf(format, what, bench::quantile(runs, 0.5), bench::quantile(runs, 0.9),
              *std::max_element(runs.begin(), runs.end()), goal);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
  QGuiApplication application(argc, argv);
  testing::ScopedHome home;

  // The accounts reach the model as its observation would hand them over;
  // no engine runs, so nothing connects.
  AppModel::Options options;
  options.directory = home.home() / "data";
  AppModel model(options);
  Store::Snapshot snapshot;
  for (int a = 0; a < kAccounts; ++a) {
    Account account = testing::makeAccount("acct" + std::to_string(a), "me" + std::to_string(a) + "@example.com");
    account.signature = "Best,\nMe " + std::to_string(a);
    account.aliases = {"alias" + std::to_string(a) + "@example.com"};
    snapshot.accounts.push_back(account);
  }
  model.apply(snapshot);

  QQmlEngine engine;
  testing::prepareViewEngine(engine);
  std::vector<double> opens;
  for (int run = 0; run < kRuns; ++run) {
    QQuickWindow window;
    window.resize(700, 540);
    window.show();
    QElapsedTimer timer;
    timer.start();
    QString error;
    auto view = testing::createView(engine, "AccountsSettings {}",
                                     {{QStringLiteral("model"), QVariant::fromValue(&model)}}, error);
    if (!view) {
      std::fprintf(stderr, "Couldn't create the pane: %s\n", qPrintable(error));
      return 1;
    }
    view->setParentItem(window.contentItem());
    view->setSize(QSizeF(700, 540));
    window.grabWindow();
    opens.push_back(timer.nsecsElapsed() / 1e6);
    auto* pane = view->findChild<AccountsSettingsModel*>();
    if (!pane || !pane->editor() || pane->rows().size() != kAccounts) {
      std::fprintf(stderr, "The pane did not show the first account's editor\n");
      return 1;
    }
  }

  // Keystrokes in "Your name", without the view (the form's bindings are
  // the view's own cost, measured by opening it).
  AccountsSettingsModel pane;
  pane.setApp(&model);
  pane.appeared();
  AccountEditorModel* editor = pane.editor();
  std::vector<double> keys;
  QString typed;
  for (int i = 0; i < kKeystrokes; ++i) {
    typed += QChar(u'a' + i % 26);
    QElapsedTimer timer;
    timer.start();
    editor->setDisplayName(typed);
    keys.push_back(timer.nsecsElapsed() / 1e6);
  }

  report("open the Accounts pane with 20 accounts to its first frame", opens,
         "%s: median %.1f ms, 90th percentile %.1f ms, worst %.1f ms (goal < %.0f ms)\n", 100);
  report("one keystroke in an identity field", keys, "%s: median %.4f ms, 90th percentile %.4f ms, worst %.3f ms (goal < %.0f ms)\n", 1);
  return 0;
}
