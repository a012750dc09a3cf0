#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace quillmere {

// The size vocabulary, in the design's points (drawn as logical pixels): one
// spacing scale for gaps, margins and paddings, the corner radii, the symbol
// sizes, the heights of controls and the hairline. A figure that belongs to
// one view alone (a column's width, a message's line spacing) stays with that
// view. Main thread only.
class Units : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

  // The spacing scale, smallest first: 2, 4, 6, 8, 10, 12, 16, 20, 24.
  Q_PROPERTY(int xxxs READ xxxs CONSTANT)
  Q_PROPERTY(int xxs READ xxs CONSTANT)
  Q_PROPERTY(int xs READ xs CONSTANT)
  Q_PROPERTY(int s READ s CONSTANT)
  Q_PROPERTY(int m READ m CONSTANT)
  Q_PROPERTY(int l READ l CONSTANT)
  Q_PROPERTY(int xl READ xl CONSTANT)
  Q_PROPERTY(int xxl READ xxl CONSTANT)
  Q_PROPERTY(int xxxl READ xxxl CONSTANT)

  // Corner radii by what they round.
  Q_PROPERTY(int radiusTiny READ radiusTiny CONSTANT)        // bars, dots and swatch marks
  Q_PROPERTY(int radiusSmall READ radiusSmall CONSTANT)      // key caps, pills, menu highlights
  Q_PROPERTY(int radiusChip READ radiusChip CONSTANT)        // chips, icon and toolbar buttons
  Q_PROPERTY(int radiusRow READ radiusRow CONSTANT)          // row and tab highlights
  Q_PROPERTY(int radiusControl READ radiusControl CONSTANT)  // buttons, fields, popups, banners
  Q_PROPERTY(int radiusCard READ radiusCard CONSTANT)        // cards and tiles
  Q_PROPERTY(int radiusSheet READ radiusSheet CONSTANT)      // sheets, dialogs and floating bars
  Q_PROPERTY(int radiusBubble READ radiusBubble CONSTANT)    // bubbles and the question box

  // Symbol squares, smallest first: 10, 11, 12, 14, 16, 18, 20. A symbol
  // beside a text of another size takes that text's size instead.
  Q_PROPERTY(int iconXxs READ iconXxs CONSTANT)
  Q_PROPERTY(int iconXs READ iconXs CONSTANT)
  Q_PROPERTY(int iconS READ iconS CONSTANT)
  Q_PROPERTY(int iconM READ iconM CONSTANT)
  Q_PROPERTY(int iconL READ iconL CONSTANT)
  Q_PROPERTY(int iconXl READ iconXl CONSTANT)
  Q_PROPERTY(int iconXxl READ iconXxl CONSTANT)

  // Heights of controls: fields and tall rows, compact fields and rows and
  // plain buttons, tabs and small controls. Filled buttons take theirs from
  // ButtonSize.
  Q_PROPERTY(int controlHeightLarge READ controlHeightLarge CONSTANT)
  Q_PROPERTY(int controlHeight READ controlHeight CONSTANT)
  Q_PROPERTY(int controlHeightSmall READ controlHeightSmall CONSTANT)

  // Lines, outlines and separators.
  Q_PROPERTY(int hairline READ hairline CONSTANT)

 public:
  static Units* create(QQmlEngine*, QJSEngine*);

  static constexpr int xxxs() { return 2; }
  static constexpr int xxs() { return 4; }
  static constexpr int xs() { return 6; }
  static constexpr int s() { return 8; }
  static constexpr int m() { return 10; }
  static constexpr int l() { return 12; }
  static constexpr int xl() { return 16; }
  static constexpr int xxl() { return 20; }
  static constexpr int xxxl() { return 24; }

  static constexpr int radiusTiny() { return 3; }
  static constexpr int radiusSmall() { return 5; }
  static constexpr int radiusChip() { return 6; }
  static constexpr int radiusRow() { return 7; }
  static constexpr int radiusControl() { return 8; }
  static constexpr int radiusCard() { return 10; }
  static constexpr int radiusSheet() { return 12; }
  static constexpr int radiusBubble() { return 14; }

  static constexpr int iconXxs() { return 10; }
  static constexpr int iconXs() { return 11; }
  static constexpr int iconS() { return 12; }
  static constexpr int iconM() { return 14; }
  static constexpr int iconL() { return 16; }
  static constexpr int iconXl() { return 18; }
  static constexpr int iconXxl() { return 20; }

  static constexpr int controlHeightLarge() { return 38; }
  static constexpr int controlHeight() { return 28; }
  static constexpr int controlHeightSmall() { return 26; }

  static constexpr int hairline() { return 1; }

 private:
  Units() = default;
};

}  // namespace quillmere
