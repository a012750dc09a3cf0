#pragma once

#include <optional>
#include <string>

namespace quillmere {

// The user's address book as the sender-picture store asks it. There is no
// permission step on this desktop: the book either answers or it does not.
// Blocking; any thread, any number of callers at once.
class ContactsSource {
 public:
  virtual ~ContactsSource() = default;

  // The photo of the first contact, in the book's order, that has this
  // e-mail address and a photo; absent when none has, or the book does not
  // answer. The bytes are as stored (PNG, JPEG, ...), not checked.
  virtual std::optional<std::string> photo(const std::string& email) = 0;

  // Whether the address book answers now. A book that did not answer is
  // asked afresh on the next call.
  virtual bool isAvailable() = 0;
};

}  // namespace quillmere
