#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <stop_token>
#include <string_view>
#include <unordered_map>

#include <QDateTime>
#include <QImage>
#include <QMutex>
#include <QObject>

#include "model/Address.h"
#include "models/avatar/AvatarLookup.h"
#include "models/base/BackgroundLane.h"

namespace quillmere {

class ContactsSource;

// Finds, caches and hands out one picture per mail sender: a photo from the
// address book, a brand's logo, or a person's public profile picture. Every
// picture is a 160-pixel square, kept in memory for the process and on disk
// as "<stem>.png" in the cache folder; a network look-up that found nothing
// leaves an empty "<stem>.none" whose date holds the network off for that
// key for three days (the address book is still asked). Each key is looked
// up at most once per process until forgetAttempts().
//
// Main thread only, except picture(). Look-ups run as Background tasks, at
// most four at a time, and publish on the main thread: the file, the memory,
// then `revision`. Look-ups still queued when the application ends are
// dropped.
class AvatarStore : public QObject {
  Q_OBJECT
  // Raised by one each time a looked-up picture is published; views that
  // draw avatars follow it.
  Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

 public:
  // Seconds after a network miss during which the network is not asked again.
  static constexpr std::int64_t kMissMarkerSeconds = 259200;

  struct Options {
    std::filesystem::path folder;  // created when missing; a failure is ignored
    AvatarSources sources;
    ContactsSource* contacts = nullptr;            // must outlive the store; null: no address book
    std::function<bool()> lookUpSenderPictures;    // read at every look-up; unset: always on
    std::function<QDateTime()> now;                // unset: the current time
  };

  explicit AvatarStore(Options options, QObject* parent = nullptr);
  // Waits for the look-ups still running; their results are dropped.
  ~AvatarStore() override;

  // The process's store: "Avatars-v2" in the cache folder, the desktop's
  // address book, the setting "lookUpSenderPictures". Created on first use and
  // never destroyed.
  static AvatarStore& shared();

  // "brand:" and the registrable domain for a brand sender, else "person:"
  // and the lower-cased address. Absent for a brand without a registrable
  // domain, which never gets a picture. Pure; any thread.
  static std::optional<std::string> key(const Address& address);
  // The key's file name without extension: "/" as "_", ":" as "-".
  static std::string fileStem(std::string_view key);

  // The picture to show for a sender, or a null image. On a miss the key's
  // file is tried and, failing that, a look-up starts; its picture arrives
  // with a raised revision.
  QImage image(const Address& address);

  // The picture of a key once image() has found it, for drawing off the main
  // thread; a null image otherwise. Any thread.
  QImage picture(const std::string& key) const;

  int revision() const { return revision_; }

  // Lets every key without a picture be looked up once more (after the
  // address book became reachable, or pictures were cleared).
  void forgetAttempts() {
    attempted_.clear();
    fileMisses_.clear();
  }

  const std::filesystem::path& folder() const { return options_.folder; }
  // Waits until no look-up runs; true when none does. For tests and
  // benchmarks; delivers nothing (results arrive by the event loop).
  bool waitForLookups(std::chrono::milliseconds limit);

 Q_SIGNALS:
  void revisionChanged();

 private:
  struct Found {
    std::string png;
    QImage image;
  };
  void lookUp(const std::string& key, const std::string& email);
  void publish(const std::string& key, std::optional<Found> found, bool networkAllowed);
  bool markerIsStale(const std::filesystem::path& marker) const;
  QDateTime now() const;
  std::filesystem::path pictureFile(const std::string& key) const;
  std::filesystem::path markerFile(const std::string& key) const;

  Options options_;
  int revision_ = 0;
  std::set<std::string, std::less<>> attempted_;
  // Keys without a file when last tried: not tried again until a picture
  // arrives (a new revision) or the attempts are forgotten, so that every
  // row of a sender does not ask the disk.
  std::set<std::string, std::less<>> fileMisses_;

  // Written on the main thread only; read there and by picture().
  mutable QMutex memoryLock_;
  std::unordered_map<std::string, QImage> memory_;

  // Last: it goes first, waiting for the look-ups under way, which read
  // the members above.
  static constexpr int kLookUpsAtOnce = 4;
  Background::Lane lookups_{kLookUpsAtOnce};
};

}  // namespace quillmere
