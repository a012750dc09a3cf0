#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace quillmere {

// Rows go in several to one statement: each statement that may fail halfway
// (a unique key, triggers) journals every page it changes, so rows that
// share pages journal them once, not once per row. Statements take 32, 16,
// 8, 4, 2 or 1 rows, so a handful of texts are prepared (store-internal).
class MultiRowStatement {
 public:
  static constexpr size_t kMostRows = 32;

  // The texts of `head`, then `row` repeated (joined by ", "), then `tail`,
  // for each count of rows a statement takes.
  MultiRowStatement(const char* head, const char* row, const char* tail) {
    for (size_t count = 1; count <= kMostRows; count *= 2) {
      texts_[count] = head;
      for (size_t i = 0; i < count; ++i) texts_[count] += (i ? ", " : "") + std::string(row);
      texts_[count] += tail;
    }
  }
  const std::string& forRows(size_t count) const { return texts_[count]; }

  // The rows the next statement takes of `remaining`: the largest power of
  // two of at most `remaining` and kMostRows.
  static size_t nextChunk(size_t remaining) {
    size_t rows = kMostRows;
    while (rows > remaining) rows /= 2;
    return rows;
  }

 private:
  std::array<std::string, kMostRows + 1> texts_;
};

}  // namespace quillmere
