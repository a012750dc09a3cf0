/*
 * Keeps sender pictures in memory and as PNG files in a folder, and looks up the ones it lacks.
 * image answers from memory or the folder; otherwise it starts a background look-up and returns a
 * null image. The worker normalises what it finds and passes it by a queued call to publish, which
 * stores it and emits revisionChanged, after which image can answer. memoryLock_ guards memory_;
 * fileMisses_ and attempted_ have no lock, so image belongs on the store's own thread.
 */
#include "models/avatar/AvatarStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include "desktop/ContactsSource.h"
#include "desktop/EvolutionServices.h"
#include "models/avatar/AvatarImage.h"
#include "models/app/Preferences.h"
#include "platform/Paths.h"
#include "platform/PrivateFiles.h"
#include "base/Sender.h"

namespace quillmere {

namespace {

constexpr std::string_view kBrandPrefix = "brand:";

QString qPath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

}  // namespace

AvatarStore::AvatarStore(Options options, QObject* parent) : QObject(parent), options_(std::move(options)) {
  PrivateFiles::tryCreateFolder(options_.folder);
  // Each new picture drops the notes on missing files, so image checks the folder again.
  // attempted_ stays, so a key is still looked up at most once per store.
  connect(this, &AvatarStore::revisionChanged, this, [this] { fileMisses_.clear(); });
}

AvatarStore::~AvatarStore() = default;

AvatarStore& AvatarStore::shared() {
  // Never destroyed: the application's end stops its workers as it stops
  // every Background task, and waits for the look-ups under way.
  static auto* store = new AvatarStore(Options{
      .folder = Paths::caches() / "Avatars-v2",
      .sources = {},
      .contacts = &EvolutionServices::contacts(),
      .lookUpSenderPictures = Preferences::lookUpSenderPictures,
      .now = {},
  });
  return *store;
}

std::optional<std::string> AvatarStore::key(const Address& address) {
  const std::string email = QString::fromStdString(address.email).toLower().toStdString();
  // The addresses of a brand share one key per root domain, and so one picture and one look-up; a
  // person's key holds the whole address.
  if (Sender::isBrand(address.name, email)) {
    std::optional<std::string> domain = Sender::rootDomain(email);
    if (!domain) return std::nullopt;
    return std::string(kBrandPrefix) + *domain;
  }
  return "person:" + email;
}

std::string AvatarStore::fileStem(std::string_view key) {
  std::string stem(key);
  for (char& c : stem) {
    if (c == '/') c = '_';
  }
  for (char& c : stem) {
    if (c == ':') c = '-';
  }
  return stem;
}

std::filesystem::path AvatarStore::pictureFile(const std::string& key) const {
  return options_.folder / (fileStem(key) + ".png");
}

std::filesystem::path AvatarStore::markerFile(const std::string& key) const {
  return options_.folder / (fileStem(key) + ".none");
}

QDateTime AvatarStore::now() const { return options_.now ? options_.now() : QDateTime::currentDateTimeUtc(); }

QImage AvatarStore::picture(const std::string& key) const {
  QMutexLocker locker(&memoryLock_);
  auto found = memory_.find(key);
  return found == memory_.end() ? QImage() : found->second;
}

QImage AvatarStore::image(const Address& address) {
  std::optional<std::string> key = AvatarStore::key(address);
  if (!key) return {};
  {
    QMutexLocker locker(&memoryLock_);
    if (auto found = memory_.find(*key); found != memory_.end()) return found->second;
  }
  // Spares the file system a check on each call while a look-up is under way or has found nothing.
  if (fileMisses_.count(*key)) return {};
  // Only a file that is there: for a missing one the image reader tries the
  // name with each format's extension, loading every image plugin to list them.
  const std::filesystem::path file = pictureFile(*key);
  std::error_code error;
  QImage stored = std::filesystem::is_regular_file(file, error) ? QImage(qPath(file), "PNG") : QImage();
  if (!stored.isNull()) {
    QMutexLocker locker(&memoryLock_);
    memory_.emplace(*key, stored);
    return stored;
  }
  fileMisses_.insert(*key);
  lookUp(*key, QString::fromStdString(address.email).toLower().toStdString());
  return {};
}

bool AvatarStore::markerIsStale(const std::filesystem::path& marker) const {
  const QFileInfo info(qPath(marker));
  // No marker counts as stale, so a key without a recorded miss may go to the network.
  if (!info.exists()) return true;
  const QDateTime modified = info.lastModified();
  if (!modified.isValid()) return true;
  return modified.msecsTo(now()) >= kMissMarkerSeconds * 1000;
}

void AvatarStore::lookUp(const std::string& key, const std::string& email) {
  if (!attempted_.insert(key).second) return;
  // A missing setting function counts as on. The setting and the marker are read here, before the
  // task is posted, and hold for the whole look-up; the address book is asked either way.
  const bool settingOn = !options_.lookUpSenderPictures || options_.lookUpSenderPictures();
  const bool networkAllowed = settingOn && markerIsStale(markerFile(key));

  ContactsSource* contacts = options_.contacts;
  const AvatarSources sources = options_.sources;
  // The task uses the store through this, so the store must outlast its look-ups. The stop token
  // is ignored: a look-up that has started runs to its end.
  lookups_.post([this, key, email, networkAllowed, contacts, sources](std::stop_token) {
    auto normalised = [](const std::string& data) -> std::optional<Found> {
      std::optional<std::string> png = AvatarImage::normalise(data);
      if (!png) return std::nullopt;
      QImage image = QImage::fromData(reinterpret_cast<const uchar*>(png->data()), static_cast<int>(png->size()), "PNG");
      if (image.isNull()) return std::nullopt;
      return Found{std::move(*png), std::move(image)};
    };
    std::optional<Found> found;
    if (std::optional<std::string> photo = contacts ? contacts->photo(email) : std::nullopt) {
      // The address book's answer stands, even when its photo is unusable.
      found = normalised(*photo);
    } else if (networkAllowed) {
      // The prefix that key() put in front decides the source: the rest of a brand key is the
      // domain, while a person is asked for by address.
      std::optional<std::string> raw = key.rfind(kBrandPrefix, 0) == 0
                                           ? AvatarLookup::brandPicture(key.substr(kBrandPrefix.size()), sources)
                                           : AvatarLookup::gravatar(email, sources);
      if (raw) found = normalised(*raw);
    }
    QMetaObject::invokeMethod(
        this, [this, key, found = std::move(found), networkAllowed]() mutable {
          publish(key, std::move(found), networkAllowed);
        },
        Qt::QueuedConnection);
  });
}

void AvatarStore::publish(const std::string& key, std::optional<Found> found, bool networkAllowed) {
  if (found) {
    QFile file(qPath(pictureFile(key)));
    // If the file cannot be written, the picture still goes into memory below and serves until the
    // program ends.
    if (PrivateFiles::tryCreateFile(pictureFile(key)) && file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      file.write(found->png.data(), qint64(found->png.size()));
    }
    file.close();
    {
      QMutexLocker locker(&memoryLock_);
      memory_.insert_or_assign(key, std::move(found->image));
    }
    // The lock is released before the signal: a slot that calls image takes memoryLock_ again and
    // would otherwise block on it.
    ++revision_;
    Q_EMIT revisionChanged();
  } else if (networkAllowed) {
    // Named after the person the user writes to: no one else may list or read it.
    QFile marker(qPath(markerFile(key)));
    if (PrivateFiles::tryCreateFile(markerFile(key)) && marker.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      // Uses the clock that markerIsStale compares with, so the marker's age is also right under a
      // clock passed in the options.
      marker.setFileTime(now(), QFileDevice::FileModificationTime);
    }
  }
}

// Waits for the workers only. Their publish calls are queued, so the event loop must still run
// before the pictures appear.
bool AvatarStore::waitForLookups(std::chrono::milliseconds limit) { return lookups_.waitUntilIdle(limit); }

}  // namespace quillmere
