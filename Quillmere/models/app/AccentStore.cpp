/*
 * Loads the accent choice once, when the store is made, then keeps memory, the settings file and
 * the listening views in step. A new choice passes through setChoice, which updates choice_,
 * announces a difference and then saves. The desktop's highlight arrives on a separate path,
 * setSystemAccent, which changes only memory. shared() joins the two by reading the highlight on
 * first use and again at each palette change.
 */
#include "models/app/AccentStore.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <functional>

#include "platform/Log.h"
#include "platform/SettingsWriter.h"

namespace quillmere {

namespace {

// Runs its action when the application's palette changes: Qt tells the
// application object by an event.
class PaletteWatcher : public QObject {
 public:
  PaletteWatcher(std::function<void()> changed, QObject* parent) : QObject(parent), changed_(std::move(changed)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    // A filter on the application object also sees events sent to other objects, so the type alone
    // does not show that the application itself was told.
    if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance()) changed_();
    return false;
  }

 private:
  std::function<void()> changed_;
};

}  // namespace

AccentStore::AccentStore(Settings& settings, QObject* parent)
    : QObject(parent), settings_(settings), systemAccent_(QColor(0x0A, 0x84, 0xFF)) {
  const nlohmann::json stored = settings_.value(kKey);
  // A value of another type, such as 12, takes neither branch: choice_ keeps its default and the
  // follow flag is not read.
  if (stored.is_string()) {
    choice_ = AccentChoice::fromStoredValue(QString::fromStdString(stored.get<std::string>()));
  } else if (stored.is_null()) {
    const nlohmann::json follow = settings_.value(kFollowSystemKey);
    const bool follows = follow.is_boolean() ? follow.get<bool>() : follow.is_number() && follow.get<double>() != 0;
    choice_ = follows ? AccentChoice::named(AccentChoice::Kind::system) : AccentChoice();
  }
}

AccentStore& AccentStore::shared() {
  static Settings settings = Settings::standard();
  static AccentStore* store = [] {
    auto* s = new AccentStore(settings);
    // Checked on the first call only: without a QGuiApplication by then, the store keeps its
    // built-in system colour.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
      // A highlight the application set is our own accent, not the desktop's.
      auto follow = [s] {
        const QPalette palette = QGuiApplication::palette();
        if (!palette.isBrushSet(QPalette::Active, QPalette::Highlight))
          s->setSystemAccent(palette.color(QPalette::Active, QPalette::Highlight));
      };
      follow();
      // Moves `follow` away, so the first reading has to come before this line.
      app->installEventFilter(new PaletteWatcher(std::move(follow), s));
    }
    return s;
  }();
  return *store;
}

void AccentStore::setChoice(const AccentChoice& choice) {
  const bool changed = !(choice == choice_);
  choice_ = choice;
  // choice_ is already assigned here, so a slot that calls choice() reads the new value.
  if (changed) Q_EMIT choiceChanged();
  save();
}

void AccentStore::save() {
  // The durable write (two syncs) is not the re-tint's to wait for.
  SettingsWriter::shared().set(settings_.file(), kKey, choice_.storedValue().toStdString(),
                               [](const std::string&, const std::string& message) {
                                 static const Log settingsLog(kApplicationID, "settings");
                                 settingsLog.error("Couldn't save the accent colour: %s", message.c_str());
                               });
  // Follows the hand-over to the writer, not the finished write; a failed write shows up in the
  // log alone.
  Q_EMIT didChange();
}

void AccentStore::setSystemAccent(const QColor& color) {
  if (color == systemAccent_ || !color.isValid()) return;
  systemAccent_ = color;
  Q_EMIT systemAccentChanged();
}

}  // namespace quillmere
