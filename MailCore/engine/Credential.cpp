/*
 * Picks the secret for a login: the password as given or, for a Microsoft OAuth account, an access
 * token, in which case `password` is ignored and a failure to get the token becomes a
 * ConnectFailure.
 */
#include "engine/ConnectFailure.h"
#include "engine/MicrosoftOAuth.h"
#include "engine/MicrosoftTokens.h"
#include "engine/SessionServices.h"

namespace quillmere {

std::string credentialForLogin(const Account& account, const std::string& password) {
  if (account.authKind != AuthKind::microsoftOAuth) return password;
  try {
    return MicrosoftTokens::shared().accessToken(account);
  } catch (const MicrosoftOAuth::Failure& failure) {
    if (failure.kind() == MicrosoftOAuth::Failure::Kind::network) {
      // Names the token service's host, not the mail server's, as that is the one that could not
      // be reached.
      throw ConnectFailure::unreachable(MicrosoftOAuth::Configuration::standard().host);
    }
    throw ConnectFailure::rejected();
  } catch (...) {
    throw ConnectFailure::rejected();
  }
}

}  // namespace quillmere
