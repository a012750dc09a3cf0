#pragma once

#include <string_view>

namespace quillmere {

// The sidebar's three disclosure settings in the settings file. Only the
// disclosure controls write them; a missing or mistyped value reads as
// the default. A file that cannot be written leaves the value as it was.
// Main thread only.
namespace SidebarSettings {

// "sidebarMoreExpanded", default false.
bool moreExpanded();
void setMoreExpanded(bool expanded);
// "sidebarAccountsExpanded", default true.
bool accountsExpanded();
void setAccountsExpanded(bool expanded);
// "sidebarFoldersExpanded", default true.
bool foldersExpanded();
void setFoldersExpanded(bool expanded);

}  // namespace SidebarSettings
}  // namespace quillmere
