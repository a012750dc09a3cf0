#pragma once

#include <QObject>
#include <QString>

namespace quillmere {

class AvatarStore;
class ContactsSource;

// What the contacts access control shows. The desktop's address book has no
// permission to ask for: it is "On" while the book answers, and otherwise
// offers "Allow Access…", which asks the book again and lets every sender
// without a picture be looked up once more. The book is first asked when the
// object is made; until it answers the control offers access. Main thread
// only; the asking runs on a worker.
class ContactsAccess : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isOn READ isOn NOTIFY isOnChanged)
  Q_PROPERTY(QString title READ title NOTIFY isOnChanged)

 public:
  // `contacts` and `store` must outlive this object.
  ContactsAccess(ContactsSource& contacts, AvatarStore& store, QObject* parent = nullptr);

  bool isOn() const { return isOn_; }
  // "On" or "Allow Access…".
  QString title() const;

  // Asks the address book again; when it has answered, the status follows
  // and the store's tried set is emptied.
  Q_INVOKABLE void requestAccess();

 Q_SIGNALS:
  void isOnChanged();
  // After each requestAccess() has been answered.
  void accessChecked();

 private:
  void probe(bool forgetAttempts);

  ContactsSource& contacts_;
  AvatarStore& store_;
  bool isOn_ = false;
};

}  // namespace quillmere
