// The settings panes' main-thread work: "Apply to Inbox Now" from the Rules
// pane over five inboxes of 5,000 messages with 20 rules; one keystroke in
// a snippet with 50 snippets stored (the whole list written each time); and
// showing the AI pane over a models folder of about 3 GB (sparse files) to
// rescan.
//
// Usage: bench_SettingsPanes
#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

#include "bench/AppBenchDatabase.h"
#include "bench/BenchTiming.h"
#include "local-model/LocalModelSpec.h"
#include "models/settings/AISettingsModel.h"
#include "models/app/AppModel.h"
#include "models/ai/LocalAIManager.h"
#include "models/settings/RulesSettingsModel.h"
#include "models/settings/SnippetSettingsModel.h"
#include "models/ai/SystemModel.h"
#include "store/Store.h"
#include "tests/support/StoreRows.h"
#include "tests/support/qt/QtWait.h"
#include "tests/support/TempDir.h"

using namespace quillmere;
using bench::millisecondsSince;
using bench::quantile;
using bench::SteadyClock;

namespace {

// Three loops time the settings models by calling their methods directly, without a window or QML.
// The database is filled first, then a single AppModel opened over it serves both the rules and
// the snippet pane; the AI pane works on its own folder and settings file. All three loops collect
// into the same vector, which has to be cleared before the next one starts. Goals are printed
// beside the results and do not affect the exit status.
constexpr int kInboxes = 5;
constexpr int kPerInbox = 5000;

// Each inbox is filled by a single statement that counts from 1 to 5,000. Every tenth subject is
// an invoice, so there are 500 per inbox and 2,500 in all.
void populate(Store& store) {
  for (int a = 0; a < kInboxes; ++a) {
    const std::string account = "acct" + std::to_string(a);
    testing::addTestAccount(store, account, account + "@example.com");
    auto inbox = testing::addTestFolder(store, account, "INBOX", FolderRole::inbox);
    testing::addTestFolder(store, account, "Archive", FolderRole::archive);
    store.writer().write([&](sql::Connection& c) {
      // The placeholders are filled in order: the count, the account, the folder, and the account
      // again inside the message id, which keeps ids distinct between inboxes. Row 20 of acct1
      // becomes <acct1-20@bench>, "Invoice 20", from sender20. Dates fall by a second per row, so
      // uid 1 is the newest.
      c.run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)\n"
            "INSERT INTO message (accountId, folderId, uid, messageId, threadKey, subject, fromEmail, date)\n"
            "SELECT ?, ?, i, '<' || ? || '-' || i || '@bench>', 't' || i,\n"
            "  CASE WHEN i % 10 = 0 THEN 'Invoice ' || i ELSE 'Hello there ' || i END,\n"
            "  'sender' || (i % 50) || '@example.org', 1700000000 - i FROM n",
            kPerInbox, account, inbox, account);
    });
  }
}

// runs must not be empty, as the result of max_element is dereferenced.
void report(const char* what, std::vector<double> runs, double goal) {
  std::printf("%s: median %.2f ms, slowest %.2f ms (goal < %.0f ms)\n", what, quantile(runs, 0.5),
              *std::max_element(runs.begin(), runs.end()), goal);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  testing::prepareHeadlessEnvironment();
  QCoreApplication application(argc, argv);
  testing::TempDir home("quillmere-bench");
  bench::useBenchHome(home);
  {
    // The inner scope closes this store before AppModel opens the same directory.
    Store store(home / "data" / "mail.sqlite");
    populate(store);
  }
  AppModelOptions options;
  options.directory = home / "data";
  AppModel model(options);

  // Rules: 19 that match nothing, one that stars the invoices (the same
  // work on every run).
  RulesSettingsModel rules;
  rules.setApp(&model);
  std::vector<MailRule> list;
  for (int i = 0; i < 19; ++i)
    list.push_back(MailRule::make("Rule " + std::to_string(i),
                                  {MailRule::Condition::make(MailRule::Field::subject, MailRule::Match::contains,
                                                             "nothing-" + std::to_string(i))},
                                  {MailRule::Action::markRead}));
  list.push_back(MailRule::make("Invoices", {MailRule::Condition::make(MailRule::Field::subject,
                                                                       MailRule::Match::contains, "invoice")},
                                {MailRule::Action::star}));
  model.setRules(list);
  std::vector<double> runs;
  for (int run = 0; run < 7; ++run) {
    auto start = SteadyClock::now();
    rules.applyToInbox();
    runs.push_back(millisecondsSince(start));
  }
  // Shows the pane's own result text after the last run, as a check on what the timed calls did.
  std::printf("(%s)\n", rules.applyResult().toUtf8().constData());
  report("Apply to Inbox Now, 5 inboxes of 5,000, 20 rules", runs, 300);

  // Snippets: 50 of about 400 characters, one keystroke at a time.
  std::vector<Snippet> snippets;
  for (int i = 0; i < 50; ++i)
    snippets.push_back({UUID::random(), "Snippet " + std::to_string(i), std::string(400, 'a' + i % 26)});
  model.setSnippets(snippets);
  SnippetSettingsModel pane;
  pane.setApp(&model);
  const QString id = pane.ids()[25];
  QString typed;
  runs.clear();
  for (int key = 0; key < 100; ++key) {
    // Each keystroke passes the whole text so far, not just the new character, so the calls carry
    // from 1 to 100 characters.
    typed += QChar('a' + key % 26);
    auto start = SteadyClock::now();
    pane.setText(id, typed);
    runs.push_back(millisecondsSince(start));
  }
  report("a snippet keystroke with 50 snippets", runs, 16);

  // The AI pane shown over the catalog's models, installed (sparse files of
  // their full size), plus the partial and foreign files a folder collects.
  const auto catalog = LocalModels::catalog();
  const auto folder = home / "Models";
  std::filesystem::create_directories(folder);
  std::int64_t total = 0;
  for (const auto& spec : catalog) {
    const auto file = folder / spec.filename();
    { std::ofstream(file, std::ios::binary) << "GGUF"; }
    // Growing the file sets its length without writing the data, so gigabytes of models take
    // little time and, where the file system supports sparse files, little space. The stream above
    // is already closed, so its four bytes are in place.
    std::filesystem::resize_file(file, static_cast<std::uintmax_t>(spec.bytes));
    total += spec.bytes;
  }
  { std::ofstream(folder / "notes.txt") << "not a model"; }
  LocalAIManager manager(LocalAIManager::Environment{
      .settings = Settings(home / "ai.json"), .folder = folder, .catalog = catalog, .runnerThreads = 1});
  AISettingsModel ai(manager, SystemModel::platform());
  runs.clear();
  for (int run = 0; run < 20; ++run) {
    auto start = SteadyClock::now();
    // The rows are read inside the timed span, so the figure covers building them as well as the
    // rescan.
    ai.shown();
    auto rows = ai.rows();
    runs.push_back(millisecondsSince(start));
    // There must be one row per catalog entry; notes.txt may not add one. A mismatch ends the
    // program before this figure is printed.
    if (rows.size() != static_cast<int>(catalog.size())) return 1;
  }
  std::printf("(models folder: %.2f GB)\n", static_cast<double>(total) / 1e9);
  report("showing the AI pane (rescan and rows)", runs, 50);
  return 0;
}
