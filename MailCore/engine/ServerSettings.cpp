#include "engine/ServerSettings.h"

namespace quillmere {

imap::ConnectionSettings imapSettings(const Account& account) {
  imap::ConnectionSettings settings;
  settings.host = account.imapHost;
  settings.port = account.imapPort;
  settings.security = account.imapSecurity;
  settings.limits.bufferLimit = 1048576;
  return settings;
}

SmtpClient::Options smtpOptions(const Account& account) {
  SmtpClient::Options options;
  options.host = account.smtpHost;
  options.port = account.smtpPort;
  options.security = account.smtpSecurity;
  return options;
}

}  // namespace quillmere
