/*
 * Reads pixels of an X server's root window into a QImage over xcb. Both public functions open a
 * fresh connection, pick the screen and hand it to one shared reader, which clips the area, checks
 * the pixel layout, requests the image and copies it row by row. The connection closes when the
 * call ends, and failures are thrown as std::runtime_error.
 */
#include "tests/support/qt/ScreenPixels.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace quillmere::testing {

namespace {

using Connection = std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)>;

struct Screen {
  Connection connection{nullptr, xcb_disconnect};
  // Points into the setup data that the connection owns, so it is valid only as long as
  // `connection` lives.
  const xcb_screen_t* screen = nullptr;
};

Screen openScreen(const std::string& display) {
  Screen opened;
  int number = 0;
  // xcb_connect returns a connection object even on failure, which is why the error is asked for
  // separately and the object still has to be disconnected. It also sets `number` from the display
  // name: ":0.1" gives 1, so the loop below steps once.
  opened.connection.reset(xcb_connect(display.empty() ? nullptr : display.c_str(), &number));
  if (xcb_connection_has_error(opened.connection.get()))
    throw std::runtime_error("Couldn't reach the X server at " + (display.empty() ? std::string("$DISPLAY") : display));
  auto screens = xcb_setup_roots_iterator(xcb_get_setup(opened.connection.get()));
  for (int i = 0; i < number && screens.rem; ++i) xcb_screen_next(&screens);
  if (!screens.rem) throw std::runtime_error("The X server has no screen " + std::to_string(number));
  opened.screen = screens.data;
  return opened;
}

// Bits per pixel of the server's images at `depth`, 0 when it names none.
int bitsPerPixel(const xcb_setup_t* setup, uint8_t depth) {
  for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem; xcb_format_next(&format))
    if (format.data->depth == depth) return format.data->bits_per_pixel;
  return 0;
}

QImage readArea(const Screen& opened, const QRect& area) {
  xcb_connection_t* connection = opened.connection.get();
  const xcb_setup_t* setup = xcb_get_setup(connection);
  // A request reaching outside the root fails with a Match error, so the area is cut first: x -10
  // with width 50 becomes x 0 with width 40. Nothing left gives a null image, not an exception.
  const QRect clipped = area & QRect(0, 0, opened.screen->width_in_pixels, opened.screen->height_in_pixels);
  if (clipped.isEmpty()) return {};
  // 24-bit colour in 32-bit little-endian words is QImage's RGB32; the
  // servers this reads (Xvfb, Xorg on x86) keep the root that way.
  const uint8_t depth = opened.screen->root_depth;
  if ((depth != 24 && depth != 32) || bitsPerPixel(setup, depth) != 32 ||
      setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
    throw std::runtime_error("The X server's screen is kept at depth " + std::to_string(depth) +
                             ", in a form this doesn't read");
  xcb_generic_error_t* error = nullptr;
  std::unique_ptr<xcb_get_image_reply_t, void (*)(void*)> reply(
      xcb_get_image_reply(connection,
                          xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, opened.screen->root,
                                        static_cast<int16_t>(clipped.x()), static_cast<int16_t>(clipped.y()),
                                        static_cast<uint16_t>(clipped.width()), static_cast<uint16_t>(clipped.height()),
                                        ~0u),
                          &error),
      std::free);
  if (!reply) {
    // The code is read before the error is freed, which is the caller's job. A null reply without
    // an error, as when the connection breaks, is reported as 0.
    const int code = error ? error->error_code : 0;
    std::free(error);
    throw std::runtime_error("The X server refused to give its screen's pixels (error " + std::to_string(code) + ")");
  }
  const int rowBytes = clipped.width() * 4;  // 32 bits a pixel leave no padding
  if (xcb_get_image_data_length(reply.get()) < rowBytes * clipped.height())
    throw std::runtime_error("The X server sent fewer pixels than it was asked for");
  QImage image(clipped.size(), QImage::Format_RGB32);
  const uint8_t* data = xcb_get_image_data(reply.get());
  for (int y = 0; y < clipped.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    std::memcpy(line, data + y * rowBytes, rowBytes);
    // The server leaves the unused top byte 0; RGB32 keeps it 0xff.
    for (int x = 0; x < clipped.width(); ++x) line[x] |= 0xff000000u;
  }
  return image;
}

}  // namespace

// The temporary Screen lives until the full expression ends, so the connection stays open
// throughout the read.
QImage screenPixels(const QRect& area, const std::string& display) { return readArea(openScreen(display), area); }

QImage wholeScreen(const std::string& display) {
  const Screen opened = openScreen(display);
  return readArea(opened, QRect(0, 0, opened.screen->width_in_pixels, opened.screen->height_in_pixels));
}

}  // namespace quillmere::testing
