#pragma once

namespace quillmere::portal {

// Where the XDG desktop portal serves its interfaces on the session bus.
inline constexpr const char* kService = "org.freedesktop.portal.Desktop";
inline constexpr const char* kPath = "/org/freedesktop/portal/desktop";

}  // namespace quillmere::portal
