#include "models/app/Summaries.h"

#include <algorithm>

#include "base/Unicode.h"
#include "engine/UserMessage.h"
#include "model/Error.h"
#include "models/ai/MailAI.h"
#include "models/ai/TextGeneration.h"
#include "models/base/Assign.h"
#include "models/base/StreamBridge.h"

namespace quillmere {

namespace {

constexpr const char* kEmptySummary = "Couldn't summarize this conversation.";

}  // namespace

// The running summary. Dropping it (a newer summary, the model's end) cancels
// the wait and the stream: nothing it would still deliver arrives.
struct Summaries::SummaryJob {
  std::string threadID;
  int waits = 0;  // passes of the wait for bodies so far
  std::unique_ptr<TimerSource::Handle> sleep;
  std::string engine;  // named when the request starts
  std::string latest;
  StreamBridge<std::string> bridge;
};

Summaries::Summaries(OpenConversation open, std::shared_ptr<TextGeneration> generation,
                     std::shared_ptr<TimerSource> timers, std::function<Calendar()> calendar, QObject* parent)
    : QObject(parent),
      open_(std::move(open)),
      generation_(std::move(generation)),
      timers_(std::move(timers)),
      calendar_(std::move(calendar)) {}

Summaries::~Summaries() = default;

void Summaries::storeSummary(const std::string& threadID, GeneratedSummary summary) {
  auto found = threadSummaries_.find(threadID);
  if (found != threadSummaries_.end() && found->second == summary) return;
  threadSummaries_[threadID] = std::move(summary);
  Q_EMIT threadSummariesChanged();
}

void Summaries::summarize(bool force) {
  std::optional<std::string> id = open_.threadID();
  if (force && (summaryFailure_ ? std::optional(summaryFailure_->threadID) : std::nullopt) == id)
    setSummaryFailure(std::nullopt);
  if (generation_->unavailableMessage()) return;
  if (!id) return;
  if (threadSummaries_.count(*id) || summarizingThreadID_ == id || (summaryFailure_ && summaryFailure_->threadID == *id) ||
      open_.messages().empty())
    return;
  summaryJob_.reset();
  setSummarizingThreadID(id);
  setLiveSummary("", liveSummaryEngine_);
  summaryJob_ = std::make_shared<SummaryJob>();
  summaryJob_->threadID = *id;
  waitForBodies(*summaryJob_);
}

// Bodies still being fetched make a poor summary: up to kSummaryBodyWaits
// pauses while any is missing, then on with whatever is there.
void Summaries::waitForBodies(SummaryJob& job) {
  while (job.waits < kSummaryBodyWaits) {
    ++job.waits;
    const auto& messages = open_.messages();
    bool missing = std::any_of(messages.begin(), messages.end(),
                               [](const MessageDetail& message) { return !message.isBodyLoaded; });
    if (!missing) continue;
    job.sleep = timers_->start(kSummaryBodyWait, [this] {
      auto finished = std::move(summaryJob_->sleep);  // dropped when this pass ends
      waitForBodies(*summaryJob_);
    });
    return;
  }
  streamSummary(job);
}

void Summaries::streamSummary(SummaryJob& job) {
  if (!isOpen(job.threadID) || open_.messages().empty()) return endSummary(job);
  job.engine = generation_->engineName();
  setLiveSummary(liveSummary_, job.engine);
  auto request = MailAI::summaryRequest(open_.messages(), calendar_());
  job.bridge.follow(
      this, generation_->start(request.instructions, request.prompt, request.localBudget),
      // The bridge delivers only while its job is the running one. A signal
      // emitted below may start a newer job and drop this one: the lock
      // keeps it until the callback ends.
      [this, weak = std::weak_ptr(summaryJob_)](std::string text) {
        auto job = weak.lock();
        if (!job) return;
        // Left for another conversation: stop reading, keep nothing.
        if (!isOpen(job->threadID)) return endSummary(*job);
        job->latest = text;
        setLiveSummary(std::move(text), job->engine);
      },
      [this, weak = std::weak_ptr(summaryJob_)](std::exception_ptr error) {
        auto job = weak.lock();
        if (!job) return;
        const std::string& id = job->threadID;
        if (!error) {
          if (isOpen(id)) {
            std::string text = Unicode::trimmingWhiteSpace(job->latest);
            if (text.empty())
              setSummaryFailure(SummaryFailure{id, kEmptySummary});
            else
              storeSummary(id, GeneratedSummary{std::move(text), job->engine});
          }
        } else if (!isCancellation(error) && isOpen(id)) {
          setSummaryFailure(SummaryFailure{id, userMessage(error)});
        }
        endSummary(*job);
      });
}

// The end of every job, whatever happened: its thread id leaves
// summarizingThreadID unless a newer job has taken it.
void Summaries::endSummary(SummaryJob& job) {
  std::shared_ptr<SummaryJob> ended;  // cancels its stream; dropped when this returns
  if (summaryJob_.get() == &job) ended = std::move(summaryJob_);
  if (summarizingThreadID_ == job.threadID) setSummarizingThreadID(std::nullopt);
}

void Summaries::setSummarizingThreadID(std::optional<std::string> id) {
  if (assign(summarizingThreadID_, std::move(id))) Q_EMIT summarizingThreadIDChanged();
}

void Summaries::setLiveSummary(std::string text, std::string engine) {
  bool changed = assign(liveSummary_, std::move(text));
  changed = assign(liveSummaryEngine_, std::move(engine)) || changed;
  if (changed) Q_EMIT liveSummaryChanged();
}

void Summaries::setSummaryFailure(std::optional<SummaryFailure> failure) {
  if (assign(summaryFailure_, std::move(failure))) Q_EMIT summaryFailureChanged();
}

}  // namespace quillmere
