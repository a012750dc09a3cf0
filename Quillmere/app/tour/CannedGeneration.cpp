/*
 * Answers the tour's AI requests with fixed text instead of running a model. The prompts are
 * ignored: the budget alone picks one of two answers, and the stream is already finished when
 * generate hands it back. Availability only decides whether a message is reported; generate
 * doesn't check it.
 */
#include "app/tour/Tour.h"

#include "local-model/LocalModelSpec.h"
#include "models/ai/TextGeneration.h"

namespace quillmere::tour {

namespace {

class CannedGeneration : public TextGeneration {
 public:
  explicit CannedGeneration(bool available) : available_(available) {}
  std::optional<std::string> unavailableMessage() const override {
    if (available_) return std::nullopt;
    return "Download a model in Settings \u203A AI to use AI on this computer.";
  }
  std::string engineName() const override { return catalogModelName(); }
  Stream<std::string> generate(const std::string&, const std::string&, int budget) override {
    const std::string text = budget == MailAI::threadQuestionBudget
                                 ? "Thursday at 10:00, on the video call Priya shared. She needs the numbers the day before."
                                 : "\u2022 Priya needs the quarterly numbers before Thursday's board call.\n"
                                   "\u2022 She asks you to confirm the revenue figure by Wednesday noon.";
    auto [stream, producer] = Stream<std::string>::make();
    // Each yield repeats the text from its start rather than adding to the last: 90 bytes would
    // arrive as 30, 60 and 90.
    producer.yield(text.substr(0, text.size() / 3));
    producer.yield(text.substr(0, 2 * text.size() / 3));
    producer.yield(text);
    producer.finish();
    return std::move(stream);
  }

 private:
  bool available_;
};

}  // namespace

std::string catalogModelName() {
  // Read once and kept; the catalog needs at least one entry.
  static const std::string name = LocalModels::catalog().front().name;
  return name;
}

std::shared_ptr<TextGeneration> cannedGeneration(bool available) { return std::make_shared<CannedGeneration>(available); }

}  // namespace quillmere::tour
