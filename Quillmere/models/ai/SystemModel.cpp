#include "models/ai/SystemModel.h"

#include "models/ai/MailAI.h"

namespace quillmere {
namespace {

class NoSystemModel final : public SystemModel {
 public:
  bool exists() const override { return false; }
  std::string unavailableReason() const override { return "This computer has no built-in AI."; }
  Stream<std::string> respond(std::string, std::string) override {
    auto [stream, producer] = Stream<std::string>::make();
    producer.fail(std::make_exception_ptr(MailAI::AIError([this] { return unavailableReason(); })));
    return std::move(stream);
  }
};

}  // namespace

SystemModel& SystemModel::platform() {
  static NoSystemModel model;
  return model;
}

}  // namespace quillmere
