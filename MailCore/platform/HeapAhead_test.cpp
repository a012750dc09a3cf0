#include "platform/HeapAhead.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <latch>
#include <thread>
#include <vector>

namespace quillmere {
namespace {

constexpr std::size_t kAhead = 8 << 20;
constexpr std::size_t kPiece = 1000;
constexpr std::size_t kUsed = 4 << 20;

// Whether this kernel maps pages ahead when asked (Linux 5.14 on).
bool kernelPrefaults() {
  void* page = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) return false;
  const bool prefaults = ::madvise(page, 4096, MADV_POPULATE_WRITE) == 0;
  ::munmap(page, 4096);
  return prefaults;
}

long threadFaults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt;
}

// The page faults a new thread takes to allocate and fill kUsed bytes in
// small pieces, with or without its heap mapped ahead first. The pieces
// stay allocated until both threads are done, so that neither thread
// inherits the other's arena with its pages.
struct ThreadRun {
  bool ahead;
  long faults = 0;
  std::vector<void*> pieces;
};

TEST(HeapAhead, LaterAllocationsOfTheThreadFindTheirPagesPresent) {
#if !defined(MADV_POPULATE_WRITE) || defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "no prefaulting here";
#else
  if (!kernelPrefaults()) GTEST_SKIP() << "the kernel does not prefault";
  ThreadRun plain{.ahead = false}, ahead{.ahead = true};
  std::latch measured(2), done(1);
  auto body = [&](ThreadRun& run) {
    if (run.ahead) mapHeapAhead(kAhead);
    const long before = threadFaults();
    for (std::size_t used = 0; used < kUsed; used += kPiece) {
      run.pieces.push_back(std::malloc(kPiece));
      std::memset(run.pieces.back(), 1, kPiece);
    }
    run.faults = threadFaults() - before;
    measured.count_down();
    done.wait();
    for (void* piece : run.pieces) std::free(piece);
  };
  std::thread first(body, std::ref(plain)), second(body, std::ref(ahead));
  measured.wait();
  done.count_down();
  first.join();
  second.join();
  EXPECT_GT(plain.faults, static_cast<long>(kUsed / 4096 / 2));
  EXPECT_LT(ahead.faults, 16);
#endif
}

}  // namespace
}  // namespace quillmere
