#pragma once

#include <QPalette>

namespace quillmere {

class Theme;

// The colours Qt Quick Controls draw their own parts with (menus, the menu
// bar, pickers, scroll bars), taken from the theme so that a control we
// did not restyle still reads in dark mode.
QPalette controlsPalette(const Theme& theme);

// Sets the application's palette from the theme now and on every change.
// Once per process; needs the application object.
void followThemeWithControls();

}  // namespace quillmere
