/*
 * Finds a contact's photo by email address through blocking libebook calls. Both public look-ups
 * take the lock and then run connect(), which opens whichever enabled books are not open yet.
 * photo() sends one query to the open books in turn and stops at the first contact that has a
 * photo, dropping a book whose query fails. Photo data is copied into a string before the
 * library's objects are released.
 */
#include "desktop/evolution/EvolutionContacts.h"

#include <libebook/libebook.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace quillmere {

namespace {

// Books on this computer are ready at once; a network book that is still
// connecting answers from its local copy rather than holding a look-up up.
constexpr guint32 kDoNotWaitForConnection = static_cast<guint32>(-1);
constexpr std::uintmax_t kMaxPhotoFileBytes = 10 * 1024 * 1024;

std::optional<std::string> fileContents(const char* uri) {
  if (!uri || !g_str_has_prefix(uri, "file:")) return std::nullopt;  // never the network
  gchar* path = g_filename_from_uri(uri, nullptr, nullptr);
  if (!path) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  g_free(path);
  if (!file) return std::nullopt;
  std::string bytes;
  char buffer[64 * 1024];
  // The last read usually comes up short and fails, so gcount() decides whether its bytes still
  // count: a 100,000-byte file arrives as 65,536 and then 34,464. An empty file gives an empty
  // string, not nullopt.
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(file.gcount()));
    // Checked per chunk, so an oversized file is given up at most one buffer past the limit.
    if (bytes.size() > kMaxPhotoFileBytes) return std::nullopt;
  }
  return bytes;
}

// The contact's photo; `hasPhoto` tells whether it has one at all, readable
// or not.
std::optional<std::string> photoBytes(EContact* contact, bool& hasPhoto) {
  auto* photo = static_cast<EContactPhoto*>(e_contact_get(contact, E_CONTACT_PHOTO));
  hasPhoto = photo != nullptr;
  if (!photo) return std::nullopt;
  std::optional<std::string> bytes;
  if (photo->type == E_CONTACT_PHOTO_TYPE_INLINED) {
    gsize length = 0;
    const guchar* data = e_contact_photo_get_inlined(photo, &length);
    if (data && length > 0) bytes = std::string(reinterpret_cast<const char*>(data), length);
  } else if (photo->type == E_CONTACT_PHOTO_TYPE_URI) {
    bytes = fileContents(e_contact_photo_get_uri(photo));
  }
  e_contact_photo_free(photo);
  return bytes;
}

}  // namespace

EvolutionContacts::EvolutionContacts() = default;

EvolutionContacts::~EvolutionContacts() {
  for (auto& [uid, book] : books_) g_object_unref(book);
  if (registry_) g_object_unref(registry_);
}

EvolutionContacts& EvolutionContacts::shared() {
  static auto* contacts = new EvolutionContacts;
  return *contacts;
}

// The caller must hold lock_, which is not recursive. True means at least one book is open, even
// if others failed.
bool EvolutionContacts::connect() {
  if (!registry_) {
    GError* error = nullptr;
    registry_ = e_source_registry_new_sync(nullptr, &error);
    if (error) g_error_free(error);
    if (!registry_) return false;
  }
  GList* sources = e_source_registry_list_enabled(registry_, E_SOURCE_EXTENSION_ADDRESS_BOOK);
  for (GList* item = sources; item; item = item->next) {
    auto* source = static_cast<ESource*>(item->data);
    const std::string uid = e_source_get_uid(source);
    // Books already open are skipped, so a repeated call only tries the missing ones.
    if (std::any_of(books_.begin(), books_.end(), [&](const auto& book) { return book.first == uid; })) continue;
    GError* error = nullptr;
    EClient* client = e_book_client_connect_sync(source, kDoNotWaitForConnection, nullptr, &error);
    if (error) g_error_free(error);
    // The client's reference passes to books_; whoever removes an entry must release it.
    if (client) books_.emplace_back(uid, E_BOOK_CLIENT(client));
  }
  g_list_free_full(sources, g_object_unref);
  return !books_.empty();
}

bool EvolutionContacts::isAvailable() {
  std::lock_guard guard(lock_);
  return connect();
}

std::optional<std::string> EvolutionContacts::photo(const std::string& email) {
  std::lock_guard guard(lock_);
  // An empty address is turned away before any connection is attempted.
  if (email.empty() || !connect()) return std::nullopt;

  EBookQuery* query = e_book_query_field_test(E_CONTACT_EMAIL, E_BOOK_QUERY_IS, email.c_str());
  gchar* expression = e_book_query_to_string(query);
  e_book_query_unref(query);

  std::optional<std::string> found;
  bool hasPhoto = false;
  // No increment here: erase() already yields the next book, and only a successful query steps
  // forward.
  for (auto it = books_.begin(); it != books_.end() && !hasPhoto;) {
    GSList* contacts = nullptr;
    GError* error = nullptr;
    if (!e_book_client_get_contacts_sync(it->second, expression, &contacts, nullptr, &error)) {
      // A book that stopped answering is connected afresh next time.
      if (error) g_error_free(error);
      g_object_unref(it->second);
      it = books_.erase(it);
      continue;
    }
    // Only the first contact with a photo counts, even when it cannot be read.
    for (GSList* item = contacts; item && !hasPhoto; item = item->next) {
      found = photoBytes(E_CONTACT(item->data), hasPhoto);
    }
    // Frees the list together with the reference held on each contact.
    g_slist_free_full(contacts, g_object_unref);
    ++it;
  }
  g_free(expression);
  return found;
}

}  // namespace quillmere
