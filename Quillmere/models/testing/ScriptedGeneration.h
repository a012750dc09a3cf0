#pragma once
// For tests: a text-generation service whose replies the test writes element
// by element, and an error with a sentence for the user.

#include <optional>
#include <string>
#include <vector>

#include "model/Error.h"
#include "models/ai/TextGeneration.h"

namespace quillmere::testing {

class ScriptedGeneration : public TextGeneration {
 public:
  std::optional<std::string> unavailable;
  std::string engine = "Tiny";
  // One producer per request, in order, with what the request was given.
  std::vector<Stream<std::string>::Producer> replies;
  std::vector<std::string> instructions;
  std::vector<std::string> prompts;
  std::vector<int> budgets;

  std::optional<std::string> unavailableMessage() const override { return unavailable; }
  std::string engineName() const override { return engine; }
  Stream<std::string> generate(const std::string& system, const std::string& prompt, int budget) override {
    auto [stream, producer] = Stream<std::string>::make();
    replies.push_back(producer);
    instructions.push_back(system);
    prompts.push_back(prompt);
    budgets.push_back(budget);
    return std::move(stream);
  }
};

class ModelError : public Error {
 public:
  ModelError() : Error("model error") {}
  std::optional<std::string> localizedDescription() const override { return "The model file couldn't be opened."; }
};

}  // namespace quillmere::testing
