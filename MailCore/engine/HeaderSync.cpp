#include "engine/AccountSession.h"

namespace quillmere {

void AccountSession::syncFolder(const FolderRecord&, imap::ImapClient&) {}
void AccountSession::backfill(imap::ImapClient&) {}

}  // namespace quillmere
