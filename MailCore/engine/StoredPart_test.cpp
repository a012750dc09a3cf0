/*
 * Checks the stored body-part format from both sides, then the address and folder helpers.
 * Decoding is tested on literal JSON and by a round trip, and encoding is compared byte for byte
 * with what the JSON library writes. Malformed lists must throw as a whole instead of yielding the
 * entries that were readable.
 */
#include "engine/StoredPart.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/Error.h"

namespace quillmere {
namespace {

std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(StoredPartTest, ReadsTheStoredList) {
  // The second entry has an unknown key and no encoding, the third a null encoding; both must read
  // as nullopt without an error.
  auto parts = StoredPart::decodeList(bytes(
      R"([{"section":"1","contentType":"text/plain","encoding":"quoted-printable"},)"
      R"({"section":"2.1","contentType":"text/html","extra":true},)"
      R"({"section":"3","contentType":"image/png","encoding":null}])"));
  EXPECT_EQ(parts, (std::vector<StoredPart>{{"1", "text/plain", "quoted-printable"},
                                            {"2.1", "text/html", std::nullopt},
                                            {"3", "image/png", std::nullopt}}));
  EXPECT_EQ(StoredPart::decodeList(StoredPart::encodeList(parts)), parts);
  EXPECT_TRUE(StoredPart::decodeList(bytes("[]")).empty());
}

// Plain lists skip the JSON library; the stored bytes must not change.
TEST(StoredPartTest, WritesTheLibrarysText) {
  // Covers the empty list, then quotes, a backslash, control characters, valid UTF-8 and a lone
  // invalid byte, the inputs where hand-written text could drift from the library's.
  const std::vector<std::vector<StoredPart>> lists = {
      {},
      {{"1", "text/plain; charset=\"utf-8\"", "quoted-printable"}, {"2", "text/html", std::nullopt}},
      {{"1.2", "text/plain; name=\"a\\b\"", "base64"}},
      {{"1", "text/plain;\r\n charset=us-ascii", "7bit"}},
      {{"1", "text/plain; name=\"r\xC3\xA9sum\xC3\xA9\"", std::nullopt}},
      {{"1", "text/html; charset=\"\xFF\"", "8bit"}},
  };
  for (const auto& parts : lists) {
    auto library = nlohmann::json::array();
    for (const auto& part : parts) {
      nlohmann::json object{{"section", part.section}, {"contentType", part.contentType}};
      if (part.encoding) object["encoding"] = *part.encoding;
      library.push_back(std::move(object));
    }
    // Must use the same dump arguments as encodeList's fallback, or the comparison would fail for
    // reasons unrelated to the direct writer.
    std::string expected = library.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    auto encoded = StoredPart::encodeList(parts);
    EXPECT_EQ(std::string(encoded.begin(), encoded.end()), expected);
  }
}

TEST(StoredPartTest, OneBadEntryMakesTheListUnreadable) {
  // In order: no section, a section or encoding of the wrong type, an object in place of the
  // array, an entry that is not an object, and two texts that do not parse.
  for (const char* bad : {R"([{"contentType":"text/plain"}])", R"([{"section":1,"contentType":"text/plain"}])",
                          R"([{"section":"1","contentType":"text/plain","encoding":7}])", R"({"section":"1"})",
                          R"(["1"])", "not json", ""}) {
    EXPECT_THROW(StoredPart::decodeList(bytes(bad)), Error) << bad;
  }
}

TEST(StoredPartTest, AddressesAndFolderGroups) {
  imap::AddressList list;
  list.push_back({imap::AddressEntry::Kind::single, {"", "bare@x.example"}, "", {}});
  list.push_back({imap::AddressEntry::Kind::group, {}, "Team", {{"Ann", "ann@x.example"}, {"", "bob@x.example"}}});
  // The group's own name "Team" does not appear; its two members follow the single address in
  // order.
  EXPECT_EQ(addresses(list), (std::vector<Address>{{"", "bare@x.example"}, {"Ann", "ann@x.example"}, {"", "bob@x.example"}}));

  std::vector<MessageLocation> locations;
  for (int i = 0; i < 4; ++i) {
    MessageLocation location;
    location.rowID = i;
    // Rows 0 and 2 land in "A", 1 and 3 in "B", so the checks below also prove that input order is
    // kept within a folder.
    location.folderPath = i % 2 ? "B" : "A";
    locations.push_back(location);
  }
  auto groups = groupedByFolder(locations);
  // ASSERT stops the test here, as indexing into a group that is absent would read past an empty
  // vector.
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups["A"][0].rowID, 0);
  EXPECT_EQ(groups["A"][1].rowID, 2);
  EXPECT_EQ(groups["B"][1].rowID, 3);
}

}  // namespace
}  // namespace quillmere
