#pragma once
// One long conversation, open in the model: what the composer's
// benchmarks reply to.

#include <cstdio>
#include <functional>
#include <string>

#include "models/app/AppModel.h"
#include "store/Store.h"
#include "tests/support/StoreRows.h"
#include "tests/support/StoreSeed.h"
#include "tests/support/qt/QtWait.h"

namespace quillmere::bench {

// Stores a conversation of `count` messages ten minutes apart in the
// account "acct" (me@example.com), message n from "Person n % senders" with
// body(n), and opens it; false, said on stderr, if it never shows whole.
inline bool openLongConversation(AppModel& model, int count, int senders, const std::function<std::string(int)>& body,
                                 const std::string& recipientsJSON = {}) {
  Store& store = *model.store();
  testing::addTestAccount(store, "acct", "me@example.com");
  auto inbox = testing::addTestFolder(store, "acct", "INBOX", FolderRole::inbox);
  const double now = Date::now().secondsSince1970;
  for (int n = 0; n < count; ++n) {
    testing::TestMessage message;
    message.folderID = inbox;
    message.threadKey = "thread";
    message.messageID = "<m" + std::to_string(n) + "@example.org>";
    message.fromName = "Person " + std::to_string(n % senders);
    message.fromEmail = "p" + std::to_string(n % senders) + "@example.org";
    if (!recipientsJSON.empty()) message.toJSON = recipientsJSON;
    message.date = now - (count - n) * 600.0;
    auto row = testing::addTestMessage(store, message);
    store.saveBody(row, body(n), "");
  }
  model.setInboxSplit(InboxSplit::all);
  model.reload(false);
  if (!testing::waitUntil([&] { return !model.threads().empty() && !model.accounts().empty(); })) {
    std::fprintf(stderr, "the conversation did not arrive\n");
    return false;
  }
  model.setSelectedThreadID(model.threads().front().id());
  if (!testing::waitUntil([&] { return model.messages().size() == static_cast<size_t>(count); })) {
    std::fprintf(stderr, "the messages did not arrive\n");
    return false;
  }
  return true;
}

}  // namespace quillmere::bench
