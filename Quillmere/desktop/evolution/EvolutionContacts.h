#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "desktop/ContactsSource.h"

typedef struct _ESourceRegistry ESourceRegistry;
typedef struct _EBookClient EBookClient;

namespace quillmere {

// The address books of Evolution Data Server, reached over the session bus:
// every enabled book is searched in the registry's order. A connection that
// works is kept for the process; one that fails is tried again next time.
// Contact photos stored inline are returned as they are, those stored as
// files are read only from a local file of at most 10 MB.
class EvolutionContacts : public ContactsSource {
 public:
  EvolutionContacts();
  ~EvolutionContacts() override;
  EvolutionContacts(const EvolutionContacts&) = delete;
  EvolutionContacts& operator=(const EvolutionContacts&) = delete;

  std::optional<std::string> photo(const std::string& email) override;
  bool isAvailable() override;

  // The process's address book, created on first use and never destroyed.
  static EvolutionContacts& shared();

 private:
  // State below is protected by lock_.
  bool connect();
  std::mutex lock_;
  ESourceRegistry* registry_ = nullptr;
  std::vector<std::pair<std::string, EBookClient*>> books_;  // source uid and client, in the registry's order
};

}  // namespace quillmere
