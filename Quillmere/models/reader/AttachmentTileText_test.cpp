/*
 * Checks the size texts and icon names of attachment tiles against fixed tables.
 */
#include "models/reader/AttachmentTileText.h"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

TEST(AttachmentTileTextTest, ByteCountsReadLikeAFileManager) {
  // The values sit on both sides of each change: 1499 and 1500 around the rounding half, 999'499
  // and 999'999 around the step from KB to MB.
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "Zero KB"},        {-5, "Zero KB"},         {1, "1 byte"},         {999, "999 bytes"},
      {1000, "1 KB"},        {1499, "1 KB"},          {1500, "2 KB"},        {999'499, "999 KB"},
      {999'999, "1 MB"},     {1'500'000, "1.5 MB"},   {12'000'000, "12 MB"}, {2'345'678'901, "2.35 GB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(AttachmentTileText::byteCount(bytes), text) << bytes;
}

TEST(AttachmentTileTextTest, IconsByExtensionWithTheGenericDataIconElse) {
  EXPECT_EQ(AttachmentTileText::iconName("Report.PDF"), "application-pdf");
  EXPECT_EQ(AttachmentTileText::iconName("photo.jpeg"), "image-jpeg");
  // "data.qqqzz" has an extension unknown to the MIME database; the others are turned away before
  // the lookup.
  for (const char* name : {"README", "Makefile", "data.qqqzz", "", "archive.", ".profile"})
    EXPECT_EQ(AttachmentTileText::iconName(name), "application-octet-stream") << name;
}

}  // namespace
}  // namespace quillmere
