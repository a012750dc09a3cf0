// Decoding and normalising sender pictures: the stored form, logos on white,
// photos cropped to the centre, and data that must be refused.
#include <gtest/gtest.h>

#include "models/avatar/AvatarImage.h"
#include "models/testing/AvatarTesting.h"

namespace quillmere {
namespace {

using testing::encodedImage;

QImage stored(const std::string& png) {
  return QImage::fromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG");
}

TEST(AvatarImageTest, PhotoFillsTheSquareCroppedToItsCentre) {
  // 400 × 200: covering 160 × 160 scales to 320 × 160 and crops the sides,
  // so the centre square (100 × 50 of the source) becomes 80 × 40.
  std::optional<std::string> png = AvatarImage::normalise(encodedImage(400, 200));
  ASSERT_TRUE(png);
  QImage picture = stored(*png);
  ASSERT_EQ(picture.size(), QSize(160, 160));
  EXPECT_TRUE(picture.hasAlphaChannel());
  EXPECT_EQ(QColor(picture.pixel(0, 0)), QColor(30, 120, 200));
  EXPECT_EQ(QColor(picture.pixel(159, 159)), QColor(30, 120, 200));
  EXPECT_EQ(QColor(picture.pixel(80, 80)), QColor(Qt::black));
  EXPECT_EQ(QColor(picture.pixel(35, 80)), QColor(30, 120, 200));  // the black box spans 40 to 120
  EXPECT_EQ(QColor(picture.pixel(45, 80)), QColor(Qt::black));
}

TEST(AvatarImageTest, TransparentLogoIsSetOnWhiteInsetBySixteenPercent) {
  std::optional<std::string> png = AvatarImage::normalise(encodedImage(512, 512, "PNG", /*logo=*/true));
  ASSERT_TRUE(png);
  QImage picture = stored(*png);
  ASSERT_EQ(picture.size(), QSize(160, 160));
  // White everywhere outside the disc, opaque, corners included.
  EXPECT_EQ(picture.pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(picture.pixel(6, 6), qRgb(255, 255, 255));
  EXPECT_EQ(picture.pixel(159, 0), qRgb(255, 255, 255));
  // The logo is drawn into 25.6 … 134.4; its disc covers the middle 60 %.
  EXPECT_EQ(QColor(picture.pixel(80, 80)), QColor(30, 120, 200));
  EXPECT_EQ(picture.pixel(80, 44), qRgb(255, 255, 255));  // above the disc (it starts at 47.4)
  EXPECT_EQ(QColor(picture.pixel(80, 52)), QColor(30, 120, 200));
}

TEST(AvatarImageTest, RefusesWhatIsNotAPicture) {
  std::string truncated = encodedImage(200, 200);
  truncated.resize(truncated.size() / 3);
  const std::string cases[] = {"", "not an image", "\x89PNG\r\n\x1a\n broken", truncated};
  for (const std::string& data : cases) EXPECT_FALSE(AvatarImage::normalise(data)) << data.size();
}

std::uint32_t crc32Of(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A valid PNG that declares 60000 × 60000 pixels in a few kilobytes.
std::string pngBomb() {
  auto chunk = [](const std::string& type, const std::string& data) {
    auto u32 = [](std::uint32_t v) {
      return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    std::string body = type + data;
    return u32(static_cast<std::uint32_t>(data.size())) + body +
           u32(crc32Of(body));
  };
  std::string header = {0, 0, char(0xEA), 0x60, 0, 0, char(0xEA), 0x60, 8, 6, 0, 0, 0};
  // qCompress puts the length before a zlib stream.
  const std::string compressed = qCompress(QByteArray(1 + 4 * 60000, '\0')).mid(4).toStdString();
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", compressed) + chunk("IEND", "");
}

TEST(AvatarImageTest, ImageBombIsRefusedBeforeDecoding) {
  EXPECT_FALSE(AvatarImage::decode(pngBomb()));
  EXPECT_FALSE(AvatarImage::normalise(pngBomb()));
}

// An ICO file holding the given square PNGs.
std::string iconFile(const std::vector<std::string>& pngs) {
  auto u16 = [](unsigned v) { return std::string{char(v & 0xFF), char(v >> 8)}; };
  auto u32 = [&](unsigned v) { return u16(v & 0xFFFF) + u16(v >> 16); };
  std::string directory = u16(0) + u16(1) + u16(static_cast<unsigned>(pngs.size()));
  std::string images;
  unsigned offset = 6 + 16 * static_cast<unsigned>(pngs.size());
  for (const std::string& png : pngs) {
    const QImage image = QImage::fromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()));
    directory += std::string{char(image.width() & 0xFF), char(image.height() & 0xFF), 0, 0} + u16(1) + u16(32) +
                 u32(static_cast<unsigned>(png.size())) + u32(offset + static_cast<unsigned>(images.size()));
    images += png;
  }
  return directory + images;
}

TEST(AvatarImageTest, IconFileCountsItsWidestPictureAndSVGIsDrawnLarge) {
  std::optional<AvatarImage::Decoded> svg = AvatarImage::decode(testing::svgImage(16));
  ASSERT_TRUE(svg);
  EXPECT_TRUE(svg->isSVG);
  EXPECT_EQ(svg->pixelsWide, 16);
  EXPECT_GE(svg->image.width(), 160);

  std::optional<AvatarImage::Decoded> icon = AvatarImage::decode(iconFile({encodedImage(16, 16), encodedImage(48, 48)}));
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->pixelsWide, 48);
  EXPECT_EQ(icon->image.width(), 48);
  EXPECT_FALSE(icon->isSVG);

  std::optional<AvatarImage::Decoded> webp = AvatarImage::decode(encodedImage(120, 120, "WEBP"));
  ASSERT_TRUE(webp) << "the WebP image plugin is missing";
  EXPECT_EQ(webp->pixelsWide, 120);
}

}  // namespace
}  // namespace quillmere
