#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/Account.h"
#include "store/IncomingHeader.h"
#include "store/Store.h"

namespace quillmere::testing {

// Small builders for seeding a Store in tests.

// An account with the given id and address and otherwise plain settings.
Account makeAccount(const std::string& id, const std::string& address);

// A header with the given UID, Message-ID, sender and date (seconds since
// 1970); references and In-Reply-To are set on the result as needed.
IncomingHeader makeHeader(std::uint32_t uid, const std::string& messageID, const std::string& fromEmail = "anna@example.org",
                          double date = 1'700'000'000, const std::string& subject = "Hello");

// Inserts one header and returns the new message row id (0 when skipped).
std::int64_t addMessage(Store& store, const std::string& accountID, std::int64_t folderID, const IncomingHeader& header);

// The value of one column of a message row, as text (NULL as "NULL").
std::string messageColumn(Store& store, std::int64_t rowID, const std::string& column);

}  // namespace quillmere::testing
