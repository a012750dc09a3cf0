// Saves what an X server shows as a PNG: the way to look at the application
// running on Xvfb (xwd shows some of its windows black; see ScreenPixels.h).
//   quillmere_screen_grab OUT.png [DISPLAY]
#include <cstdio>
#include <exception>
#include <string>

#include <QImage>

#include "tests/support/qt/ScreenPixels.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s OUT.png [DISPLAY]\n", argv[0]);
    return 2;
  }
  try {
    const QImage screen = quillmere::testing::wholeScreen(argc == 3 ? argv[2] : "");
    if (!screen.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
      std::fprintf(stderr, "Couldn't write %s\n", argv[1]);
      return 1;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
