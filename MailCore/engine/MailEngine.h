#pragma once
#include <functional>
#include <string>

#include "engine/ConnectStage.h"
#include "model/Account.h"

namespace quillmere {

// The mail engine's facade.
class MailEngine {
 public:
  // Tries the settings for real on connections of its own: reach the IMAP
  // server (20 s), sign in (30 s), list the folders (30 s), then reach and
  // sign in to the SMTP server (20 s and 30 s). `stage` is called before
  // each step, on the calling thread. Throws ConnectFailure: unreachable
  // (connecting, or a sign-in that timed out), rejected, other (listing)
  // or sendingFailed. Touches no stored data. Blocks; any thread.
  static void verify(const Account& account, const std::string& password,
                     const std::function<void(ConnectStage)>& stage);
};

}  // namespace quillmere
