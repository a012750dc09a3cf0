// threadCount against the lists it counts.
#include "store/ThreadCount.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "store/DemoData.h"
#include "store/Store.h"

namespace quillmere {
namespace {

using Scope = ThreadQuery::Scope;
constexpr double kNow = 1'700'000'000;

// The count is the length of the list without its limit, on every path a
// list takes (folder walk, summary statement, search, waiting), with the
// filters and the split; the demo's mailbox has every kind of row.
TEST(ThreadCount, IsTheLengthOfTheUnlimitedList) {
  Store store(std::nullopt);
  const Date now = Date::fromUnix(kNow);
  DemoData::seed(store, 600, now);
  const auto search = [&](const char* text) {
    return SearchQuery::parse(text, now, Calendar("UTC", Calendar::kMonday, "en_GB"));
  };
  auto query = [](ThreadQuery::Scope scope) {
    return ThreadQuery(scope, std::nullopt, false, SearchQuery(), std::nullopt, 10);
  };
  struct Case {
    const char* name;
    ThreadQuery query;
  };
  std::vector<Case> cases = {
      {"inbox", query(Scope::role(FolderRole::inbox))},
      {"sent", query(Scope::role(FolderRole::sent))},
      {"archive", query(Scope::role(FolderRole::archive))},
      {"starred", query(Scope::starred())},
      {"waiting", query(Scope::waiting())},
      {"search", ThreadQuery(Scope::role(FolderRole::inbox), std::nullopt, false, search("roadmap"), std::nullopt, 10)},
  };
  auto add = [&](const char* name, const std::function<void(ThreadQuery&)>& change) {
    ThreadQuery changed = query(Scope::role(FolderRole::inbox));
    change(changed);
    cases.push_back({name, changed});
  };
  add("people", [](ThreadQuery& q) { q.category = MailCategory::people; });
  add("updates", [](ThreadQuery& q) { q.category = MailCategory::updates; });
  add("unread", [](ThreadQuery& q) { q.unreadOnly = true; });
  add("attachments", [](ThreadQuery& q) { q.attachmentsOnly = true; });
  add("one account", [](ThreadQuery& q) { q.accountID = "demo-work"; });
  add("one folder", [&](ThreadQuery& q) { q.scope = Scope::folder(store.folders("demo-work").front().id); });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ThreadQuery whole = c.query;
    whole.limit = 100000;
    const auto listed = store.threads(whole, now).size();
    EXPECT_EQ(threadCount(store, c.query, now), static_cast<int>(listed));
    if (std::string(c.name) == "inbox") {
      EXPECT_GT(listed, 10u);  // more than the limit
    }
  }
}

}  // namespace
}  // namespace quillmere
