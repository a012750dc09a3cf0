#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Address.h"

namespace quillmere {

// JSON text of the short values written for every stored header, made
// without building a JSON tree when each string is printable ASCII (the
// usual mail): the bytes are those encodeJSON writes. Text with control
// characters or other bytes is left to the library, which escapes and
// repairs it.

// Appends `text` as a JSON string; false, with `out` partly written, when
// it is not printable ASCII.
bool appendPlainJSONString(std::string& out, std::string_view text);

// encodeJSON(addresses), or nothing when a name or address is not plain.
std::optional<std::string> plainAddressListJSON(const std::vector<Address>& addresses);

}  // namespace quillmere
