#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace quillmere::testing {

// A certificate authority made at test time, with server certificates it
// issues, all written as PEM files into a temporary folder that lives as long
// as the object. Keys are P-256 unless asked otherwise, so making one takes
// milliseconds.
//
//   auto& ca = TestCA::shared();   // created once per process
//   ca.trust();                    // TLSTrust now accepts its certificates
//   server.start(ca.localhost().certificateFile, ca.localhost().keyFile);
//
// Not thread-safe while issuing; shared() itself is safe from any thread.
class TestCA {
 public:
  struct ServerCertificate {
    std::filesystem::path certificateFile;  // the leaf, PEM
    std::filesystem::path keyFile;          // its private key, PEM (unencrypted)
  };

  TestCA();
  ~TestCA();
  TestCA(const TestCA&) = delete;
  TestCA& operator=(const TestCA&) = delete;

  // One CA for the whole test process, with its default certificates issued.
  static TestCA& shared();

  // The CA certificate (PEM), to hand to TLSTrust or a client.
  const std::filesystem::path& caFile() const { return caFile_; }

  // For "localhost", 127.0.0.1 and ::1.
  const ServerCertificate& localhost() const { return localhost_; }
  // For "other.invalid" only: a client connecting to 127.0.0.1 or localhost
  // must refuse it.
  const ServerCertificate& otherHost() const { return otherHost_; }

  enum class KeyType {
    p256,
    rsa2048,  // for RSA key exchange, which only an RSA key can do
    rsa1024,  // too short for OpenSSL's security level 2
  };

  // What a certificate may have wrong besides its names.
  enum class Flaw {
    none,
    noAlternativeNames,  // the first name only as the subject's common name
    hostOnlyInCommonName,  // the first name only there, the others as alternative names
    sha1Signature,       // signed with SHA-1, too weak for security level 2
  };

  // Issues a further certificate; names that parse as IP addresses become IP
  // subject alternative names, names starting "email:", "URI:" or "dirName:"
  // (a directory name with that common name) those kinds, the rest DNS names.
  // The first name is also the subject's common name.
  ServerCertificate issue(const std::string& fileStem, const std::vector<std::string>& names,
                          KeyType keyType = KeyType::p256, Flaw flaw = Flaw::none);

  // Certificates with "localhost" as their common name that a client
  // connecting to localhost (or 127.0.0.1) must refuse, each with what it
  // names instead: no alternative names, another host, or only an e-mail
  // address, a URI or a directory name. Issued at the first call.
  struct Impostor {
    std::string names;
    ServerCertificate certificate;
  };
  const std::vector<Impostor>& impostorsForLocalhost();

  // Makes TLSTrust trust this CA (in addition to the system store).
  void trust() const;

 private:
  struct Keys;
  TempDir dir_{"quillmere-ca"};
  std::unique_ptr<Keys> keys_;
  std::filesystem::path caFile_;
  ServerCertificate localhost_;
  ServerCertificate otherHost_;
  std::vector<Impostor> impostors_;
  long serial_ = 1;
};

}  // namespace quillmere::testing
