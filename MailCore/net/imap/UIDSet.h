#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::imap {

// A set of UIDs (or sequence numbers) in IMAP's compact form: "1:3,7,9:10".
// Any thread (a value).
class UIDSet {
 public:
  UIDSet() = default;
  explicit UIDSet(std::vector<uint32_t> uids);

  bool empty() const { return uids_.empty(); }
  size_t size() const { return uids_.size(); }
  const std::vector<uint32_t>& uids() const { return uids_; }  // sorted, no duplicates

  std::string text() const;

  // Expands a set the server sent ("4:6,9"), in the order written (servers
  // list COPYUID sets in matching order). "*" is not accepted. Absent when
  // malformed or when it would hold more than maxCount numbers.
  static std::optional<std::vector<uint32_t>> expand(std::string_view text, size_t maxCount);

 private:
  std::vector<uint32_t> uids_;
};

}  // namespace quillmere::imap
