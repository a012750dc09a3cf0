/*
 * Requests icons by name and checks that each comes back at the requested size with something
 * visible in it.
 */
#include "views/design/FileIconProvider.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

namespace quillmere {
namespace {

TEST(FileIconProviderTest, DrawsTheThemesFileTypeIcons) {
  FileIconProvider provider;
  QSize size;
  for (const char* name : {"application-pdf", "image-jpeg", "application-octet-stream", "application-x-unknown-kind"}) {
    const QImage image = provider.requestPixmap(QString::fromLatin1(name), &size, QSize(60, 60)).toImage();
    EXPECT_EQ(size, QSize(60, 60)) << name;
    // One pixel with any alpha is enough; a blank pixmap of the right size still fails.
    bool drawn = false;
    for (int y = 0; y < image.height() && !drawn; ++y)
      for (int x = 0; x < image.width() && !drawn; ++x) drawn = qAlpha(image.pixel(x, y)) > 0;
    EXPECT_TRUE(drawn) << name;
  }
}

}  // namespace
}  // namespace quillmere
