#include "models/Background.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;

// The end of a process: this test runs again in a fresh process, which
// leaves slow work behind and returns, so that main() ends its application
// object with the work still under way. The work writes the file it is given.
TEST(Background, WorkUnderWayWhenTheApplicationEndsRunsToItsEnd) {
  constexpr const char* kFileVariable = "QUILLMERE_TEST_BACKGROUND_FILE";
  if (const char* file = std::getenv(kFileVariable)) {  // the fresh process
    Background::detach([path = std::string(file)] {
      std::this_thread::sleep_for(300ms);
      std::ofstream(path) << "done";
    });
    return;
  }
  testing::TempDir dir;
  const auto file = dir / "done";
  QProcess process;
  auto environment = QProcessEnvironment::systemEnvironment();
  environment.insert(kFileVariable, QString::fromStdString(file.string()));
  process.setProcessEnvironment(environment);
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  process.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
  ASSERT_TRUE(process.waitForFinished(60'000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0) << process.readAll().toStdString();
  std::ifstream written(file);
  std::string contents;
  written >> contents;
  EXPECT_EQ(contents, "done");
}

}  // namespace
}  // namespace quillmere
