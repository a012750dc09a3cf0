#pragma once
// Test doubles for SetupFlow: work "in the background" runs at once on the
// calling thread, and everything posted to the main thread waits in a queue
// that the test runs step by step, so a test decides exactly when a lookup
// result or a stage report arrives.

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "models/setup/SetupFlow.h"

namespace quillmere::testing {

// A Microsoft sign-in whose window the test ends: it records the hint and
// keeps the caller waiting until the test delivers tokens or an error.
class FakeMicrosoftSignIn : public MicrosoftSignInSession {
 public:
  struct Record {
    std::optional<std::string> loginHint;
    std::stop_token stop;
    Done done;  // empty once delivered or cancelled
    bool cancelled = false;
  };
  // Outcomes are queued through `post`, as the real sign-in does.
  FakeMicrosoftSignIn(std::shared_ptr<Record> record, std::function<void(std::function<void()>)> post)
      : record_(std::move(record)), post_(std::move(post)) {}
  void signIn(const std::optional<std::string>& loginHint, std::stop_token stop, Done done) override {
    record_->loginHint = loginHint;
    record_->stop = std::move(stop);
    record_->done = std::move(done);
  }
  void cancel() override {
    record_->cancelled = true;
    if (auto done = std::exchange(record_->done, nullptr)) {
      post_([done] { done(std::nullopt, std::make_exception_ptr(MicrosoftOAuth::Failure::cancelled())); });
    }
  }

 private:
  std::shared_ptr<Record> record_;
  std::function<void(std::function<void()>)> post_;
};

class SetupFakes {
 public:
  struct Verified {
    Account account;
    std::string secret;
  };

  // What the fake test does: report these stages, then throw `failure`
  // when one is given.
  std::vector<ConnectStage> stages = {ConnectStage::reaching, ConnectStage::signingIn, ConnectStage::folders,
                                      ConnectStage::sending};
  std::exception_ptr failure;
  // Lookup results by address; absent addresses find nothing.
  std::map<std::string, ServerDiscovery::Settings> found;

  std::vector<std::string> lookedUp;
  std::vector<std::stop_token> lookupStops;
  std::vector<Verified> verified;
  std::vector<Verified> added;
  std::exception_ptr addFailure;
  // Every sign-in opened, oldest first, and the token cache's calls.
  std::vector<std::shared_ptr<FakeMicrosoftSignIn::Record>> signIns;
  std::vector<std::string> remembered;  // account ids
  std::vector<std::string> forgotten;

  // Ends the newest sign-in's window with tokens or an error.
  void deliverSignIn(std::optional<MicrosoftOAuth::Tokens> tokens, std::exception_ptr error = nullptr) {
    auto done = std::exchange(signIns.back()->done, nullptr);
    if (done) done(std::move(tokens), error);
  }

  SetupFlow::Environment environment() {
    SetupFlow::Environment environment;
    environment.background = [](std::function<void()> work) { work(); };
    environment.post = [this](std::function<void()> task) {
      std::lock_guard lock(lock_);
      queue_.push_back(std::move(task));
    };
    environment.discover = [this](std::string_view email, std::stop_token stop) {
      lookedUp.emplace_back(email);
      lookupStops.push_back(stop);
      auto hit = found.find(std::string(email));
      return hit == found.end() ? std::nullopt : std::optional(hit->second);
    };
    environment.verify = [this](const Account& account, const std::string& secret,
                                const std::function<void(ConnectStage)>& report) {
      verified.push_back({account, secret});
      for (ConnectStage stage : stages) report(stage);
      if (failure) std::rethrow_exception(failure);
    };
    environment.makeMicrosoftSignIn = [this, post = environment.post] {
      signIns.push_back(std::make_shared<FakeMicrosoftSignIn::Record>());
      return std::make_unique<FakeMicrosoftSignIn>(signIns.back(), post);
    };
    environment.rememberTokens = [this](const MicrosoftOAuth::Tokens&, const std::string& accountID) {
      remembered.push_back(accountID);
    };
    environment.forgetTokens = [this](const std::string& accountID) { forgotten.push_back(accountID); };
    return environment;
  }

  SetupFlow::AddAccount addAccount() {
    return [this](const Account& account, const std::string& secret) {
      if (addFailure) std::rethrow_exception(addFailure);
      added.push_back({account, secret});
    };
  }

  // Runs the oldest queued main-thread task; false when none waits.
  bool runNext() {
    std::function<void()> task;
    {
      std::lock_guard lock(lock_);
      if (queue_.empty()) return false;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
    return true;
  }
  void runAll() {
    while (runNext()) {
    }
  }
  size_t waiting() {
    std::lock_guard lock(lock_);
    return queue_.size();
  }

 private:
  std::mutex lock_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace quillmere::testing
