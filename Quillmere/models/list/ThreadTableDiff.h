#pragma once

#include <optional>
#include <vector>

#include "models/list/ThreadTable.h"

namespace quillmere {

// Rows that left and rows that came at once (archiving one conversation of a
// full page brings the next one in at its end): the positions in `before`
// of the rows whose keys `after` lacks, the positions in `after` of the rows
// new to it, and the positions in `after` of the kept rows that differ.
struct RowChange {
  std::vector<size_t> removed;
  std::vector<size_t> inserted;
  std::vector<size_t> changed;
};
// Absent unless the kept rows stand in the same order on both sides, no key
// appears twice on either and neither holds a bundle.
std::optional<RowChange> diffRows(const std::vector<TableRow>& before, const std::vector<TableRow>& after);

}  // namespace quillmere
