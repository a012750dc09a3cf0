#pragma once

#include <functional>
#include <optional>
#include <string>

#include "models/ai/MailAI.h"
#include "platform/Stream.h"

namespace quillmere {

// The text-generation service as the assistant uses it: whether an engine
// can run, and the engine dispatch for one request.
class TextGeneration {
 public:
  virtual ~TextGeneration() = default;

  // The message shown instead of AI when no engine can run; absent when one
  // can. Main thread.
  virtual std::optional<std::string> unavailableMessage() const = 0;

  // The name of the engine a request started now would run on, for the
  // line that says who wrote a text. Main thread.
  virtual std::string engineName() const = 0;

  // Starts a request with the instructions, the prompt and the local model's
  // token budget. Every element is the whole text so far; the stream ends
  // normally or with an error whose description the user can read (an Error's
  // localized description), and cancelling it stops the generation. Called
  // on the main thread; the stream may be read on any one thread.
  virtual Stream<std::string> generate(const std::string& instructions, const std::string& prompt, int localBudget) = 0;

  // generate(), except that a service that cannot even start gives a stream
  // that fails with its error, so the request ends as any failed one does.
  Stream<std::string> start(const std::string& instructions, const std::string& prompt, int localBudget) {
    try {
      return generate(instructions, prompt, localBudget);
    } catch (...) {
      auto [stream, producer] = Stream<std::string>::make();
      producer.fail(std::current_exception());
      return std::move(stream);
    }
  }
};

// The application's service: MailAI's decision and dispatch over the engines
// that `engines` returns, read afresh at every call so a change of engine or
// model counts from the next question on. Main thread only.
class MailAIGeneration final : public TextGeneration {
 public:
  explicit MailAIGeneration(std::function<MailAI::Engines()> engines = &MailAI::Engines::shared)
      : engines_(std::move(engines)) {}

  std::optional<std::string> unavailableMessage() const override { return MailAI::unavailableMessage(engines_()); }
  std::string engineName() const override { return MailAI::engineName(engines_()); }
  Stream<std::string> generate(const std::string& instructions, const std::string& prompt, int localBudget) override {
    return MailAI::stream(instructions, prompt, localBudget, engines_());
  }

 private:
  std::function<MailAI::Engines()> engines_;
};

}  // namespace quillmere
