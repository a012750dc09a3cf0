#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "store/SummaryStatement.h"
#include "store/sql/Connection.h"

namespace quillmere {

// Picks the conversations of a list by walking its folders' newest rows
// (store-internal; runs inside the caller's read). Each folder is read
// newest first through (folderId, date) in chunks that grow from its share
// of the list (a few dozen rows at most), each below the last row read, and
// only while it could hold the newest row not yet taken; the rows moved
// into the folders locally are read once. The folders are merged newest first, conversations
// taken in the order of their newest accepted row, and reading stops as
// soon as the list is full: a list of the newest mail reads little more
// than its own rows.
struct NewestRowWalk {
  struct Row {
    std::int64_t id;
    std::string accountID;
    std::string threadKey;
    double date;
  };

  std::vector<std::int64_t> folderIDs;  // the listed folders, never empty
  std::string condition;                // " AND ..." over `m`, or empty
  std::vector<sql::Value> conditionArgs;
  // Rows the list leaves out although the condition passes them, by row id;
  // a row passed over here does not place its conversation, and is read no
  // further than its id and date.
  std::function<bool(std::int64_t)> acceptsRow;
  // Conversations the list leaves out, asked once per conversation with its
  // first row and its conversation id.
  std::function<bool(const Row&, const std::string&)> acceptsConversation;
  // How many conversations could be taken at most, when known: the walk
  // stops once all of them are placed. Asked at every step, so a filter
  // that learns the number while the walk runs can tell it.
  std::function<size_t()> reachable;

  ConversationKeys pick(sql::Connection& c, int limit) const;
};

}  // namespace quillmere
