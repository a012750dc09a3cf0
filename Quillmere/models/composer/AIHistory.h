#pragma once

#include <optional>
#include <vector>

#include <QString>

namespace quillmere {

// The versions of a composer's body that the AI writer's undo and redo move
// between, oldest first, and the one the body shows (the cursor). The
// first entry is the body before the first run; later ones are completed AI
// texts, texts the user edited before a later run, and partial texts kept
// by Stop. A value type; main thread like its composer.
class AIHistory {
 public:
  const std::vector<QString>& entries() const { return entries_; }
  int cursor() const { return cursor_; }
  int count() const { return static_cast<int>(entries_.size()); }
  bool canUndo() const { return cursor_ > 0; }
  bool canRedo() const { return cursor_ < count() - 1; }

  // A run starts over `body`: the first run records it; a body edited since
  // the version at the cursor replaces every later version; otherwise the
  // later versions stay until a run completes.
  void checkpoint(const QString& body);
  // A run completed with `body`: it replaces every version after the cursor.
  void complete(const QString& body);
  // Stop left `body`: recorded as a completed run's unless the last version
  // (not the one at the cursor) already holds it.
  void keep(const QString& body);
  // Undo (-1) or redo (+1): the version the body now shows, absent when
  // there is none that way.
  std::optional<QString> step(int delta);

 private:
  void replaceAfterCursor(const QString& body);

  std::vector<QString> entries_;
  int cursor_ = 0;
};

}  // namespace quillmere
