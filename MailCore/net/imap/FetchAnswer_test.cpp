/*
 * Feeds hand-built FETCH lines to a FetchAnswer and checks what add() says of each line and how
 * many summaries reach the callback. A table covers the rules for keeping and dropping; a second
 * test watches the group sizes when no summary is ever complete. Neither looks inside a summary.
 */
#include "net/imap/FetchAnswer.h"

#include <gtest/gtest.h>

namespace quillmere::imap {
namespace {

// The flag list is empty but set, so it still counts as flags received; with `flags` false the
// line lacks the one item flagsOnly() asks for.
FetchData line(uint32_t sequence, std::optional<uint32_t> uid, bool flags = true) {
  FetchData data;
  data.sequenceNumber = sequence;
  data.uid = uid;
  if (flags) data.flags = std::vector<std::string>{};
  return data;
}

// What an answer keeps of each line, and what it hands on in the end.
TEST(FetchAnswer, KeepsTheSetAskedForAndDropsTheRest) {
  using Added = FetchAnswer::Added;
  struct Case {
    const char* name;
    FetchAnswer::Set set;
    std::vector<FetchData> lines;
    std::vector<Added> added;
    size_t handedOn;
  };
  // In the split case sequence 1 brings its UID first and its flags later, which makes one
  // summary; sequence 7 has neither a UID nor an earlier line, so it is a flag update of its own
  // and the total is 2.
  const Case cases[] = {
      {"sequence numbers outside the set", {false, 1, 3}, {line(1, 1), line(4, 4), line(9, std::nullopt)},
       {Added::newMessage, Added::dropped, Added::dropped}, 1},
      {"UIDs outside the set", {true, 10, 12}, {line(1, 10), line(2, 13), line(3, 9)},
       {Added::newMessage, Added::dropped, Added::dropped}, 1},
      {"a split message and a flag update", {true, 10, 12}, {line(1, 10, false), line(1, std::nullopt), line(7, std::nullopt)},
       {Added::newMessage, Added::more, Added::more}, 2},
      {"flag updates past the messages asked", {true, 10, 11},
       {line(5, std::nullopt), line(6, std::nullopt), line(7, std::nullopt), line(5, std::nullopt)},
       {Added::more, Added::more, Added::dropped, Added::more}, 2},
      {"more messages than asked", {true, 1, UINT32_MAX}, {line(1, 1), line(2, 2), line(3, 3)},
       {Added::newMessage, Added::newMessage, Added::tooManyMessages}, 2},
      {"n:* names the last message below n, once", {true, 20, UINT32_MAX}, {line(5, 17), line(4, 16), line(5, 17)},
       {Added::newMessage, Added::dropped, Added::more}, 1},
      {"the same message again", {false, 1, 2}, {line(1, 1), line(1, 1), line(1, 1)},
       {Added::newMessage, Added::more, Added::more}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    size_t handedOn = 0;
    FetchAnswer answer(c.set, FetchItems::flagsOnly(), 2, 100,
                       [&](std::vector<MessageSummary> group) { handedOn += group.size(); });
    std::vector<Added> added;
    for (const auto& data : c.lines) added.push_back(answer.add(data));
    // The count is complete only after this call, which hands out what is still held.
    answer.finish();
    EXPECT_EQ(added, c.added);
    EXPECT_EQ(handedOn, c.handedOn);
  }
}

// A message that never gets all it was asked for holds the others back no
// longer than four groups.
TEST(FetchAnswer, AnIncompleteMessageHoldsBackAtMostFourGroups) {
  std::vector<size_t> groups;
  FetchAnswer answer({true, 1, 1000}, FetchItems::headers(), 1000, 10,
                     [&](std::vector<MessageSummary> group) { groups.push_back(group.size()); });
  for (uint32_t n = 1; n <= 100; ++n) answer.add(line(n, n));  // flags but no envelope
  answer.finish();
  ASSERT_GE(groups.size(), 3u);
  // Four groups of ten make 40, so the 100 messages go out as 40, 40 and 20; the loop leaves out
  // the last group, which holds the remainder.
  for (size_t i = 0; i + 1 < groups.size(); ++i) EXPECT_EQ(groups[i], 40u);
}

}  // namespace
}  // namespace quillmere::imap
