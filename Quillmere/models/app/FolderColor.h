#pragma once

#include <array>
#include <string>
#include <string_view>

#include "model/RawValue.h"
#include "models/app/ThemePalette.h"

namespace quillmere {

// The nine colours a user folder can carry, stored by raw value in the
// "folderColors" setting. A stored name that is none of these gives no colour.
enum class FolderColor { blue, purple, pink, red, orange, yellow, green, teal, gray };

constexpr std::string_view rawValue(FolderColor color) {
  switch (color) {
    case FolderColor::blue: return "blue";
    case FolderColor::purple: return "purple";
    case FolderColor::pink: return "pink";
    case FolderColor::red: return "red";
    case FolderColor::orange: return "orange";
    case FolderColor::yellow: return "yellow";
    case FolderColor::green: return "green";
    case FolderColor::teal: return "teal";
    case FolderColor::gray: return "gray";
  }
  return "blue";
}

template <>
struct EnumCases<FolderColor> {
  static constexpr std::array all = {FolderColor::blue,   FolderColor::purple, FolderColor::pink,
                                     FolderColor::red,    FolderColor::orange, FolderColor::yellow,
                                     FolderColor::green,  FolderColor::teal,   FolderColor::gray};
};

// The raw value with its first letter capitalised: "Blue".
std::string title(FolderColor color);

// Its fixed light and dark values (ThemePalette's folder colours).
ColorPair colorPair(FolderColor color);

}  // namespace quillmere
