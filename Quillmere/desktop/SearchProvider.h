#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include "desktop/SearchIndex.h"

namespace quillmere {

// Offers the search index to GNOME Shell's search as a search provider
// (org.gnome.Shell.SearchProvider2), served by the running application
// under its bus name. The shell finds us through the provider file the
// setup script installs (org.quillmere.Quillmere.search-provider.ini).
// Queries read the index on the main thread; a term is always plain text.
// Main thread only.
class SearchProvider : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.gnome.Shell.SearchProvider2")

 public:
  static constexpr const char* kBusName = "org.quillmere.Quillmere";
  static constexpr const char* kObjectPath = "/org/quillmere/Quillmere/SearchProvider";
  static constexpr int kMaxResults = 20;

  // `open` gets the identifier of the result the user chose; `launch` is
  // the shell's request to show the application itself.
  SearchProvider(std::shared_ptr<SearchIndex> index, std::function<void(const std::string&)> open,
                 std::function<void()> launch, QObject* parent = nullptr);

  // Serves the provider on the bus and takes the application's bus name;
  // false when either fails (another instance holds the name).
  bool registerOn(QDBusConnection bus);

 public Q_SLOTS:
  QStringList GetInitialResultSet(const QStringList& terms);
  QStringList GetSubsearchResultSet(const QStringList& previousResults, const QStringList& terms);
  QList<QVariantMap> GetResultMetas(const QStringList& identifiers);
  void ActivateResult(const QString& identifier, const QStringList& terms, uint timestamp);
  void LaunchSearch(const QStringList& terms, uint timestamp);

 private:
  QStringList search(const QStringList& terms);

  std::shared_ptr<SearchIndex> index_;
  std::function<void(const std::string&)> open_;
  std::function<void()> launch_;
};

}  // namespace quillmere
