#pragma once
// The store writer's statements by stage, as SQLite profiles them in the
// run itself: the full-text update (what the index read from its view, and
// its rows), the commits, the statements a benchmark names as its rows, and
// the rest.

#include <sqlite3.h>

#include <initializer_list>
#include <string_view>
#include <vector>

#include "store/Store.h"

namespace quillmere::bench {

class WriterStages {
 public:
  // rowStatements: the starts of the statements counted as rows; none
  // counts every statement outside the other stages as rows.
  explicit WriterStages(std::initializer_list<std::string_view> rowStatements = {}) : rowStatements_(rowStatements) {}

  // Profiles store's writer until stop(); the stages must outlive that.
  void start(Store& store) {
    store.writer().write([&](sql::Connection& c) { sqlite3_trace_v2(c.handle(), SQLITE_TRACE_PROFILE, profile, this); });
  }
  static void stop(Store& store) {
    store.writer().write([](sql::Connection& c) { sqlite3_trace_v2(c.handle(), 0, nullptr, nullptr); });
  }

  double rows = 0;
  double fullText = 0;
  double commit = 0;
  double other = 0;
  int commits = 0;

 private:
  static int profile(unsigned kind, void* context, void* statement, void* nanoseconds) {
    if (kind != SQLITE_TRACE_PROFILE) return 0;
    auto& stages = *static_cast<WriterStages*>(context);
    const double seconds = static_cast<double>(*static_cast<sqlite3_int64*>(nanoseconds)) / 1e9;
    const std::string_view text = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    if (text.starts_with("INSERT INTO message_fts") || text.find("FROM message_text") != std::string_view::npos) {
      stages.fullText += seconds;
    } else if (text.starts_with("COMMIT")) {
      stages.commit += seconds;
      ++stages.commits;
    } else if (stages.isRow(text)) {
      stages.rows += seconds;
    } else {
      stages.other += seconds;
    }
    return 0;
  }

  bool isRow(std::string_view text) const {
    if (rowStatements_.empty()) return true;
    for (auto start : rowStatements_) {
      if (text.starts_with(start)) return true;
    }
    return false;
  }

  std::vector<std::string_view> rowStatements_;
};

}  // namespace quillmere::bench
