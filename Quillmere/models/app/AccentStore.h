#pragma once

#include <QColor>
#include <QObject>

#include "models/app/AccentChoice.h"
#include "platform/Settings.h"

namespace quillmere {

// Holds the user's accent choice, loads it from the settings file and saves
// it on every assignment. Main thread only.
class AccentStore : public QObject {
  Q_OBJECT
  // The stored form of the choice, for the settings picker.
  Q_PROPERTY(QString storedValue READ storedValue WRITE setStoredValue NOTIFY choiceChanged)

 public:
  static constexpr const char* kKey = "accentColor";
  static constexpr const char* kFollowSystemKey = "followSystemAccent";

  // Loads the choice: a text under "accentColor" is parsed, any other value
  // there gives ember; without the key, "followSystemAccent" (true, or a
  // non-zero number) gives `system`, else ember. `settings` must outlive the store.
  explicit AccentStore(Settings& settings, QObject* parent = nullptr);

  // The process's store over the standard settings file, created on first
  // use; it follows the application palette's highlight for `system`.
  static AccentStore& shared();

  const AccentChoice& choice() const { return choice_; }
  // Stores the choice and saves it, also when it equals the current one;
  // choiceChanged fires only for a different choice, didChange after every save.
  void setChoice(const AccentChoice& choice);
  // Writes the stored form of the choice on the settings writer (read back
  // at once in this process) and emits didChange. A settings file that
  // cannot be written keeps the choice for this run and is logged.
  void save();

  // The desktop's highlight colour that `system` stands for.
  QColor systemAccent() const { return systemAccent_; }
  void setSystemAccent(const QColor& color);

  // The choice's colour in a dark or light appearance.
  QColor accent(bool dark) const { return choice_.color(dark, systemAccent_); }

  QString storedValue() const { return choice_.storedValue(); }
  void setStoredValue(const QString& value) { setChoice(AccentChoice::fromStoredValue(value)); }

 Q_SIGNALS:
  void choiceChanged();
  // The drawn accent changed without a new choice (the desktop's colour while following it).
  void systemAccentChanged();
  // After every save, the choice changed or not.
  void didChange();

 private:
  Settings& settings_;
  AccentChoice choice_;
  QColor systemAccent_;
};

}  // namespace quillmere
