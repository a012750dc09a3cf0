#pragma once

#include <QPointer>

#include "models/settings/ColorPanel.h"

class QColorDialog;

namespace quillmere {

// The colour panel over Qt's own colour dialog: non-modal, without an
// opacity control or buttons, telling of every colour the user points at.
// The dialog is made on first use and kept (hidden when closed). Main
// thread; needs a QApplication.
class ColorDialogPanel : public ColorPanel {
  Q_OBJECT

 public:
  using ColorPanel::ColorPanel;
  ~ColorDialogPanel() override;

  void setColor(const QColor& color) override;
  void bringToFront() override;

 private:
  QColorDialog& dialog();

  QPointer<QColorDialog> dialog_;
};

}  // namespace quillmere
