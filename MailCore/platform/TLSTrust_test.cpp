/*
 * Checks which certificates a context set up by TLSTrust accepts, without opening a connection.
 * verifies() rebuilds the verification step of a handshake from OpenSSL calls, and the tests vary
 * the trusted bundle and the host. The bundle is process-wide, so the fixture clears it after each
 * test.
 */
#include "platform/TLSTrust.h"

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cstdio>

#include "model/Error.h"
#include "tests/support/TestCA.h"

namespace quillmere {
namespace {

// The caller owns the returned certificate and must free it.
X509* readCertificate(const std::filesystem::path& path) {
  FILE* file = fopen(path.c_str(), "r");
  X509* cert = PEM_read_X509(file, nullptr, nullptr, nullptr);
  fclose(file);
  return cert;
}

// Verifies `certificateFile` for `host` with a context configured by TLSTrust,
// the way a TLS handshake would.
bool verifies(const std::filesystem::path& certificateFile, const std::string& host) {
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  TLSTrust::configure(context);
  X509* cert = readCertificate(certificateFile);
  X509_STORE_CTX* verification = X509_STORE_CTX_new();
  X509_STORE_CTX_init(verification, SSL_CTX_get_cert_store(context), cert, nullptr);
  // A handshake would install the context's callback itself. Here it must be copied by hand, or
  // the check of the alternative names would not run.
  X509_STORE_CTX_set_verify_cb(verification, SSL_CTX_get_verify_callback(context));
  X509_VERIFY_PARAM* parameters = X509_STORE_CTX_get0_param(verification);
  X509_VERIFY_PARAM_set_purpose(parameters, X509_PURPOSE_SSL_SERVER);
  // An empty host leaves the parameters without any name, the case in which the callback must
  // refuse.
  if (!host.empty()) TLSTrust::requireHost(parameters, host);
  bool ok = X509_verify_cert(verification) == 1;
  X509_STORE_CTX_free(verification);
  X509_free(cert);
  SSL_CTX_free(context);
  return ok;
}

class TLSTrustTest : public ::testing::Test {
 protected:
  void TearDown() override { TLSTrust::setAdditionalCAFile({}); }
  testing::TestCA& ca = testing::TestCA::shared();
};

TEST_F(TLSTrustTest, TestCertificatesVerifyOnlyOnceTheTestCAIsTrusted) {
  // Fails before trust() and passes after it, so the added CA is what makes the difference.
  EXPECT_FALSE(verifies(ca.localhost().certificateFile, "localhost"));
  ca.trust();
  ASSERT_EQ(TLSTrust::additionalCAFile(), ca.caFile());
  EXPECT_TRUE(verifies(ca.localhost().certificateFile, "localhost"));
  EXPECT_TRUE(verifies(ca.localhost().certificateFile, "127.0.0.1"));
  EXPECT_TRUE(verifies(ca.localhost().certificateFile, "::1"));
  EXPECT_FALSE(verifies(ca.otherHost().certificateFile, "localhost"));
  EXPECT_FALSE(verifies(ca.otherHost().certificateFile, "127.0.0.1"));
  // Shows that this certificate's chain is valid, so the two refusals above come from the host
  // alone.
  EXPECT_TRUE(verifies(ca.otherHost().certificateFile, "other.invalid"));
  // A connection that names no host takes no certificate.
  EXPECT_FALSE(verifies(ca.localhost().certificateFile, ""));

  TLSTrust::setAdditionalCAFile({});
  EXPECT_FALSE(TLSTrust::additionalCAFile());
  EXPECT_FALSE(verifies(ca.localhost().certificateFile, "localhost"));
}

TEST_F(TLSTrustTest, AnUnreadableBundleIsAnErrorNotLessTrust) {
  testing::TempDir dir;
  TLSTrust::setAdditionalCAFile(dir / "missing.pem");
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  EXPECT_THROW(TLSTrust::configure(context), Error);
  SSL_CTX_free(context);
}

}  // namespace
}  // namespace quillmere
