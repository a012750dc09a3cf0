#include "app/ColorDialogPanel.h"

#include <QColorDialog>
#include <QSignalBlocker>

namespace quillmere {

ColorDialogPanel::~ColorDialogPanel() { delete dialog_; }

QColorDialog& ColorDialogPanel::dialog() {
  if (!dialog_) {
    dialog_ = new QColorDialog;
    // The desktop's own chooser tells of a colour only once it is accepted;
    // Qt's tells of every colour as the user points at it.
    dialog_->setOptions(QColorDialog::DontUseNativeDialog | QColorDialog::NoButtons);
    dialog_->setWindowTitle(QStringLiteral("Colours"));
    connect(dialog_, &QColorDialog::currentColorChanged, this, &ColorPanel::colorChanged);
  }
  return *dialog_;
}

void ColorDialogPanel::setColor(const QColor& color) {
  QSignalBlocker quiet(&dialog());
  dialog().setCurrentColor(color);
}

void ColorDialogPanel::bringToFront() {
  QColorDialog& panel = dialog();
  panel.setOption(QColorDialog::ShowAlphaChannel, false);
  panel.show();
  panel.raise();
  panel.activateWindow();
}

}  // namespace quillmere
