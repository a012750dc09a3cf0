/*
 * Holds the one process-wide panel in a QPointer, so shared() gives null once the installed panel
 * is destroyed.
 */
#include "models/settings/ColorPanel.h"

#include <QPointer>

namespace quillmere {

namespace {
QPointer<ColorPanel>& installed() {
  static QPointer<ColorPanel> panel;
  return panel;
}
}  // namespace

ColorPanel* ColorPanel::shared() { return installed(); }

void ColorPanel::installShared(ColorPanel* panel) { installed() = panel; }

}  // namespace quillmere
