/*
 * Reads new inbox mail above a marker the caller keeps between calls, and turns database
 * exceptions into results the caller can test.
 */
#include "models/app/NewInboxMail.h"

#include <exception>

#include "store/Store.h"

namespace quillmere {

std::optional<std::vector<NewMail>> newInboxMail(Store& store, std::optional<std::int64_t>& marker, Date launchedAt) {
  if (!marker) {
    try {
      marker = store.largestMessageID();
    } catch (const std::exception&) {
      marker = 0;
    }
  }
  try {
    return store.newInboxMail(*marker, launchedAt.adding(-kNewMailWindow));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace quillmere
