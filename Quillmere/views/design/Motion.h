#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace quillmere {

// The animation vocabulary: durations in milliseconds with cubic-bezier
// curves for Easing.Bezier (x1, y1, x2, y2, 1, 1). The two springs of the
// design are drawn as curves fitted to the springs' own motion. Main thread only.
class Motion : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

  // Pane and panel transitions.
  Q_PROPERTY(int standardDuration READ standardDuration CONSTANT)
  // Hover, selection and small state changes.
  Q_PROPERTY(int quickDuration READ quickDuration CONSTANT)
  // The curve of standard and quick.
  Q_PROPERTY(QVariantList curve READ curve CONSTANT)
  // Onboarding step changes (a spring of response 0.32 s, damping 0.88).
  Q_PROPERTY(int springDuration READ springDuration CONSTANT)
  Q_PROPERTY(QVariantList springCurve READ springCurve CONSTANT)
  // The root view and the triage bar (a critically damped spring of 0.3 s).
  Q_PROPERTY(int settleDuration READ settleDuration CONSTANT)
  Q_PROPERTY(QVariantList settleCurve READ settleCurve CONSTANT)
  // The controls' own ease-out on hover and on press.
  Q_PROPERTY(int hoverDuration READ hoverDuration CONSTANT)
  Q_PROPERTY(int pressDuration READ pressDuration CONSTANT)
  // The pulse of placeholders: each half of the swing, and the dimmed opacity.
  Q_PROPERTY(int pulseDuration READ pulseDuration CONSTANT)
  Q_PROPERTY(double pulseOpacity READ pulseOpacity CONSTANT)
  // The pulse of working lines ("Reading your mail…"): each half of the
  // swing, and the dimmed opacity.
  Q_PROPERTY(int workingPulseDuration READ workingPulseDuration CONSTANT)
  Q_PROPERTY(double workingPulseOpacity READ workingPulseOpacity CONSTANT)
  // The desktop asks for less motion: views fade instead of moving.
  Q_PROPERTY(bool reduced READ reduced WRITE setReduced NOTIFY reducedChanged)
  // The durations of movements, reduced already: a movement under reduced
  // motion takes no time (standard and quick), and an onboarding step fades
  // in 200 ms on an ease-out instead of the spring.
  Q_PROPERTY(int standardMove READ standardMove NOTIFY reducedChanged)
  Q_PROPERTY(int quickMove READ quickMove NOTIFY reducedChanged)
  Q_PROPERTY(int stepDuration READ stepDuration NOTIFY reducedChanged)
  // Elements that arrive one after another on the spring (the welcome's
  // badges): the first waits staggerDelay, each next one staggerStep more;
  // under reduced motion they all fade in at once.
  Q_PROPERTY(int staggerDelay READ staggerDelay NOTIFY reducedChanged)
  Q_PROPERTY(int staggerStep READ staggerStep NOTIFY reducedChanged)
  // An Easing.Type: the spring's Easing.BezierSpline (with springCurve), or
  // Easing.OutCubic under reduced motion.
  Q_PROPERTY(int stepEasing READ stepEasing NOTIFY reducedChanged)

 public:
  static Motion& instance();
  static Motion* create(QQmlEngine*, QJSEngine*);

  int standardDuration() const { return 220; }
  int quickDuration() const { return 140; }
  QVariantList curve() const { return {0.23, 1.0, 0.32, 1.0, 1.0, 1.0}; }
  int springDuration() const { return 260; }
  QVariantList springCurve() const { return {0.45, 0.5, 0.2, 0.8, 1.0, 1.0}; }
  int settleDuration() const { return 355; }
  QVariantList settleCurve() const { return {0.35, 0.5, 0.1, 0.9, 1.0, 1.0}; }
  int hoverDuration() const { return 120; }
  int pressDuration() const { return 80; }
  int pulseDuration() const { return 900; }
  double pulseOpacity() const { return 0.45; }
  int workingPulseDuration() const { return 800; }
  double workingPulseOpacity() const { return 0.4; }

  bool reduced() const { return reduced_; }
  void setReduced(bool reduced);
  int standardMove() const { return reduced_ ? 0 : standardDuration(); }
  int quickMove() const { return reduced_ ? 0 : quickDuration(); }
  int stepDuration() const { return reduced_ ? 200 : springDuration(); }
  int staggerDelay() const { return reduced_ ? 0 : 120; }
  int staggerStep() const { return reduced_ ? 0 : 50; }
  int stepEasing() const { return reduced_ ? QEasingCurve::OutCubic : QEasingCurve::BezierSpline; }

 Q_SIGNALS:
  void reducedChanged();

 private:
  // Only instance() makes one: QML would otherwise build a singleton of its
  // own with this constructor, which the desktop's setting never reaches.
  Motion() = default;

  bool reduced_ = false;
};

}  // namespace quillmere
