/*
 * Asks the address book on a worker whether it answers and applies the answer on the main thread,
 * once at construction and again at each request.
 */
#include "models/avatar/ContactsAccess.h"

#include "desktop/ContactsSource.h"
#include "models/base/Background.h"
#include "models/avatar/AvatarStore.h"

namespace quillmere {

ContactsAccess::ContactsAccess(ContactsSource& contacts, AvatarStore& store, QObject* parent)
    : QObject(parent), contacts_(contacts), store_(store) {
  probe(false);
}

QString ContactsAccess::title() const { return isOn_ ? QStringLiteral("On") : QStringLiteral("Allow Access…"); }

void ContactsAccess::requestAccess() { probe(true); }

void ContactsAccess::probe(bool forgetAttempts) {
  // The worker gets the source's pointer, not this object, which may be gone before the work ends.
  ContactsSource* contacts = &contacts_;
  Background::run(
      this, [contacts](std::stop_token) { return contacts->isAvailable(); },
      [this, forgetAttempts](bool available) {
        if (available != isOn_) {
          isOn_ = available;
          Q_EMIT isOnChanged();
        }
        if (forgetAttempts) {
          // Emptied before the signal, so that a listener can ask for pictures again at once.
          store_.forgetAttempts();
          Q_EMIT accessChecked();
        }
      });
}

}  // namespace quillmere
