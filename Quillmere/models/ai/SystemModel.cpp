#include "models/ai/SystemModel.h"

namespace quillmere {
namespace {

constexpr const char* kNotAvailable = "AI isn't available on this computer.";

class NoSystemModel final : public SystemModel {
 public:
  bool exists() const override { return false; }
  std::string unavailableReason() const override { return "This computer has no built-in AI."; }
  Stream<std::string> respond(std::string, std::string) override {
    auto [stream, producer] = Stream<std::string>::make();
    // The error keeps `this` and may be read much later; platform()'s static instance makes that
    // possible.
    producer.fail(std::make_exception_ptr(AIError([this] { return unavailableReason(); })));
    return std::move(stream);
  }
};

}  // namespace

AIError::AIError(std::function<std::string()> reason) : Error(kNotAvailable), reason_(std::move(reason)) {}

std::optional<std::string> AIError::localizedDescription() const {
  // Calling an empty std::function would throw, hence the test.
  std::string reason = reason_ ? reason_() : std::string();
  return reason.empty() ? std::string(kNotAvailable) : reason;
}

SystemModel& SystemModel::platform() {
  static NoSystemModel model;
  return model;
}

}  // namespace quillmere
