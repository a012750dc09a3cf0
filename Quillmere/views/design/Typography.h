#pragma once

#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace quillmere {

// The font vocabulary. Sizes are the design's points, drawn as logical
// pixels, in the interface face (see interfaceFont()). `meta` keeps every
// digit the same width: it uses that face when its digits already are, else a
// face whose digits are. Needs a QGuiApplication; main thread only.
class Typography : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

  // The design's tokens.
  Q_PROPERTY(QFont display READ display CONSTANT)
  Q_PROPERTY(QFont title READ title CONSTANT)
  Q_PROPERTY(QFont title2 READ title2 CONSTANT)
  Q_PROPERTY(QFont body READ body CONSTANT)
  Q_PROPERTY(QFont callout READ callout CONSTANT)
  Q_PROPERTY(QFont headline READ headline CONSTANT)
  Q_PROPERTY(QFont label READ label CONSTANT)
  Q_PROPERTY(QFont small READ small CONSTANT)
  Q_PROPERTY(QFont lead READ lead CONSTANT)
  Q_PROPERTY(QFont meta READ meta CONSTANT)
  Q_PROPERTY(QFont sectionLabel READ sectionLabel CONSTANT)
  Q_PROPERTY(QFont keyCap READ keyCap CONSTANT)

  // The rest of the ramp, largest first, in the interface face; a name
  // without a weight is regular. label (13 medium) and headline (13.5
  // semibold) above are the medium text and the semibold callout.
  Q_PROPERTY(QFont large READ large CONSTANT)                              // 16: the command palette's query
  Q_PROPERTY(QFont title3 READ title3 CONSTANT)                            // 15 semibold: titles of panels, sheets, empty states
  Q_PROPERTY(QFont question READ question CONSTANT)                        // 14.5: the assistant's question box
  Q_PROPERTY(QFont subheadline READ subheadline CONSTANT)                  // 14: fields, bubbles, names in headers
  Q_PROPERTY(QFont subheadlineSemibold READ subheadlineSemibold CONSTANT)
  Q_PROPERTY(QFont calloutMedium READ calloutMedium CONSTANT)              // 13.5
  Q_PROPERTY(QFont text READ text CONSTANT)                                // 13: rows, menus, settings, buttons
  Q_PROPERTY(QFont textSemibold READ textSemibold CONSTANT)
  Q_PROPERTY(QFont smallMedium READ smallMedium CONSTANT)                  // 12.5
  Q_PROPERTY(QFont smallSemibold READ smallSemibold CONSTANT)
  Q_PROPERTY(QFont footnote READ footnote CONSTANT)                        // 12: subtitles, chips, tabs
  Q_PROPERTY(QFont footnoteMedium READ footnoteMedium CONSTANT)
  Q_PROPERTY(QFont footnoteSemibold READ footnoteSemibold CONSTANT)
  Q_PROPERTY(QFont footnoteBold READ footnoteBold CONSTANT)
  Q_PROPERTY(QFont caption READ caption CONSTANT)                          // 11.5: like meta, in the interface face
  Q_PROPERTY(QFont captionMedium READ captionMedium CONSTANT)
  Q_PROPERTY(QFont caption2 READ caption2 CONSTANT)                        // 11: status lines, small labels
  Q_PROPERTY(QFont caption2Medium READ caption2Medium CONSTANT)
  Q_PROPERTY(QFont caption2Semibold READ caption2Semibold CONSTANT)
  Q_PROPERTY(QFont badge READ badge CONSTANT)                              // 10.5 semibold: counts on badges
  Q_PROPERTY(QFont badgeSmall READ badgeSmall CONSTANT)                    // 9.5 semibold: numbers in small circles

 public:
  Typography();
  static Typography& instance();
  static Typography* create(QQmlEngine*, QJSEngine*);

  QFont display() const { return display_; }
  QFont title() const { return title_; }
  QFont title2() const { return title2_; }
  QFont body() const { return body_; }
  QFont callout() const { return callout_; }
  QFont headline() const { return headline_; }
  QFont label() const { return label_; }
  QFont small() const { return small_; }
  QFont lead() const { return body_; }
  QFont meta() const { return meta_; }
  QFont sectionLabel() const { return sectionLabel_; }
  QFont keyCap() const { return keyCap_; }


  QFont large() const { return large_; }
  QFont title3() const { return title3_; }
  QFont question() const { return question_; }
  QFont subheadline() const { return subheadline_; }
  QFont subheadlineSemibold() const { return subheadlineSemibold_; }
  QFont calloutMedium() const { return calloutMedium_; }
  QFont text() const { return text_; }
  QFont textSemibold() const { return textSemibold_; }
  QFont smallMedium() const { return smallMedium_; }
  QFont smallSemibold() const { return smallSemibold_; }
  QFont footnote() const { return footnote_; }
  QFont footnoteMedium() const { return footnoteMedium_; }
  QFont footnoteSemibold() const { return footnoteSemibold_; }
  QFont footnoteBold() const { return footnoteBold_; }
  QFont caption() const { return caption_; }
  QFont captionMedium() const { return captionMedium_; }
  QFont caption2() const { return caption2_; }
  QFont caption2Medium() const { return caption2Medium_; }
  QFont caption2Semibold() const { return caption2Semibold_; }
  QFont badge() const { return badge_; }
  QFont badgeSmall() const { return badgeSmall_; }

  // The interface face at `size` logical pixels and `weight`, for sizes
  // worked out at run time; fixed sizes use the named styles.
  Q_INVOKABLE QFont system(qreal size, int weight = QFont::Normal) const;
  // The line pitch of text in `font` that may run onto several lines, plus
  // `extra`: the face's own line spacing (its height and the gap its
  // designer put between lines) in whole points. Qt Quick's Text sets lines
  // at the height alone, so lines touch; every text that wraps takes this as
  // its fixed line height:
  //   lineHeightMode: Text.FixedHeight; lineHeight: Typography.lineHeight(font)
  Q_INVOKABLE qreal lineHeight(const QFont& font, qreal extra = 0) const { return lineHeightOf(font) + extra; }
  static qreal lineHeightOf(const QFont& font);
  // The desktop's serif family (fontconfig's "serif") at `size` and `weight`.
  Q_INVOKABLE QFont serif(qreal size, int weight = QFont::Normal) const;
  // The desktop's fixed-width font at `size` logical pixels and `weight`.
  Q_INVOKABLE QFont monospaced(qreal size, int weight = QFont::Normal) const;

  // Whether the font's ten digits all have the same advance.
  static bool hasTabularDigits(const QFont& font);
  // Whether `family` is installed with upright regular, medium, semibold and
  // bold faces, the four weights the design draws with.
  static bool hasDesignWeights(const QString& family);
  // The face every text is drawn in: the desktop's interface font when it has
  // the design's weights, else the first packaged face that has them (the
  // setup installs Lato), with the colour emoji face behind it for emoji.
  static QFont interfaceFont();
  // Makes interfaceFont() the application's font, so controls that set no font
  // of their own draw in it too. Call before any window shows.
  static void useInterfaceFont();

 private:
  QFont display_, title_, title2_, body_, callout_, headline_, label_, small_, meta_, sectionLabel_, keyCap_;
  QFont large_, title3_, question_, subheadline_, subheadlineSemibold_, calloutMedium_, text_, textSemibold_, smallMedium_, smallSemibold_, footnote_, footnoteMedium_, footnoteSemibold_, footnoteBold_, caption_, captionMedium_, caption2_, caption2Medium_, caption2Semibold_, badge_, badgeSmall_;
};

}  // namespace quillmere
