/*
 * Answers from the model's composer and open conversation at each call, storing nothing;
 * hasInlineReply decides first and the other two build on it.
 */
#include "models/app/OpenPanes.h"

#include "models/app/AppModel.h"

namespace quillmere::OpenPanes {

bool hasInlineReply(const AppModel& model) {
  const auto& draft = model.composer();
  // A reply to a conversation other than the open one fails here, so it fills the pane.
  return draft && draft->repliedRowID && model.openThread() && draft->repliedThreadID == model.openThread()->id();
}

bool showsFullComposer(const AppModel& model) { return model.composer() && !hasInlineReply(model); }

bool presentsThreadAssistant(const AppModel& model) {
  return model.showsThreadAssistant() && model.openThread() && !showsFullComposer(model);
}

}  // namespace quillmere::OpenPanes
