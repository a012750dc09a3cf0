#include "engine/AccountSession.h"

namespace quillmere {

void AccountSession::prefetchBodies(imap::ImapClient&) {}
void AccountSession::fetchBodies(const std::vector<MessageLocation>&, imap::ImapClient&) {}

}  // namespace quillmere
