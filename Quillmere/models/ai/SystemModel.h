#pragma once

#include <functional>
#include <optional>
#include <string>

#include "model/Error.h"
#include "platform/Stream.h"

namespace quillmere {

// The system model was asked for but cannot run (MailAI::AIError). The
// description is the system model's reason at the time it is read.
class AIError : public Error {
 public:
  explicit AIError(std::function<std::string()> reason);
  std::optional<std::string> localizedDescription() const override;

 private:
  std::function<std::string()> reason_;
};

// The operating system's own language model, where it has one. This platform
// has none, so platform() always reports itself unavailable; the interface
// keeps MailAI's engine decision whole and lets tests stand in a model.
class SystemModel {
 public:
  virtual ~SystemModel() = default;

  // Whether this computer has such a model at all, ready or not.
  virtual bool exists() const { return true; }
  // Why the model cannot be used right now; empty when it can.
  virtual std::string unavailableReason() const = 0;
  // Streams the response to the prompt under the instructions, every element
  // the whole text so far. Only called while available.
  virtual Stream<std::string> respond(std::string instructions, std::string prompt) = 0;

  // This computer's system model. Any thread.
  static SystemModel& platform();
};

}  // namespace quillmere
