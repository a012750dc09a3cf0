/*
 * Turns launching at login on and off by writing or removing one desktop entry file. setEnabled()
 * builds the text with entryText(), which quotes the program's path, and reports file errors as a
 * Failure worded by describe(). isEnabled() looks at the file itself, so a change made outside the
 * program counts too.
 */
#include "desktop/Autostart.h"

#include <cerrno>
#include <system_error>

#include <QFile>
#include <QSaveFile>

#include "platform/Paths.h"

namespace quillmere::Autostart {

namespace {

// An Exec argument: always double-quoted, with the characters that are
// special inside quotes escaped; then the string-value escaping of desktop
// files doubles every backslash, and "%" is doubled for the field codes.
std::string execArgument(const std::string& path) {
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  // Runs over the result of the first pass, so the backslashes added there are doubled as well:
  // "$" becomes "\$" and then "\\$", and a backslash in the path ends up as four.
  std::string escaped;
  for (char c : quoted) {
    if (c == '\\') escaped += "\\\\";
    else if (c == '%') escaped += "%%";
    else escaped += c;
  }
  return escaped;
}

// What stopped the entry, in words for the settings pane rather than the
// system's own ("Not a directory").
std::string describe(const std::error_code& error) {
  switch (static_cast<std::errc>(error.value())) {
    case std::errc::not_a_directory:
    case std::errc::file_exists:
      return "a file stands where the autostart folder should be";
    case std::errc::permission_denied:
    case std::errc::operation_not_permitted:
      return "no permission to change the autostart folder";
    case std::errc::read_only_file_system:
      return "the settings folder is read-only";
    case std::errc::no_space_on_device:
      return "the disk is full";
    default:
      return "the autostart folder could not be changed";
  }
}

}  // namespace

std::filesystem::path entryFile() { return Paths::configHome() / "autostart" / kEntryName; }

bool isEnabled() {
  // Passing an error code makes a missing or unreadable folder answer false instead of throwing.
  std::error_code error;
  return std::filesystem::is_regular_file(entryFile(), error);
}

std::string entryText(const std::filesystem::path& executable) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Quillmere\n"
         "Comment=Mail\n"
         "Exec=" + execArgument(executable.string()) + "\n"
         "Icon=org.quillmere.Quillmere\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

void setEnabled(bool enabled, const std::filesystem::path& executable) {
  std::filesystem::path file = entryFile();
  std::error_code error;
  if (!enabled) {
    std::filesystem::remove(file, error);
    if (error) throw Failure(describe(error));
    return;
  }
  // A line break would end the Exec line early, and execArgument() does not escape it.
  if (executable.string().find_first_of("\n\r") != std::string::npos) throw Failure("the program's path has a line break");
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) throw Failure(describe(error));
  // Writes to a temporary file that replaces the entry only on commit, so a failed write leaves
  // the old entry as it was.
  QSaveFile out(QString::fromStdString(file.string()));
  std::string text = entryText(executable);
  if (!out.open(QIODevice::WriteOnly) || out.write(text.data(), qint64(text.size())) != qint64(text.size()) ||
      !out.commit()) {
    // Only a permission error is told apart; EIO leads to the general wording in describe().
    throw Failure(out.error() == QFileDevice::PermissionsError ? describe(std::make_error_code(std::errc::permission_denied))
                                                               : describe(std::error_code(EIO, std::generic_category())));
  }
}

}  // namespace quillmere::Autostart
