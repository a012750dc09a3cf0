/*
 * Turns a request for files into an OpenFile call on the desktop portal, and the URIs of its
 * answer back into paths. The constructor registers the filter types with QtDBus, which openFiles
 * relies on when it puts filters among the options. PortalRequest then carries the call and the
 * wait, and a lambda converts its results before the caller's answer runs.
 */
#include "desktop/PortalFilePicker.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QUrl>
#include <QVariantMap>

#include "desktop/PortalRequest.h"

namespace quillmere {
namespace {

// The portal's filter: a name and its rules, a(sa(us)) on the bus.
struct FilterRule {
  uint kind = 0;  // 0: a glob pattern, 1: a MIME type
  QString rule;
};
struct Filter {
  QString name;
  QList<FilterRule> rules;
};

// Writing and reading must keep the same field order, as the bus signature (us) follows from it.
QDBusArgument& operator<<(QDBusArgument& out, const FilterRule& rule) {
  out.beginStructure();
  out << rule.kind << rule.rule;
  out.endStructure();
  return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, FilterRule& rule) {
  in.beginStructure();
  in >> rule.kind >> rule.rule;
  in.endStructure();
  return in;
}
QDBusArgument& operator<<(QDBusArgument& out, const Filter& filter) {
  out.beginStructure();
  out << filter.name << filter.rules;
  out.endStructure();
  return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, Filter& filter) {
  in.beginStructure();
  in >> filter.name >> filter.rules;
  in.endStructure();
  return in;
}

}  // namespace
}  // namespace quillmere

Q_DECLARE_METATYPE(quillmere::FilterRule)
Q_DECLARE_METATYPE(quillmere::Filter)

namespace quillmere {

PortalFilePicker::PortalFilePicker(const QDBusConnection& bus, QObject* parent) : QObject(parent), bus_(bus) {
  // The lists need registering as well as their elements: QtDBus can marshal a(sa(us)) only if it
  // knows the type at each level.
  qDBusRegisterMetaType<FilterRule>();
  qDBusRegisterMetaType<QList<FilterRule>>();
  qDBusRegisterMetaType<Filter>();
  qDBusRegisterMetaType<QList<Filter>>();
}

void PortalFilePicker::openFiles(const QString& title, const QString& filterName, const QStringList& patterns,
                                 Answer answer) {
  QVariantMap options{{"multiple", true}, {"modal", true}};
  if (!patterns.isEmpty()) {
    Filter offered{filterName, {}};
    for (const QString& pattern : patterns) offered.rules.append({0, pattern});
    options.insert("filters", QVariant::fromValue(QList<Filter>{offered}));
    options.insert("current_filter", QVariant::fromValue(offered));
  }
  PortalRequest::start(
      bus_, "org.freedesktop.portal.FileChooser", "OpenFile", {parentWindow_, title}, options,
      [answer = std::move(answer)](uint response, const QVariantMap& results) {
        std::vector<std::filesystem::path> files;
        // Results without "uris" give an empty list, so the answer then carries no files.
        for (const QString& uri : results.value("uris").toStringList()) {
          const QUrl url(uri);
          if (url.isLocalFile()) files.emplace_back(url.toLocalFile().toStdString());
        }
        answer(response, std::move(files));
      },
      this);
}

}  // namespace quillmere
