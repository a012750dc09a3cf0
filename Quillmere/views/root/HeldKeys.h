#pragma once

#include <QObject>
#include <QPointer>

#include <map>
#include <optional>

namespace quillmere {

// A key goes only to what had the keyboard when it went down. A key that
// opens something which takes the keyboard at once (`r` opening a reply
// whose body gets the focus) is still held when the new editor has it;
// its repeats, and its release, never reach that editor, so a held key
// (or one whose release a busy moment delayed past the repeat delay) types
// nothing there. The next press of the key goes wherever the keyboard is.
// A repeat is known by its mark, or, as X11 marks none when its release and
// press were not queued together, by a press at the very time of the key's
// release. Filters every window of the application; main thread only.
class HeldKeys : public QObject {
  Q_OBJECT

 public:
  // Filters the application's key events for as long as `owner` lives.
  static HeldKeys* install(QObject* owner);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit HeldKeys(QObject* parent) : QObject(parent) {}

  struct Held {
    QPointer<QObject> focus;        // what had the keyboard when it went down
    std::optional<quint64> released;  // the time of its last release
  };
  // By key; a key stays until a press at another time replaces it.
  std::map<quint32, Held> held_;
};

}  // namespace quillmere
