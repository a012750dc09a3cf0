// Sender pictures: normalising a 1024 × 1024 photo and a 1024 × 1024
// transparent logo to the stored 160-pixel PNG, and a cached look-up
// (AvatarStore::image for a sender whose picture is in memory, key included).
// Goals: under 20 ms and under 10 µs.
#include <QFile>
#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/BenchTiming.h"
#include "models/avatar/AvatarImage.h"
#include "models/avatar/AvatarStore.h"
#include "models/testing/AvatarTesting.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"

using namespace quillmere;
using Steady = std::chrono::steady_clock;

namespace {

using bench::median;

// Each call is timed on its own and the median taken, so a slow first call or a single
// interruption hardly moves the figure. The clock is read before push_back runs, which keeps the
// vector's growth out of the sample.
template <class Work>
double medianMilliseconds(int rounds, Work work) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    const auto started = Steady::now();
    work();
    times.push_back(std::chrono::duration<double, std::milli>(Steady::now() - started).count());
  }
  return median(times);
}

// The encoded bytes come ready from the caller, so making the test image is not timed; freeing the
// normalised result is.
double normaliseMilliseconds(const std::string& data, int rounds) {
  return medianMilliseconds(rounds, [&] {
    if (!AvatarImage::normalise(data)) std::fprintf(stderr, "normalise failed\n");
  });
}

}  // namespace

int main(int argc, char** argv) {
  testing::prepareHeadlessEnvironment();
  QGuiApplication app(argc, argv);

  const std::string photo = testing::encodedImage(1024, 1024);
  const std::string logo = testing::encodedImage(1024, 1024, "PNG", /*logo=*/true);
  std::printf("normalise 1024x1024 PNG photo to 160 px: %.2f ms (median of 30; goal < 20 ms)\n",
              normaliseMilliseconds(photo, 30));
  // Decoding is timed in its own 30 rounds on the same photo, so this is a share of the figure
  // above, not an addition to it.
  std::printf("  of which decoding the PNG: %.2f ms\n",
              medianMilliseconds(30, [&] { (void)AvatarImage::decode(photo); }));
  std::printf("normalise 1024x1024 PNG logo to 160 px (two renders): %.2f ms (median of 30; goal < 20 ms)\n",
              normaliseMilliseconds(logo, 30));

  // A cached look-up: the picture was read from disk once and is in memory.
  testing::TempDir dir;
  const std::vector<Address> senders = {{"Ann Lee", "Ann.Lee@Example.org"}, {"", "noreply@news.brand.test"}};
  for (const Address& sender : senders) {
    const auto png = AvatarImage::normalise(photo);
    // The name is built from the sender's key, as the store's own file stem, so every sender
    // listed must have a key. The QFile closes at the end of each pass, so the bytes are flushed
    // before the store is created.
    QFile file(QString::fromStdString((dir / (AvatarStore::fileStem(*AvatarStore::key(sender)) + ".png")).string()));
    if (!file.open(QIODevice::WriteOnly) || file.write(png->data(), qint64(png->size())) < 0) return 1;
  }
  AvatarStore store(AvatarStore::Options{.folder = dir.path(), .sources = {}, .contacts = nullptr,
                                         .lookUpSenderPictures = [] { return false; }, .now = {}});
  // This untimed pass loads both pictures; a null one ends the run rather than letting misses be
  // timed as hits.
  for (const Address& sender : senders) {
    if (store.image(sender).isNull()) return 1;
  }
  constexpr int kLookups = 200000;
  for (const Address& sender : senders) {
    // Counting uses each result and shows the hits: 200000 means every look-up returned a picture.
    std::size_t found = 0;
    const auto started = Steady::now();
    for (int i = 0; i < kLookups; ++i) found += store.image(sender).isNull() ? 0 : 1;
    // The whole loop is timed and divided: 100 ms in total would be 100,000 µs / 200,000 = 0.5 µs
    // each.
    const double micros = std::chrono::duration<double, std::micro>(Steady::now() - started).count() / kLookups;
    std::printf("cached look-up (%s): %.3f µs (mean of %d, %zu found; goal < 10 µs)\n",
                sender.name.empty() ? "brand sender" : "person", micros, kLookups, found);
  }
  return 0;
}
