#pragma once

#include <cstdint>
#include <string>

#include <QString>
#include <QVariantMap>

#include "model/AttachmentInfo.h"

namespace quillmere::AttachmentTileText {

// The texts and icon of an attachment tile. Pure; main thread (the MIME
// database is Qt's).

// A file size as people read it: "Zero KB", "1 byte", "512 bytes", "12 KB",
// "1.5 MB", "2.35 GB" (decimal units, as file managers show them).
std::string byteCount(std::int64_t bytes);

// The icon theme's name for the file type the name's extension names
// ("application-pdf"), or the generic data icon ("application-octet-stream")
// when the extension names none.
QString iconName(const std::string& filename);

// Help tag and accessibility label.
std::string help(const std::string& filename);
std::string accessibleName(const std::string& filename);

// The tile as the views read it: id, filename, sizeText, icon, help,
// accessibleName.
QVariantMap toVariant(const AttachmentInfo& attachment);

}  // namespace quillmere::AttachmentTileText
