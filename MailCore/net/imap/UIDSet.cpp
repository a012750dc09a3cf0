/*
 * Converts between lists of message numbers and IMAP's compact set text. A UIDSet is sorted and
 * free of duplicates from construction on, which text relies on to find runs, while expand returns
 * a plain vector that keeps the order and repeats of its input.
 */
#include "net/imap/UIDSet.h"

#include <algorithm>

#include "base/WholeNumber.h"

namespace quillmere::imap {

UIDSet::UIDSet(std::vector<uint32_t> uids) : uids_(std::move(uids)) {
  std::sort(uids_.begin(), uids_.end());
  uids_.erase(std::unique(uids_.begin(), uids_.end()), uids_.end());
}

std::string UIDSet::text() const {
  std::string out;
  for (size_t i = 0; i < uids_.size();) {
    size_t j = i;
    while (j + 1 < uids_.size() && uids_[j + 1] == uids_[j] + 1) ++j;
    if (!out.empty()) out += ',';
    out += std::to_string(uids_[i]);
    if (j > i) out += ':' + std::to_string(uids_[j]);
    i = j + 1;
  }
  return out;
}

std::optional<std::vector<uint32_t>> UIDSet::expand(std::string_view text, size_t maxCount) {
  std::vector<uint32_t> out;
  auto number = [](std::string_view digits) -> std::optional<uint32_t> {
    auto value = decimalDigits(digits, UINT32_MAX);
    // Message numbers start at 1, so 0 makes the whole set malformed.
    if (!value || *value == 0) return std::nullopt;
    return static_cast<uint32_t>(*value);
  };
  size_t start = 0;
  // With <= a trailing comma still yields one last, empty item to parse.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    std::string_view item = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    size_t colon = item.find(':');
    auto first = number(item.substr(0, colon));
    auto last = colon == std::string_view::npos ? first : number(item.substr(colon + 1));
    if (!first || !last) return std::nullopt;
    // "4:2" is the same range as "2:4".
    uint64_t low = std::min(*first, *last), high = std::max(*first, *last);
    // Checked before the range is written out, so "1:4294967295" costs nothing when refused. The
    // 64-bit types also let the loop below end when high is the largest 32-bit number.
    if (out.size() + (high - low + 1) > maxCount) return std::nullopt;
    for (uint64_t u = low; u <= high; ++u) out.push_back(static_cast<uint32_t>(u));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

}  // namespace quillmere::imap
