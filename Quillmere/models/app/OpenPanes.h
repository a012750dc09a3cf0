#pragma once

namespace quillmere {

class AppModel;

// What stands in the reader's place, decided from the application model's
// state: shared by the window's layout and the reader pane. Main thread.
namespace OpenPanes {

// A reply being written under the open conversation: a composer with the
// replied row while the conversation it answers is open.
bool hasInlineReply(const AppModel& model);
// Any other open composer fills the pane.
bool showsFullComposer(const AppModel& model);
// The conversation's assistant panel stands beside the pane: the model
// wants it, a conversation is open and no composer fills the pane.
bool presentsThreadAssistant(const AppModel& model);

}  // namespace OpenPanes
}  // namespace quillmere
