#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace quillmere::editor {

// Link targets of the message editor. Only web and mail links reach a
// message: http, https and mailto (any case), checked by QUrl's strict
// mode, web links with a host, mail links with an address.

// The target for what the user typed into the link dialog: spaces and tabs
// trimmed, "https://" put in front unless it contains "://" or starts with
// "mailto:". Nothing when it is empty, malformed or of another scheme.
std::optional<QString> linkTarget(const QString& entered);

// Whether `target` may be a link of the editor.
bool isAllowedLink(const QString& target);

// The target of a web or mail address typed as a word ("https://…",
// "www.…", "name@host.tld"), trailing punctuation excluded; `length` is how
// much of `word` is the address. Nothing for other words.
struct DetectedLink {
  QString target;
  qsizetype length = 0;
};
std::optional<DetectedLink> detectLink(QStringView word);

}  // namespace quillmere::editor
