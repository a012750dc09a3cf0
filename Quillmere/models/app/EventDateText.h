#pragma once

#include <string>

#include "models/app/EventSuggestion.h"

namespace quillmere {

// A suggestion's date as menus and suggestions name it: the medium date
// with the short time when it has a time, else the medium date alone.
std::string dateText(const EventSuggestion& suggestion, const Calendar& calendar);

}  // namespace quillmere
