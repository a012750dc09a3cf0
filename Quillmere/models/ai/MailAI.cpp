/*
 * Routes AI text requests to the system's model or the local one, going by the user's engine
 * setting and what can run at that moment. usesLocalModel makes the choice, and both stream and
 * engineName follow it, so the label names the engine a request would go to. No verdict is kept
 * between calls, so two calls can differ when a model is installed or the system model's state
 * changes.
 */
#include "models/ai/MailAI.h"

#include "models/ai/LocalAIManager.h"

namespace quillmere {

MailAI::Engines MailAI::Engines::shared() { return {LocalAIManager::shared(), SystemModel::platform()}; }

std::optional<std::string> MailAI::unavailableReason(const Engines& engines) {
  std::string reason = engines.system.unavailableReason();
  if (reason.empty()) return std::nullopt;
  return reason;
}

bool MailAI::usesLocalModel(const Engines& engines) {
  switch (engines.local.engine()) {
    // True even with no model installed: an explicit choice of the local engine doesn't fall back
    // to the system model.
    case LocalAIManager::Engine::local: return true;
    case LocalAIManager::Engine::apple: return false;
    case LocalAIManager::Engine::automatic:
      // With neither engine usable this is false, so the request takes the system path and ends in
      // AIError.
      return unavailableReason(engines).has_value() && engines.local.currentModel().has_value();
  }
  return false;
}

std::optional<std::string> MailAI::unavailableMessage(const Engines& engines) {
  const auto reason = unavailableReason(engines);
  const bool hasLocalModel = engines.local.currentModel().has_value();
  switch (engines.local.engine()) {
    case LocalAIManager::Engine::apple:
      return reason;
    case LocalAIManager::Engine::local:
      if (hasLocalModel) return std::nullopt;
      return "Download a model in Settings \u203A AI to use AI on this computer.";
    case LocalAIManager::Engine::automatic:
      if (!reason || hasLocalModel) return std::nullopt;
      return *reason + " You can download a small model in Settings \u203A AI instead.";
  }
  return std::nullopt;
}

std::string MailAI::engineName(const Engines& engines) {
  if (!usesLocalModel(engines)) return "Built-in AI";
  auto model = engines.local.currentModel();
  return model ? model->name : "Local model";
}

Stream<std::string> MailAI::stream(std::string instructions, std::string prompt, int localBudget,
                                   const Engines& engines) {
  if (usesLocalModel(engines)) return engines.local.generate(std::move(instructions), std::move(prompt), localBudget);
  const bool available = !unavailableReason(engines).has_value();
  return streamFromSystemModel(available, std::move(instructions), std::move(prompt), engines);
}

Stream<std::string> MailAI::streamFromSystemModel(bool available, std::string instructions, std::string prompt,
                                                  const Engines& engines) {
  if (!available) {
    auto [stream, producer] = Stream<std::string>::make();
    // The reason is read when the error is described, not here, so the closure holds the model
    // itself: `engines` may be a default argument that is gone by then. The model must outlive the
    // error.
    SystemModel* system = &engines.system;
    producer.fail(std::make_exception_ptr(AIError([system] { return system->unavailableReason(); })));
    return std::move(stream);
  }
  return engines.system.respond(std::move(instructions), std::move(prompt));
}

}  // namespace quillmere
