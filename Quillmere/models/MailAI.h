#pragma once

#include <functional>
#include <optional>
#include <string>

#include "model/Error.h"
#include "platform/Stream.h"

namespace quillmere {

class LocalAIManager;
class SystemModel;

// Decides which engine writes text (the system's model or the local one),
// says why none can, names the engine in use, and turns instructions and a
// prompt into a text stream whose every element is the whole text so far.
// Stateless: the choices live in LocalAIManager. Main thread only.
class MailAI {
 public:
  // The engines a decision reads; shared() is the application's.
  struct Engines {
    LocalAIManager& local;
    SystemModel& system;
    static Engines shared();
  };

  // The system model was asked for but cannot run. The description is
  // the system model's reason at the time it is read.
  class AIError : public Error {
   public:
    explicit AIError(std::function<std::string()> reason);
    std::optional<std::string> localizedDescription() const override;

   private:
    std::function<std::string()> reason_;
  };

  // Token budgets of the local model per kind of request.
  static constexpr int summaryBudget = 350;
  static constexpr int replyBudget = 350;
  static constexpr int newMailBudget = 450;
  static constexpr int rewriteBudget = 500;
  static constexpr int assistantBudget = 600;
  static constexpr int threadQuestionBudget = 220;

  static bool usesLocalModel(const Engines& engines = Engines::shared());
  // Why the system model cannot be used now, or absent when it can.
  static std::optional<std::string> unavailableReason(const Engines& engines = Engines::shared());
  // What to show in place of an AI feature when no engine serves the
  // user's choice, or absent when AI can be used.
  static std::optional<std::string> unavailableMessage(const Engines& engines = Engines::shared());
  // The engine that will answer, for labels.
  static std::string engineName(const Engines& engines = Engines::shared());

  // The engine dispatch: the local model with its token budget, or the
  // system model (no budget).
  static Stream<std::string> stream(std::string instructions, std::string prompt, int localBudget,
                                    const Engines& engines = Engines::shared());
  // The system model's stream; ends at once with AIError when `available`
  // (the verdict at request time) is false.
  static Stream<std::string> streamFromSystemModel(bool available, std::string instructions, std::string prompt,
                                                   const Engines& engines = Engines::shared());
};

}  // namespace quillmere
