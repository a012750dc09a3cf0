#pragma once

#include "model/Account.h"
#include "model/OutgoingMessage.h"
#include "net/smtp/Email.h"

namespace quillmere {

// The message value that is sent and appended: From is the message's
// fromAddress (else the account's address) under the account's display name;
// In-Reply-To and one References header when the message has them; its own
// Message-ID when that is well formed, else a new one in the domain of the
// account's address. Bcc recipients receive it but never appear in it.
// Never fails.
Email makeEmail(const OutgoingMessage& message, const Account& account);

}  // namespace quillmere
