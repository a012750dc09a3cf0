#pragma once

#include <QObject>
#include <QPointer>

#include <map>

namespace quillmere {

// A key goes only to what had the keyboard when it went down. A key that
// opens something which takes the keyboard at once (`r` opening a reply
// whose body gets the focus) is still held when the new editor has it;
// its repeats, and its release, never reach that editor, so a held key
// (or one whose release a busy moment delayed past the repeat delay) types
// nothing there. The next press of the key goes wherever the keyboard is.
// Filters every window of the application; main thread only.
class HeldKeys : public QObject {
  Q_OBJECT

 public:
  // Filters the application's key events for as long as `owner` lives.
  static HeldKeys* install(QObject* owner);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit HeldKeys(QObject* parent) : QObject(parent) {}

  // What had the keyboard when each held key went down, by key.
  std::map<quint32, QPointer<QObject>> heldBy_;
};

}  // namespace quillmere
