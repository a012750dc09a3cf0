#pragma once

#include <QString>

namespace quillmere {

class AppModel;

namespace TriageKeys {

// The single keys of triage, by Qt key code and the text the key typed
// (Shift applied: "E" and "#"), compared lower-cased as a whole. Escape
// leaves triage; "e" archives, "#" trashes, "h" snoozes until tomorrow
// morning and "s" stars the open conversation; "r" replies to it; "j" and
// "k" step the selection; "z" runs the toast's Undo. Main thread only.

// The key is one of the above.
bool isKnown(int key, const QString& text);

// Performs the key's operation on the model, the conversation commands
// through the command registry; the open conversation is read once, when
// the key arrives. True when the key is one of triage's, which is then
// consumed even when there was nothing to act on.
bool handle(AppModel& app, int key, const QString& text);

}  // namespace TriageKeys
}  // namespace quillmere
