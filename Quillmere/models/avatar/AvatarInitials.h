#pragma once

#include <QString>

namespace quillmere {

// The letters an avatar shows without a picture: the first letters of the
// first two words of the display name (of the address when the name is
// empty) that begin with a letter of any script, in upper case. Words break
// at spaces, ".", "@", "_" and "-". "?" when no word begins with a letter.
// Pure; any thread.
QString avatarInitials(const QString& name, const QString& email);

}  // namespace quillmere
