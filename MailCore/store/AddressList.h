#pragma once

#include <string_view>
#include <vector>

#include "model/Address.h"
#include "model/JSON.h"

namespace quillmere {

// A stored JSON array of addresses (toJSON, ccJSON); empty when the text
// does not decode, which readers treat as "no recipients", never an error.
inline std::vector<Address> decodeAddressList(std::string_view json) {
  try {
    return decodeJSON<std::vector<Address>>(json);
  } catch (const DecodingError&) {
    return {};
  }
}

}  // namespace quillmere
