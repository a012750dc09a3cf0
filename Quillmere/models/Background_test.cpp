#include "models/Background.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "models/MicrosoftSignIn.h"
#include "models/SetupFlow.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;

using Starter = std::function<void(std::function<void()> work)>;

// Everything that leaves work running behind the caller's back: Background
// itself and the models' standard environments.
std::vector<std::pair<std::string, Starter>> starters() {
  return {{"Background::detach", Background::detach},
          {"the setup flow's", SetupFlow::Environment::standard().background},
          {"the Microsoft sign-in's", MicrosoftSignIn::Environment::standard().background}};
}

// The end of a process: this test runs again in a fresh process, which
// leaves slow work behind and returns, so that main() ends its application
// object with the work still under way. The work writes the file it is given.
TEST(Background, WorkUnderWayWhenTheApplicationEndsRunsToItsEnd) {
  constexpr const char* kFileVariable = "QUILLMERE_TEST_BACKGROUND_FILE";
  constexpr const char* kStarterVariable = "QUILLMERE_TEST_BACKGROUND_STARTER";
  if (const char* file = std::getenv(kFileVariable)) {  // the fresh process
    starters().at(std::stoul(std::getenv(kStarterVariable))).second([path = std::string(file)] {
      std::this_thread::sleep_for(300ms);
      std::ofstream(path) << "done";
    });
    return;
  }
  const auto all = starters();
  for (size_t index = 0; index < all.size(); ++index) {
    SCOPED_TRACE(all[index].first);
    testing::TempDir dir;
    const auto file = dir / "done";
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kFileVariable, QString::fromStdString(file.string()));
    environment.insert(kStarterVariable, QString::number(index));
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
}

}  // namespace
}  // namespace quillmere
