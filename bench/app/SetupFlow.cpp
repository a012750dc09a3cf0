// Account setup against the loopback test servers: a full connection attempt
// through SetupFlow (worker, stage reports posted to the main thread, the
// hand-over) beside MailEngine::verify alone, and the longest stall of the
// main thread's event loop while a discovery and an attempt run.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "bench/BenchTiming.h"
#include "engine/MailEngine.h"
#include "models/setup/SetupFlow.h"
#include "platform/TLSTrust.h"
#include "tests/support/Dovecot.h"
#include "tests/support/LoopbackDiscovery.h"
#include "tests/support/HttpsServer.h"
#include "tests/support/SmtpServer.h"
#include "tests/support/qt/QtWait.h"

using namespace quillmere;
using Steady = std::chrono::steady_clock;

namespace {

using bench::median;

constexpr int kRounds = 25;

double milliseconds(Steady::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

// Records the longest gap between ticks of a 1 ms timer on the main thread
// while it runs; verify alone blocks the main thread, so it runs stopped.
class StallMeter {
 public:
  StallMeter() {
    timer_.setInterval(1);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (clock_.isValid()) longest_ = std::max(longest_, clock_.nsecsElapsed() / 1e6);
      clock_.restart();
    });
  }
  void start() {
    clock_.invalidate();
    timer_.start();
  }
  void stop() { timer_.stop(); }
  double longest() const { return longest_; }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  double longest_ = 0;
};

// Turns a real event loop until `done` holds after a step or failure
// change; no polling, so the time measured is the flow's own.
bool runUntil(SetupFlow& flow, const std::function<bool()>& done, std::chrono::seconds limit) {
  QEventLoop loop;
  QTimer::singleShot(limit, &loop, &QEventLoop::quit);
  auto check = [&] {
    if (done()) loop.quit();
  };
  auto step = QObject::connect(&flow, &SetupFlow::stepChanged, &loop, check);
  auto failure = QObject::connect(&flow, &SetupFlow::failureChanged, &loop, check);
  if (!done()) loop.exec();
  QObject::disconnect(step);
  QObject::disconnect(failure);
  return done();
}

}  // namespace

int main(int argc, char** argv) {
  testing::prepareHeadlessEnvironment();
  QCoreApplication application(argc, argv);
  auto& ca = testing::TestCA::shared();
  ca.trust();
  testing::Dovecot imap;
  testing::SmtpServer::Options smtpOptions;
  smtpOptions.mode = testing::SmtpServer::Mode::plain;
  smtpOptions.user = "alice";
  smtpOptions.password = "alice-password";
  testing::SmtpServer smtp(smtpOptions);
  testing::HttpsServer web(ca.localhost().certificateFile, ca.localhost().keyFile);
  web.setHandler([&](const testing::RecordedRequest& request) {
    testing::HttpsServer::Reply reply;
    if (request.target == "/autoconfig.bench.test/mail/config-v1.1.xml")
      reply.body = "<clientConfig version=\"1.1\"><emailProvider id=\"bench.test\"><incomingServer type=\"imap\">"
                   "<hostname>127.0.0.1</hostname><port>" + std::to_string(imap.imapPort()) +
                   "</port><socketType>plain</socketType><username>%EMAILLOCALPART%</username></incomingServer>"
                   "<outgoingServer type=\"smtp\"><hostname>localhost</hostname><port>" +
                   std::to_string(smtp.port()) + "</port><socketType>plain</socketType></outgoingServer>"
                   "</emailProvider></clientConfig>";
    else
      reply.status = 404;
    return reply;
  });

  // Times every piece of main-thread work the flow does: its posted
  // results and reports, and (below) the calls that start the work.
  double longestTask = 0;
  auto timed = [&longestTask](const std::function<void()>& work) {
    auto begin = Steady::now();
    work();
    longestTask = std::max(longestTask, milliseconds(Steady::now() - begin));
  };
  auto environment = SetupFlow::Environment::standard();
  environment.post = [post = environment.post, timed](std::function<void()> task) {
    post([timed, task = std::move(task)] { timed(task); });
  };
  environment.discover = [&](std::string_view email, std::stop_token stop) {
    return ServerDiscovery::discover(email, testing::loopbackDiscovery(web.port()), std::move(stop));
  };

  // The machine's own noise: the same meter over an idle event loop.
  StallMeter idle;
  idle.start();
  QEventLoop wait;
  QTimer::singleShot(2000, &wait, &QEventLoop::quit);
  wait.exec();
  idle.stop();

  SetupFlow flow(SetupFlow::Step::address, environment);
  StallMeter stalls;
  stalls.start();
  auto started = Steady::now();
  flow.setEmail("alice@bench.test");
  flow.emailChanged();
  timed([&] { flow.submitAddress(); });
  if (!runUntil(flow, [&] { return flow.step() == SetupFlow::Step::credentials; }, std::chrono::seconds(30))) {
    std::fprintf(stderr, "discovery did not finish\n");
    return 1;
  }
  double discovery = milliseconds(Steady::now() - started);
  stalls.stop();
  const Account account = flow.makeAccount();
  flow.setPassword("alice-password");

  std::vector<double> throughFlow, verifyAlone, verifyOnThread;
  for (int round = 0; round < kRounds; ++round) {
    started = Steady::now();
    MailEngine::verify(account, "alice-password", [](ConnectStage) {});
    verifyAlone.push_back(milliseconds(Steady::now() - started));

    started = Steady::now();
    std::thread([&] { MailEngine::verify(account, "alice-password", [](ConnectStage) {}); }).join();
    verifyOnThread.push_back(milliseconds(Steady::now() - started));

    flow.editDetails();
    stalls.start();
    started = Steady::now();
    timed([&] { flow.connect([](const Account&, const std::string&) {}); });
    if (!runUntil(flow, [&] { return flow.step() == SetupFlow::Step::done || flow.failure().has_value(); },
                  std::chrono::seconds(60)) ||
        flow.failure()) {
      std::fprintf(stderr, "attempt failed: %s\n", flow.failureAdvice().toStdString().c_str());
      return 1;
    }
    throughFlow.push_back(milliseconds(Steady::now() - started));
    stalls.stop();
  }

  double alone = median(verifyAlone), flowed = median(throughFlow);
  std::printf("discovery through SetupFlow: %.1f ms\n", discovery);
  std::printf("MailEngine::verify alone (median of %d): %.1f ms\n", kRounds, alone);
  std::printf("MailEngine::verify on a new thread, joined (median of %d): %.1f ms\n", kRounds,
              median(verifyOnThread));
  std::printf("attempt through SetupFlow (median of %d): %.1f ms (%+.1f %%; goal within 5 %%)\n", kRounds, flowed,
              100.0 * (flowed - alone) / alone);
  std::printf("longest main-thread stall during discovery and attempts: %.1f ms (goal under 16 ms)\n",
              stalls.longest());
  std::printf("longest piece of main-thread work by SetupFlow: %.2f ms\n", longestTask);
  std::printf("longest stall of an idle event loop over 2 s, for comparison: %.1f ms\n", idle.longest());
  return 0;
}
