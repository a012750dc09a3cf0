#include "app/ColorDialogPanel.h"

#include <QColorDialog>
#include <QGuiApplication>
#include <QSignalBlocker>
#include <QWindow>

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
  // It belongs to the window whose button asked for it: it opens over that
  // one, and closed, hands the keyboard back to it (not to the main window
  // behind it).
  panel.winId();
  if (QWindow* asking = QGuiApplication::focusWindow(); asking && asking != panel.windowHandle())
    panel.windowHandle()->setTransientParent(asking);
  panel.show();
  panel.raise();
  panel.activateWindow();
}

}  // namespace quillmere
