#pragma once
#include <vector>

#include "model/FolderRole.h"
#include "net/imap/ImapClient.h"

namespace quillmere::FolderRoles {

// The role of each of `selectable` (the listing's selectable mailboxes, in
// listing order): roles are handed out in the order inbox, sent, drafts,
// trash, junk, archive; for each, a special-use attribute wins over a name,
// archive falls back to the all-mail mailbox, and a mailbox keeps the first
// role it gets. Every other mailbox is `other`. Pure.
std::vector<FolderRole> assign(const std::vector<imap::Mailbox>& selectable);

}  // namespace quillmere::FolderRoles
