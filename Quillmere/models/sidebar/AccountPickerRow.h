#pragma once

#include <QVariantMap>

#include "model/Account.h"

namespace quillmere {

// A picker's option for an account: "id" (the account id) and "title" (its
// name, a blank and its address in round brackets). Any thread.
QVariantMap accountPickerRow(const Account& account);

}  // namespace quillmere
