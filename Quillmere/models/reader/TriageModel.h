#pragma once

#include <string>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include "models/app/ListCount.h"

namespace quillmere {

class AppModel;

// What the triage bar and the triage done view show: how far the user has
// come through the list and how the run ended. Derived again from the
// application model's list and start count on every change. Main thread
// only; the application model must outlive it.
class TriageModel : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("models/app/AppModel.h")
  Q_PROPERTY(quillmere::AppModel* app READ app WRITE setApp NOTIFY appChanged)
  Q_PROPERTY(int left READ left NOTIFY changed)
  Q_PROPERTY(double fillWidth READ fillWidth NOTIFY changed)
  Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY changed)
  Q_PROPERTY(QString doneTitle READ doneTitle NOTIFY changed)
  Q_PROPERTY(QString doneDetail READ doneDetail NOTIFY changed)
  // The bar's key chips, each {key, label}.
  Q_PROPERTY(QVariantList keys READ keys CONSTANT)

 public:
  static constexpr double kTrackWidth = 88;
  static constexpr double kMinimumFill = 6;

  explicit TriageModel(QObject* parent = nullptr);

  AppModel* app() const;
  void setApp(AppModel* app);

  // While triaging, the conversations still in the list, all of them, not
  // only its rows, as last counted; 0 otherwise.
  int left() const { return left_; }
  // The progress fill of the track: the handled share of its width, never
  // narrower than a dot.
  static double fillWidth(double progress);
  double fillWidth() const { return fillWidth(progress_); }
  QString accessibleName() const;
  // The done view: "That's everything" with the start count once the list
  // is empty, else a hint to keep going.
  static std::string doneTitle(bool listEmpty);
  static std::string doneDetail(bool listEmpty, int startCount);
  QString doneTitle() const { return QString::fromStdString(doneTitle(left() == 0)); }
  QString doneDetail() const;
  QVariantList keys() const;

  // Either "Done": leaves triage.
  Q_INVOKABLE void done();

 Q_SIGNALS:
  void appChanged();
  void changed();

 private:
  // Counts the list, then shows what is known.
  void refresh();
  // Sets left_ and progress_ from the last count and tells the views.
  void show();

  QPointer<AppModel> app_;
  QPointer<ListCounter> counter_;  // the model's
  // While triaging, from the list's count; 0 otherwise.
  int left_ = 0;
  double progress_ = 0;
};

}  // namespace quillmere
