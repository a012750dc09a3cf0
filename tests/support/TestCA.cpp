/*
 * Makes a self-signed CA with OpenSSL and issues server certificates from it, good ones and
 * deliberately flawed ones. The constructor must finish the CA certificate before it calls
 * issue(), which copies the CA's subject and key identifier and signs with its key. Each
 * certificate is assembled in the same order: key, names and validity, extensions, then the
 * signature, which covers all that precedes it. The results are PEM files in the object's
 * temporary folder, and callers get only their paths.
 */
#include "tests/support/TestCA.h"

#include <arpa/inet.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>

#include "platform/TLSTrust.h"

namespace quillmere::testing {

// Outside the anonymous namespace: TestCA::Keys holds them, and a class with
// linkage whose fields are of an anonymous namespace's types draws a warning
// wherever this file is included (a unity batch).
struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
  void operator()(X509* cert) const { X509_free(cert); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;

namespace {

// Turns a failed OpenSSL or file call into an exception, so a half-made certificate is not handed
// out.
void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test CA: ") + what + " failed");
}

KeyPtr newKey(TestCA::KeyType type = TestCA::KeyType::p256) {
  KeyPtr key(type == TestCA::KeyType::rsa2048   ? EVP_RSA_gen(2048)
             : type == TestCA::KeyType::rsa1024 ? EVP_RSA_gen(1024)
                                                : EVP_EC_gen("P-256"));
  check(key != nullptr, "key generation");
  return key;
}

void addExtension(X509* cert, X509V3_CTX* context, int nid, const std::string& value) {
  // The context supplies the issuer and subject certificates that values such as "hash" and
  // "keyid:always" are computed from.
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, context, nid, value.c_str());
  check(extension != nullptr, "certificate extension");
  // X509_add_ext stores a copy, so the original is freed here; -1 appends it.
  X509_add_ext(cert, extension, -1);
  X509_EXTENSION_free(extension);
}

bool isIPAddress(const std::string& name) {
  // 16 bytes hold an IPv6 address, the larger of the two forms.
  unsigned char buffer[16];
  return inet_pton(AF_INET, name.c_str(), buffer) == 1 || inet_pton(AF_INET6, name.c_str(), buffer) == 1;
}

// Each name as its kind of subject alternative name: "email:", "URI:" and
// "dirName:" (a directory name holding that common name) by their prefix,
// an IP address, or else a DNS name.
void addAlternativeNames(X509* cert, const std::vector<std::string>& names) {
  GENERAL_NAMES* all = sk_GENERAL_NAME_new_null();
  check(all != nullptr, "alternative names");
  auto startsWith = [](const std::string& name, std::string_view prefix) { return name.rfind(prefix, 0) == 0; };
  auto text = [&](const std::string& value) {
    ASN1_IA5STRING* string = ASN1_IA5STRING_new();
    check(string && ASN1_STRING_set(string, value.data(), static_cast<int>(value.size())) == 1, "alternative name");
    return string;
  };
  for (const auto& name : names) {
    GENERAL_NAME* entry = GENERAL_NAME_new();
    check(entry != nullptr, "alternative name");
    // Prefixes are tested before addresses, and DNS is what remains. "email:postmaster@localhost"
    // loses its 6-character prefix and becomes the address postmaster@localhost.
    if (startsWith(name, "email:")) {
      GENERAL_NAME_set0_value(entry, GEN_EMAIL, text(name.substr(6)));
    } else if (startsWith(name, "URI:")) {
      GENERAL_NAME_set0_value(entry, GEN_URI, text(name.substr(4)));
    } else if (startsWith(name, "dirName:")) {
      X509_NAME* directory = X509_NAME_new();
      X509_NAME_add_entry_by_txt(directory, "CN", MBSTRING_ASC,
                                 reinterpret_cast<const unsigned char*>(name.c_str() + 8), -1, -1, 0);
      GENERAL_NAME_set0_value(entry, GEN_DIRNAME, directory);
    } else if (isIPAddress(name)) {
      ASN1_OCTET_STRING* address = a2i_IPADDRESS(name.c_str());
      check(address != nullptr, "IP alternative name");
      GENERAL_NAME_set0_value(entry, GEN_IPADD, address);
    } else {
      GENERAL_NAME_set0_value(entry, GEN_DNS, text(name));
    }
    sk_GENERAL_NAME_push(all, entry);
  }
  // Encodes the list into the certificate, so it can be freed before the result is checked.
  const int added = X509_add1_ext_i2d(cert, NID_subject_alt_name, all, 0, X509V3_ADD_DEFAULT);
  GENERAL_NAMES_free(all);
  check(added == 1, "alternative names");
}

// Returns a certificate without issuer, extensions or signature, which the caller has to add. The
// key is only referenced, so the caller keeps its own hold on it.
CertPtr newCertificate(const std::string& commonName, EVP_PKEY* key, long serial) {
  CertPtr cert(X509_new());
  check(cert != nullptr, "X509_new");
  // Versions count from zero: 2 means X.509 v3, which extensions require.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  // A little in the past so clock skew between steps never matters.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  // Valid for 30 days from now.
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 60L * 60 * 24 * 30);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("Quillmere Tests"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
  return cert;
}

void writePEM(const std::filesystem::path& path, X509* cert) {
  FILE* file = fopen(path.c_str(), "w");
  check(file != nullptr, "opening the certificate file");
  // The result is kept so the file is closed before check can throw.
  bool ok = PEM_write_X509(file, cert) == 1;
  fclose(file);
  check(ok, "writing the certificate");
}

void writePEM(const std::filesystem::path& path, EVP_PKEY* key) {
  FILE* file = fopen(path.c_str(), "w");
  check(file != nullptr, "opening the key file");
  // The null cipher and passphrase arguments write the key unencrypted.
  bool ok = PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  fclose(file);
  check(ok, "writing the key");
}

}  // namespace

// Defined here so the header needs no OpenSSL types. The destructor is defaulted below this point
// because unique_ptr needs the complete type to delete it.
struct TestCA::Keys {
  KeyPtr caKey;
  CertPtr caCert;
};

TestCA::TestCA() : keys_(std::make_unique<Keys>()) {
  keys_->caKey = newKey();
  keys_->caCert = newCertificate("Quillmere Test CA", keys_->caKey.get(), serial_++);
  X509* ca = keys_->caCert.get();
  // Issuer and subject are the same, which makes this a self-signed root; the context below names
  // it in both roles too.
  X509_set_issuer_name(ca, X509_get_subject_name(ca));
  X509V3_CTX context;
  X509V3_set_ctx(&context, ca, ca, nullptr, nullptr, 0);
  addExtension(ca, &context, NID_basic_constraints, "critical,CA:TRUE");
  addExtension(ca, &context, NID_key_usage, "critical,keyCertSign,cRLSign");
  // issue() needs this identifier: its "keyid:always" copies it into each leaf and fails without
  // it.
  addExtension(ca, &context, NID_subject_key_identifier, "hash");
  check(X509_sign(ca, keys_->caKey.get(), EVP_sha256()) > 0, "signing the CA");
  caFile_ = dir_ / "ca.pem";
  writePEM(caFile_, ca);

  // Serials run on from the CA's 1, so localhost gets 2 and other-host 3, unique under this
  // issuer.
  localhost_ = issue("localhost", {"localhost", "127.0.0.1", "::1"});
  otherHost_ = issue("other-host", {"other.invalid"});
}

TestCA::~TestCA() = default;

TestCA& TestCA::shared() {
  // Initialised once even when threads race here, and destroyed at process exit, when its files go
  // too.
  static TestCA ca;
  return ca;
}

// Reusing a file stem overwrites the earlier certificate and key.
TestCA::ServerCertificate TestCA::issue(const std::string& fileStem, const std::vector<std::string>& names,
                                        KeyType keyType, Flaw flaw) {
  check(!names.empty(), "a certificate without names");
  KeyPtr key = newKey(keyType);
  CertPtr cert = newCertificate(names.front(), key.get(), serial_++);
  X509_set_issuer_name(cert.get(), X509_get_subject_name(keys_->caCert.get()));
  X509V3_CTX context;
  X509V3_set_ctx(&context, keys_->caCert.get(), cert.get(), nullptr, nullptr, 0);
  addExtension(cert.get(), &context, NID_basic_constraints, "critical,CA:FALSE");
  addExtension(cert.get(), &context, NID_key_usage, "critical,digitalSignature,keyEncipherment");
  addExtension(cert.get(), &context, NID_ext_key_usage, "serverAuth");
  if (flaw != Flaw::noAlternativeNames) {
    // With hostOnlyInCommonName, {"localhost", "other.invalid"} keeps localhost as the common name
    // and lists only other.invalid as an alternative name.
    std::vector<std::string> alternativeNames(names.begin() + (flaw == Flaw::hostOnlyInCommonName ? 1 : 0), names.end());
    addAlternativeNames(cert.get(), alternativeNames);
  }
  addExtension(cert.get(), &context, NID_authority_key_identifier, "keyid:always");
  // Only the digest changes for this flaw; the CA key and the rest of the certificate stay as
  // usual.
  const EVP_MD* digest = flaw == Flaw::sha1Signature ? EVP_sha1() : EVP_sha256();
  check(X509_sign(cert.get(), keys_->caKey.get(), digest) > 0, "signing a certificate");

  ServerCertificate result{dir_ / (fileStem + ".crt.pem"), dir_ / (fileStem + ".key.pem")};
  writePEM(result.certificateFile, cert.get());
  writePEM(result.keyFile, key.get());
  return result;
}

const std::vector<TestCA::Impostor>& TestCA::impostorsForLocalhost() {
  // Filled once and not changed afterwards, so the returned reference stays valid as long as the
  // object.
  if (impostors_.empty()) {
    impostors_ = {
        {"a common name only", issue("impostor-cn", {"localhost"}, KeyType::p256, Flaw::noAlternativeNames)},
        {"another host", issue("impostor-other", {"localhost", "other.invalid"}, KeyType::p256,
                               Flaw::hostOnlyInCommonName)},
        {"an e-mail address only", issue("impostor-email", {"localhost", "email:postmaster@localhost"},
                                         KeyType::p256, Flaw::hostOnlyInCommonName)},
        {"a URI only", issue("impostor-uri", {"localhost", "URI:https://localhost/"}, KeyType::p256,
                             Flaw::hostOnlyInCommonName)},
        {"a directory name only", issue("impostor-dirname", {"localhost", "dirName:localhost"}, KeyType::p256,
                                        Flaw::hostOnlyInCommonName)},
        {"its address only", issue("impostor-address", {"localhost", "127.0.0.1", "::1"}, KeyType::p256,
                                   Flaw::hostOnlyInCommonName)},
    };
  }
  return impostors_;
}

// Passes on the path of a file that disappears with this object, so the CA should outlive the
// connections that rely on it.
void TestCA::trust() const { TLSTrust::setAdditionalCAFile(caFile_); }

}  // namespace quillmere::testing
