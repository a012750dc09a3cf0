#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include <QObject>

#include "desktop/SearchIndex.h"
#include "model/Date.h"
#include "store/IndexFeedItems.h"

namespace quillmere {

class Store;

// Feeds stored messages to the desktop's search (our own SearchIndex, which
// the search provider serves) and takes them out again. A run indexes, off
// the main thread, batches of 400 messages the store reports as not yet
// indexed until about 5000 are done, and starts at most once in 20 seconds
// and never beside another run. Item identifiers are "account|thread
// key|row id", the domain the account id. Main thread only, except where
// a member says otherwise.
class SpotlightIndexer : public QObject {
  Q_OBJECT

 public:
  static constexpr int kBatch = 400;
  static constexpr int kRunLimit = 5000;
  static constexpr double kSpacing = 20;  // seconds between the starts of two runs
  static constexpr const char* kContentType = "message/rfc822";

  SpotlightIndexer(std::shared_ptr<SearchIndex> index, Clock clock, QObject* parent = nullptr);

  // The setting "indexInSpotlight": on unless it holds false.
  static bool isEnabled();
  // Starts a run over the store unless switched off, running, or within
  // 20 seconds of the last start. Failures end the run silently, and so
  // does the application's end (the task's stop token), between messages;
  // what was not marked indexed is offered again by a later run.
  void run(const std::shared_ptr<Store>& store);
  bool isRunning() const { return running_; }
  Date lastRun() const { return lastRun_; }

  static SearchItem item(const Indexable& message);
  // Deletes the account's items; failures are ignored.
  void removeItems(const std::string& accountID);
  // Deletes every item and clears the store's indexed marks (when a store
  // is given), so that everything counts as not indexed again; failures
  // are ignored. A run under way writes nothing after this.
  void removeAll(const std::shared_ptr<Store>& store);
  // The account id and thread key of an item's identifier; none with fewer
  // than three "|"-separated parts. A thread key holding "|" comes back whole.
  static std::optional<std::pair<std::string, std::string>> threadID(const std::string& identifier);

  const std::shared_ptr<SearchIndex>& index() const { return index_; }

 Q_SIGNALS:
  // A run ended (whatever the reason); `indexed` messages were marked.
  void runFinished(int indexed);

 private:
  // Held by a run while it writes a batch and by removeAll while it
  // empties, so that no batch lands after everything was taken out.
  struct Gate {
    std::mutex lock;
    int generation = 0;  // guarded by lock; removeAll counts up
  };

  std::shared_ptr<SearchIndex> index_;
  std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
  Clock clock_;
  bool running_ = false;
  Date lastRun_ = Date::fromReferenceDate(-63113904000);  // the distant past
};

}  // namespace quillmere
