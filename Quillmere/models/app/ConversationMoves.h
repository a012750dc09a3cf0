#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

#include "models/app/ModelContext.h"
#include "models/app/Toast.h"
#include "store/Store.h"

namespace quillmere {

class Toasts;

// The one write path of the moves the user asks for on conversations:
// single and bulk moves, archiving a sender's mail, the assistant's
// "Archive all" and the notifications' Archive. A batch is written in one
// transaction; what it reports is what really moved, its Undo takes back
// exactly that, and a group the database refuses shows the failure toast
// once and logs its reason. Main thread only; `toasts` must outlive it.
class ConversationMoves : public QObject {
  Q_OBJECT

 public:
  // What a list action's moves changed, in the order they ran: each moved
  // row with the folder it was in before.
  using UndoRecord = std::vector<Store::MovedMessage>;

  struct Outcome {
    UndoRecord record;
    // The groups that moved at least one row.
    size_t moved = 0;
    // The groups whose write failed, by index; nothing of them moved.
    std::vector<size_t> failed;
  };

  struct Request {
    std::vector<Store::MoveGroup> groups;
    Store::MoveTarget to;
    // The failure toast's sentence ("Couldn't move these conversations.").
    std::string failure;
    // Nudged after the move and after its Undo; every account when absent.
    std::optional<std::string> account;
    // The toast once every group went through and something moved, given
    // the outcome; none for no toast (and so no Undo).
    std::function<std::optional<Toast>(const Outcome&)> success;
    // Runs after an Undo has put the rows back.
    std::function<void()> afterUndo;
  };

  ConversationMoves(ModelContext context, Toasts& toasts, QObject* parent = nullptr);

  // Moves the groups (Store::moveGroups) and ends the action: with anything
  // moved, nudges; when a group failed, logs each reason and shows the
  // failure toast once, whose "Undo" takes back what did move; else offers
  // the success toast with "Undo". Nothing moved and nothing failed shows
  // nothing.
  Outcome run(Request request);

  // Puts each row of the record back into its previous folder (failures
  // skipped), then nudges `account`, or every account when absent.
  void undo(const UndoRecord& record, const std::optional<std::string>& account);

 private:
  ModelContext context_;
  Toasts& toasts_;
};

}  // namespace quillmere
