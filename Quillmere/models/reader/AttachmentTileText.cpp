/*
 * Turns an attachment's name and size into the strings an attachment tile shows. toVariant gathers
 * the results of the other functions into one map for the views. Nothing is read from the
 * attachment's contents: the size text comes from the stored number and the icon from the file
 * name alone.
 */
#include "models/reader/AttachmentTileText.h"

#include <cmath>
#include <cstdio>

#include <QMimeDatabase>

namespace quillmere::AttachmentTileText {

namespace {

// The number with at most `decimals` decimals, trailing zeros dropped.
std::string trimmed(double value, int decimals) {
  // The longest text comes from the largest int64, 9223.37 in PB, so 32 characters are enough.
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string out = text;
  // Zeros are dropped only after a decimal point; without this test "100" would shrink to "1".
  // With one decimal, 12 goes from "12.0" through "12." to "12".
  if (out.find('.') != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
  }
  return out;
}

}  // namespace

// Takes the first unit in which the rounded value stays below 1000. Negative sizes count as zero.
std::string byteCount(std::int64_t bytes) {
  if (bytes <= 0) return "Zero KB";
  if (bytes == 1) return "1 byte";
  if (bytes < 1000) return std::to_string(bytes) + " bytes";
  struct Unit {
    const char* name;
    double size;
    int decimals;
  };
  static constexpr Unit kUnits[] = {{"KB", 1e3, 0}, {"MB", 1e6, 1}, {"GB", 1e9, 2}, {"TB", 1e12, 2}, {"PB", 1e15, 2}};
  const double value = static_cast<double>(bytes);
  for (size_t i = 0; i < std::size(kUnits); ++i) {
    const Unit& unit = kUnits[i];
    const double scaled = value / unit.size;
    const double factor = std::pow(10.0, unit.decimals);
    // Rounding comes before the comparison with 1000. 999,999 bytes are 999.999 KB, which rounds
    // to 1000 and is passed over; in MB they round to 1.0. Halves round up, so 1500 bytes give 2
    // KB.
    const double rounded = std::round(scaled * factor) / factor;
    // 999,999 bytes read as "1 MB", not "1000 KB".
    if (rounded < 1000 || i + 1 == std::size(kUnits)) return trimmed(rounded, unit.decimals) + " " + unit.name;
  }
  // Not reached, as the last unit is accepted whatever the value.
  return {};
}

QString iconName(const std::string& filename) {
  // Only the extension names the type: whole-name patterns of the MIME
  // database ("README", "Makefile") do not count.
  const std::string_view name = std::string_view(filename).substr(filename.rfind('/') + 1);
  // A name without a dot, with only a leading dot or with a trailing dot has no extension. In
  // "archive.tar.gz" only "gz" counts.
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size())
    return QStringLiteral("application-octet-stream");
  static const QMimeDatabase database;
  // The made-up base name "file" keeps whole-name patterns from matching, and MatchExtension keeps
  // Qt from opening a file.
  const QMimeType type = database.mimeTypeForFile(QStringLiteral("file.") + QString::fromUtf8(name.substr(dot + 1)),
                                                  QMimeDatabase::MatchExtension);
  if (!type.isValid() || type.isDefault()) return QStringLiteral("application-octet-stream");
  return type.iconName();
}

std::string help(const std::string& filename) {
  return "Preview " + filename + ". Right-click to open or save it.";
}

std::string accessibleName(const std::string& filename) { return "Attachment " + filename; }

QVariantMap toVariant(const AttachmentInfo& attachment) {
  return {
      {QStringLiteral("id"), QString::fromStdString(attachment.id())},
      {QStringLiteral("filename"), QString::fromStdString(attachment.filename)},
      {QStringLiteral("sizeText"), QString::fromStdString(byteCount(attachment.size))},
      {QStringLiteral("icon"), iconName(attachment.filename)},
      {QStringLiteral("help"), QString::fromStdString(help(attachment.filename))},
      {QStringLiteral("accessibleName"), QString::fromStdString(accessibleName(attachment.filename))},
  };
}

}  // namespace quillmere::AttachmentTileText
