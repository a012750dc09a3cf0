/*
 * Answers the desktop shell's search calls over D-Bus from the search index and hands the user's
 * choice back to the application through two callbacks. The shell asks for matching identifiers,
 * then for the details of those it shows, and at last sends one identifier back to be opened.
 * Nothing is remembered between these calls, so each one stands on its identifiers or terms alone.
 * An index that throws gives an empty answer, not a D-Bus error.
 */
#include "desktop/SearchProvider.h"

#include <QDBusMetaType>

namespace quillmere {

SearchProvider::SearchProvider(std::shared_ptr<SearchIndex> index, std::function<void(const std::string&)> open,
                               std::function<void()> launch, QObject* parent)
    : QObject(parent), index_(std::move(index)), open_(std::move(open)), launch_(std::move(launch)) {
  // QtDBus can only marshal the reply of GetResultMetas once this list type is registered, so it
  // happens before registerOn can export the object.
  qDBusRegisterMetaType<QList<QVariantMap>>();
}

bool SearchProvider::registerOn(QDBusConnection bus) {
  // The object is exported before the name is taken: a caller that sees the name finds the object
  // already in place.
  return bus.isConnected() && bus.registerObject(QString::fromLatin1(kObjectPath), this, QDBusConnection::ExportAllSlots) &&
         bus.registerService(QString::fromLatin1(kBusName));
}

QStringList SearchProvider::search(const QStringList& terms) {
  std::vector<std::string> words;
  for (const auto& term : terms) words.push_back(term.toStdString());
  QStringList found;
  try {
    for (const auto& hit : index_->search(words, kMaxResults)) found << QString::fromStdString(hit.identifier);
  } catch (const std::exception&) {
    // An index that cannot be read finds nothing; the shell shows no error.
  }
  return found;
}

QStringList SearchProvider::GetInitialResultSet(const QStringList& terms) { return search(terms); }

QStringList SearchProvider::GetSubsearchResultSet(const QStringList&, const QStringList& terms) {
  // Searching again is as fast as narrowing the previous list, and finds
  // newer mail as well.
  return search(terms);
}

QList<QVariantMap> SearchProvider::GetResultMetas(const QStringList& identifiers) {
  std::vector<std::string> ids;
  for (const auto& identifier : identifiers) ids.push_back(identifier.toStdString());
  QList<QVariantMap> metas;
  try {
    for (const auto& hit : index_->hits(ids)) {
      metas << QVariantMap{
          {QStringLiteral("id"), QString::fromStdString(hit.identifier)},
          {QStringLiteral("name"), QString::fromStdString(hit.title)},
          {QStringLiteral("description"), QString::fromStdString(hit.description)},
          {QStringLiteral("gicon"), QString::fromLatin1(kBusName)},
      };
    }
  } catch (const std::exception&) {
  }
  return metas;
}

void SearchProvider::ActivateResult(const QString& identifier, const QStringList&, uint) {
  // Calling an empty std::function would throw, so a provider built without this callback ignores
  // the request.
  if (open_) open_(identifier.toStdString());
}

void SearchProvider::LaunchSearch(const QStringList&, uint) {
  if (launch_) launch_();
}

}  // namespace quillmere
