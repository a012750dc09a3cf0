/*
 * Checks the Base64 functions against fixed vectors, round trips and malformed texts, and then the
 * text form of UUID. Each test stands alone.
 */
#include "base/Base64.h"

#include <gtest/gtest.h>

#include "model/UUID.h"

namespace quillmere {
namespace {

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

TEST(Base64, EncodesTheStandardVectors) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (auto [plain, encoded] : vectors) {
    EXPECT_EQ(base64Encoded(bytesOf(plain)), encoded);
    EXPECT_EQ(base64Decoded(encoded), bytesOf(plain));
  }
}

TEST(Base64, RoundTripsEveryByteValue) {
  Bytes all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(i));
  // 37 leaves remainder 1 when divided by 3, so successive lengths 0, 37, 74 end in no, one and
  // two spare bytes, which exercises every branch of the encoder's tail.
  for (size_t length = 0; length <= all.size(); length += 37) {
    Bytes part(all.begin(), all.begin() + static_cast<long>(length));
    EXPECT_EQ(base64Decoded(base64Encoded(part)), part);
  }
}

TEST(Base64, RejectsWhatIsNotPaddedStandardBase64) {
  // Some of these fail on length alone, such as "Zg="; "Zm9-" and "Zm9_" have a right length but
  // use the URL alphabet, and "Zg==Zg==" has padding in the middle.
  for (const char* bad : {"Zg", "Zg=", "Zm9v\n", "Zm 9", "Zm9-", "Zm9_", "Z===", "=Zg=", "Zg==Zg==", "Zm=v"}) {
    EXPECT_FALSE(base64Decoded(bad)) << bad;
  }
}

TEST(UUID, RandomIsVersion4AndWritesUpperCase) {
  auto uuid = UUID::random();
  auto text = uuid.uuidString();
  ASSERT_EQ(text.size(), 36u);
  // Eight digits, a hyphen, four digits and a hyphen come first, so index 14 is the version digit.
  EXPECT_EQ(text[14], '4');
  EXPECT_NE(text.find_first_of("89AB", 19), std::string::npos);
  EXPECT_EQ(text.find_first_of("abcdef"), std::string::npos);
  EXPECT_EQ(UUID::parse(text), uuid);
  EXPECT_NE(UUID::random(), uuid);
}

TEST(UUID, ParsesEitherCaseAndRejectsOtherForms) {
  auto lower = UUID::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
  ASSERT_TRUE(lower);
  EXPECT_EQ(lower->uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  // The last text has the right 36 characters, but its first hyphen stands one place early.
  for (const char* bad : {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5", "{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}",
                          "E621E1F8-C36C-495A-93FC-0C247A3E6E5G", "E621E1F-8C36C-495A-93FC-0C247A3E6E5F"}) {
    EXPECT_FALSE(UUID::parse(bad)) << bad;
  }
}

}  // namespace
}  // namespace quillmere
