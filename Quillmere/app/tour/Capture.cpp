#include "app/tour/Capture.h"

#include <QDir>
#include <QImage>
#include <QQuickWindow>

#include <cstdio>

#include "views/design/ClippedText.h"
#include "views/design/SettledCapture.h"
#include "views/design/Theme.h"

namespace quillmere::tour {

namespace {

// Text cut on purpose: the screen (empty for every one), the file the text
// is declared in (empty for any), the start of its text, the item drawn
// over it (empty for any), and why it may be cut.
struct DeliberateCut {
  const char* screen;
  const char* file;
  const char* text;
  const char* cover;
  const char* why;
};
constexpr DeliberateCut kDeliberateCuts[] = {
    {"", "", "", "palettePanel", "the command palette floats over the window while it is open"},
    {"", "", "", "toastView", "a toast floats over the window's foot for a few seconds"},
    {"", "WelcomeStep.qml", "Every inbox,", "",
     "display type set 2 points tighter than its face's spacing, as the welcome headline is meant to be"},
};

bool isDeliberate(const QString& screen, const ClippedText& clipped) {
  for (const DeliberateCut& cut : kDeliberateCuts) {
    if (*cut.screen && screen != QLatin1String(cut.screen)) continue;
    if (*cut.file && clipped.file != QLatin1String(cut.file)) continue;
    if (!clipped.text.startsWith(QString::fromUtf8(cut.text))) continue;
    if (*cut.cover && !clipped.problem.contains(QStringLiteral("(%1 in").arg(QLatin1String(cut.cover)))) continue;
    return true;
  }
  return false;
}

// Reports every text of the window cut where no one meant it to be.
bool checkClipping(QQuickWindow* window, const QString& screen) {
  bool ok = true;
  for (const auto& clipped : findClippedText(window)) {
    if (isDeliberate(screen, clipped)) continue;
    std::fprintf(stderr, "app-%s: cut text: %s\n", qPrintable(screen), qPrintable(describe(clipped)));
    ok = false;
  }
  return ok;
}

}  // namespace

bool save(QQuickWindow* window, const QDir& out, const QString& screen, int crop) {
  bool ok = true;
  for (bool dark : {false, true}) {
    Theme::instance().setDark(dark);
    QImage image = captureSettled(window);
    // The layout is the same in both appearances.
    if (!dark && !checkClipping(window, screen)) ok = false;
    if (crop > 0) image = image.copy(0, 0, qRound(crop * window->devicePixelRatio()), image.height());
    const QString file = out.filePath(QStringLiteral("app-") + screen + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png")));
    if (!image.save(file)) {
      std::fprintf(stderr, "Couldn't write %s\n", qPrintable(file));
      ok = false;
    } else {
      std::printf("%s\n", qPrintable(file));
    }
  }
  return ok;
}

}  // namespace quillmere::tour
