#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/imap/ImapClient.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCA.h"

namespace quillmere::testing {

// A Dovecot IMAP server of our own for the tests: config, users, mail and
// logs in a temporary folder, listening on free ports of 127.0.0.1 (plain
// with STARTTLS, and implicit TLS), with a certificate from the test CA.
// Runs as the current user; as root the login and mail processes run as the
// packaged unprivileged users, since Dovecot refuses root for them.
//
//   static std::unique_ptr<Dovecot> server;          // one per test suite
//   server = std::make_unique<Dovecot>();            // started and accepting
//   server->seed("alice", "INBOX", {Dovecot::sampleMessage(1)});
//
// Construction returns once the server greets on both ports (login
// processes and TLS up, not merely its sockets listening), and chooses new
// ports when another program answers on one first (tests running side by
// side choose theirs the same way). It throws std::runtime_error (with the
// server log) when Dovecot does not come up within a minute, a limit for a
// machine busy with other work. Destruction stops it and waits.
// After a failed sign-in Dovecot delays the next sign-in from 127.0.0.1 by a
// few seconds: put failing sign-ins last in a test, or give them a server of
// their own. Not thread-safe.
class Dovecot {
 public:
  struct User {
    std::string name;
    std::string password;  // also accepted as an XOAUTH2 access token
  };

  struct Folder {
    std::string name;                       // IMAP name, with the configured separator
    std::optional<std::string> specialUse;  // "\\Archive", ...
    // A folder that exists only as the parent of "name<sep>Child", so the
    // server lists it as \Noselect.
    bool noselect = false;
  };

  struct Options {
    std::vector<User> users = {{"alice", "alice-password"}, {"bob", "bob-password"}};
    char separator = '/';
    // The prefix of the user's folders, e.g. "INBOX." with separator '.' to
    // list them under the inbox as Courier and Cyrus do (INBOX.Sent, ...).
    // Folders here and in seed() are named without it.
    std::string prefix;
    // Sent, Drafts, Trash, Junk and Archive with their special-use attributes.
    bool standardFolders = true;
    std::vector<Folder> folders;
    // Capabilities the server does not announce after login (e.g. "MOVE").
    std::vector<std::string> removedCapabilities;
    // Defaults to the test CA's certificate for localhost.
    std::optional<TestCA::ServerCertificate> certificate;
    // The users' homes (their mail and the server's indexes of it) in this
    // folder instead of the temporary one, and kept when the server stops,
    // so a benchmark seeds a large mailbox once and reuses it.
    std::optional<std::filesystem::path> homes;
    // The first plain IMAP port to try instead of a free one (the fixture's
    // own test: a port another program holds).
    std::optional<int> imapPort;
  };

  Dovecot();
  explicit Dovecot(Options options);
  ~Dovecot();
  Dovecot(const Dovecot&) = delete;
  Dovecot& operator=(const Dovecot&) = delete;

  // The name the certificate is for; connect to this, not to an address.
  static constexpr const char* kHost = "localhost";
  int imapPort() const { return imapPort_; }    // plain; STARTTLS offered
  int imapsPort() const { return imapsPort_; }  // TLS from the first byte
  const Options& options() const { return options_; }
  // The master process; the processes serving connections are its children.
  pid_t pid() const { return pid_; }

  // Writes messages straight into the user's folder (created if needed); the
  // server gives them UIDs in the order given. `flags` are maildir letters
  // ("S" seen, "F" flagged, "R" answered, "D" draft, "T" deleted).
  void seed(const std::string& user, const std::string& folder, const std::vector<std::string>& messages,
            const std::string& flags = "");

  // A client of the user's own over TLS, signed in: another client of the
  // same mailbox (a webmail, a phone), as tests play one.
  std::unique_ptr<imap::ImapClient> signedIn(const std::string& user) const;

  // A small valid message; n makes its Message-ID and subject unique.
  static std::string sampleMessage(int n, const std::string& body = "Hello there.");
  // sampleMessage(n) without a Message-ID header.
  static std::string sampleMessageWithoutID(int n);
  // sampleMessage(n) as a mailing list relays it: the same Message-ID and
  // subject, with a List-Id header (so another size).
  static std::string sampleMessageThroughList(int n);

  std::string log() const;

 private:
  void writeConfig();
  void start();
  // One start on the configured ports: true once the server greets on both.
  bool launch();
  void stop();
  std::filesystem::path maildir(const std::string& user, const std::string& folder) const;
  void giveToMailUser(const std::filesystem::path& path) const;
  std::filesystem::path homes() const;

  Options options_;
  TempDir dir_{"quillmere-dovecot"};
  int imapPort_ = 0;
  int imapsPort_ = 0;
  uid_t mailUID_ = 0;
  gid_t mailGID_ = 0;
  pid_t pid_ = -1;
  long seeded_ = 0;
  std::string greetingToken_;  // in this server's greeting, and no other's
};

}  // namespace quillmere::testing
