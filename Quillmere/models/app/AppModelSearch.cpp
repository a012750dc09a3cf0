// The desktop's search: the switch that feeds it and opening what it found.
#include "models/app/AppModel.h"
#include "models/app/SpotlightIndexer.h"

namespace quillmere {

void AppModel::setIndexInSpotlight(bool on) {
  writeSetting("indexInSpotlight", on);
  if (on) {
    spotlightIndexer_->run(store_);
  } else {
    // Only the database on disk carries marks worth clearing: the demo's
    // in-memory one is never indexed.
    spotlightIndexer_->removeAll(persistentStore_);
  }
}

void AppModel::openSearchResult(const std::string& identifier) {
  auto thread = SpotlightIndexer::threadID(identifier);
  if (!thread) return;
  desktop_->raiseMainWindow();
  reveal(thread->first, thread->second);
}

}  // namespace quillmere
