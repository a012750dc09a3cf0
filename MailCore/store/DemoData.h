#pragma once

#include <vector>

#include "model/Account.h"
#include "model/Date.h"

namespace quillmere {

class Store;

// Sample mail for demo mode. Holds no state.
namespace DemoData {

// The four sample accounts ("demo-personal", "demo-work", "demo-icloud",
// "demo-studio"), built once. Their server host never resolves.
const std::vector<Account>& accounts();

// Fills the store with the demo accounts, their six folders each and count
// generated messages dated backwards from now (the newest 240 seconds
// before it), with bodies. The same count and moment give the same
// messages, folders, flags and dates; only row ids and which message's id
// keys a conversation may differ. Seeding again adds no message. Each step
// is its own transaction; a Store error stops the seeding and is thrown.
// Throws Error when count is negative or count * 2 + 10 does not fit a UID.
void seed(Store& store, int count, Date now);

}  // namespace DemoData
}  // namespace quillmere
