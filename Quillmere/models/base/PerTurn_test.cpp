#include "models/base/PerTurn.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <string>

namespace quillmere {
namespace {

TEST(PerTurn, ReadOnceInATurnAndAgainInTheNext) {
  QObject context;
  int reads = 0;
  std::string zone = "Europe/London";
  PerTurn<std::string> value(&context, [&] {
    ++reads;
    return zone;
  });

  for (int i = 0; i < 50; ++i) EXPECT_EQ(value.get(), "Europe/London");
  EXPECT_EQ(reads, 1);

  // A change within the turn is not seen until the loop has turned.
  zone = "Asia/Tokyo";
  EXPECT_EQ(value.get(), "Europe/London");
  QCoreApplication::processEvents();
  EXPECT_EQ(value.get(), "Asia/Tokyo");
  EXPECT_EQ(value.get(), "Asia/Tokyo");
  EXPECT_EQ(reads, 2);
}

}  // namespace
}  // namespace quillmere
