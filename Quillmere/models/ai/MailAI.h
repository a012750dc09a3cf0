#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/MessageDetail.h"
#include "models/ai/SystemModel.h"
#include "models/base/DateTexts.h"
#include "platform/Stream.h"
#include "text/Calendar.h"

namespace quillmere {

class LocalAIManager;

// Decides which engine writes text (the system's model or the local one),
// says why none can, names the engine in use, and turns instructions and a
// prompt into a text stream whose every element is the whole text so far.
// It also writes the mail producers' requests (summary, reply, new mail,
// rewrite) over the conversation transcript (MailPrompts.cpp).
// Stateless: the choices live in LocalAIManager. Main thread only, except
// the request builders, which are pure and run on any thread.
class MailAI {
 public:
  // The engines a decision reads; shared() is the application's.
  struct Engines {
    LocalAIManager& local;
    SystemModel& system;
    static Engines shared();
  };

  // The system model was asked for but cannot run (SystemModel.h).
  using AIError = quillmere::AIError;

  // Token budgets of the local model per kind of request.
  static constexpr int summaryBudget = 350;
  static constexpr int replyBudget = 350;
  static constexpr int newMailBudget = 450;
  static constexpr int rewriteBudget = 500;
  static constexpr int assistantBudget = 600;
  static constexpr int threadQuestionBudget = 220;

  // Character budgets of the transcript: summaries, replies and the
  // conversation's question panel; the context of a rewrite.
  static constexpr size_t transcriptBudget = 7000;
  static constexpr size_t rewriteContextBudget = 3000;

  // What one producer hands the engine dispatch.
  struct Request {
    std::string instructions;
    std::string prompt;
    int localBudget = 0;
    bool operator==(const Request&) const = default;
  };

  // The conversation (oldest first) as the models read it: a block per
  // message, newest first until the next block would pass `budget`
  // characters (the newest always goes in), then joined oldest first.
  // Quoted lines are left out and each body is cut to 3000 characters;
  // dates are the calendar's medium date and short time.
  static std::string transcript(const std::vector<MessageDetail>& messages, size_t budget,
                                const Calendar& calendar = userCalendar());

  // The producers' requests. `name` is the sending account's display name
  // (may be empty); `samples` are texts the user wrote before, at most three
  // used as they come (empty: no style guidance).
  static Request summaryRequest(const std::vector<MessageDetail>& messages, const Calendar& calendar = userCalendar());
  static Request replyRequest(const std::vector<MessageDetail>& messages, const std::string& name,
                              const std::string& instruction, const std::vector<std::string>& samples,
                              const Calendar& calendar = userCalendar());
  static Request composeRequest(const std::string& instruction, const std::string& recipient,
                                const std::string& subject, const std::string& name, bool writesSubject,
                                const std::vector<std::string>& samples);
  static Request rewriteRequest(const std::string& draft, const std::string& instruction,
                                const std::vector<MessageDetail>& messages, const Calendar& calendar = userCalendar());

  // The producers: each request through the engine dispatch. They cannot
  // fail themselves; every failure arrives through the stream.
  static Stream<std::string> summarize(const std::vector<MessageDetail>& messages,
                                       const Engines& engines = Engines::shared());
  static Stream<std::string> reply(const std::vector<MessageDetail>& messages, const std::string& name,
                                   const std::string& instruction, const std::vector<std::string>& samples,
                                   const Engines& engines = Engines::shared());
  static Stream<std::string> compose(const std::string& instruction, const std::string& recipient,
                                     const std::string& subject, const std::string& name, bool writesSubject,
                                     const std::vector<std::string>& samples, const Engines& engines = Engines::shared());
  static Stream<std::string> rewrite(const std::string& draft, const std::string& instruction,
                                     const std::vector<MessageDetail>& messages,
                                     const Engines& engines = Engines::shared());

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
  static Stream<std::string> stream(Request request, const Engines& engines = Engines::shared()) {
    return stream(std::move(request.instructions), std::move(request.prompt), request.localBudget, engines);
  }
};

}  // namespace quillmere
