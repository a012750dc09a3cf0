#pragma once

#include <optional>
#include <string>
#include <variant>

#include "model/ThreadSummary.h"
#include "store/FolderRecord.h"

namespace quillmere {

// Which folder sheet the shell presents: a new folder (in an account, under
// a parent, filing a conversation once it exists) or renaming one.
struct FolderSheet {
  struct Create {
    std::optional<std::string> accountID;
    std::optional<FolderRecord> parent;
    std::optional<ThreadSummary> thenFile;
    bool operator==(const Create&) const = default;
  };
  struct Rename {
    FolderRecord folder;
    bool operator==(const Rename&) const = default;
  };

  std::variant<Create, Rename> sheet;

  // "new|<account>|<parent row id or 0>|<conversation id>", "rename|<row id>".
  std::string id() const {
    if (const auto* create = std::get_if<Create>(&sheet)) {
      return "new|" + create->accountID.value_or("") + "|" + std::to_string(create->parent ? create->parent->id : 0) +
             "|" + (create->thenFile ? create->thenFile->id() : "");
    }
    return "rename|" + std::to_string(std::get<Rename>(sheet).folder.id);
  }
  bool operator==(const FolderSheet&) const = default;
};

}  // namespace quillmere
