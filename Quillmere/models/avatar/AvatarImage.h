#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QImage>

namespace quillmere::AvatarImage {

// Decoding and drawing of sender pictures. Everything here works on QImage,
// so it runs on any thread (QPixmap never leaves the main thread).

// The side of every stored picture, in pixels.
inline constexpr int kSide = 160;

// The most pixels a decoded picture may hold (4096 × 4096); a header that
// promises more is refused before any memory is taken, so a small file that
// claims a huge canvas cannot exhaust memory.
inline constexpr qint64 kMaxPixels = 4096LL * 4096LL;

struct Decoded {
  QImage image;
  // The width of the largest picture the data holds (an icon file holds
  // several), in pixels.
  int pixelsWide = 0;
  bool isSVG = false;
};

// Reads PNG, JPEG, GIF, ICO, WebP or SVG data. For several pictures in one
// file the widest wins. An SVG is drawn large enough to cover a stored
// picture. Absent for data that is not an image, is broken, has no positive
// width, or is over the pixel limit.
std::optional<Decoded> decode(std::string_view data);

// `image` scaled to cover a side × side square, centred, the drawing
// rectangle shrunk on each side by `inset` times its own width and height,
// over `fill` (none: transparent). High-quality scaling.
QImage render(const QImage& image, int side, std::optional<QColor> fill, double inset);

// The stored form of raw picture data: a 160 × 160 RGBA PNG. A picture
// whose top-left corner (pixel 6, 6) is mostly transparent is a logo and is
// set on white, inset by 16 % on each side; any other picture fills the
// square edge to edge. Absent when the data does not decode.
std::optional<std::string> normalise(std::string_view data);

}  // namespace quillmere::AvatarImage
