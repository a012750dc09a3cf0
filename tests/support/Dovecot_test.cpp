#include "tests/support/Dovecot.h"

#include <gtest/gtest.h>

#include "net/imap/ImapClient.h"
#include "tests/support/ScriptedImapServer.h"

namespace quillmere::testing {
namespace {

// Tests running side by side choose their ports alike: one may take the port
// the server was about to listen on. The fixture then starts on other ports,
// and what a test reaches is this server, signed in as its user.
TEST(DovecotFixture, APortAnotherProgramAnswersOnIsNotTakenForTheServer) {
  TestCA::shared().trust();
  ScriptedImapServer impostor("* OK [CAPABILITY IMAP4rev1] another server\r\n",
                              [](const std::string&) { return std::string("$TAG NO not this one\r\n"); });
  Dovecot::Options options;
  options.imapPort = impostor.port();
  Dovecot server(options);
  EXPECT_NE(server.imapPort(), impostor.port());
  imap::ConnectionSettings settings;
  settings.host = Dovecot::kHost;
  settings.port = server.imapPort();
  settings.security = ConnectionSecurity::startTLS;
  imap::ImapClient client(settings);
  client.connect();
  client.login("alice", "alice-password");
  EXPECT_TRUE(client.isConnected());
  client.logout();
}

}  // namespace
}  // namespace quillmere::testing
