/*
 * Works out which rows left, came or changed between two row lists by comparing their keys as
 * text. It covers updates that matchRows cannot, where some rows left while others came.
 */
#include "models/list/ThreadTableDiff.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>

namespace quillmere {

std::optional<RowChange> diffRows(const std::vector<TableRow>& before, const std::vector<TableRow>& after) {
  // Bundles reload as a whole, as a same-length change does.
  const auto hasBundle = [](const std::vector<TableRow>& rows) {
    return std::any_of(rows.begin(), rows.end(), [](const TableRow& row) { return bundleIn(row) != nullptr; });
  };
  if (hasBundle(before) || hasBundle(after)) return std::nullopt;
  std::vector<std::string> beforeKeys, afterKeys;
  beforeKeys.reserve(before.size());
  afterKeys.reserve(after.size());
  for (const auto& row : before) beforeKeys.push_back(rowKey(row));
  for (const auto& row : after) afterKeys.push_back(rowKey(row));
  const std::unordered_set<std::string_view> inBefore(beforeKeys.begin(), beforeKeys.end());
  const std::unordered_set<std::string_view> inAfter(afterKeys.begin(), afterKeys.end());
  // A set smaller than its list means a repeated key.
  if (inBefore.size() != before.size() || inAfter.size() != after.size()) return std::nullopt;

  RowChange change;
  for (size_t i = 0; i < before.size(); ++i)
    if (!inAfter.count(beforeKeys[i])) change.removed.push_back(i);
  for (size_t i = 0; i < after.size(); ++i)
    if (!inBefore.count(afterKeys[i])) change.inserted.push_back(i);
  // The kept rows, walked side by side, must pair up key for key.
  size_t i = 0;
  // Before a, b, c and after a, c, d: `i` skips b, c meets c, and d is passed over as new. Keys
  // are unique by now, so both sides keep equally many rows and `i` stays in range.
  for (size_t j = 0; j < after.size(); ++j) {
    if (!inBefore.count(afterKeys[j])) continue;
    while (!inAfter.count(beforeKeys[i])) ++i;
    if (beforeKeys[i] != afterKeys[j]) return std::nullopt;
    if (!(before[i] == after[j])) change.changed.push_back(j);
    ++i;
  }
  return change;
}

}  // namespace quillmere
