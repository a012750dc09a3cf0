// Summaries of the open conversation: one job at a time, on the main thread,
// that waits briefly for the bodies, streams the text into liveSummary and
// ends cached or failed. The finished texts stay for the rest of the run.
#include <algorithm>

#include "base/Unicode.h"
#include "engine/UserMessage.h"
#include "model/Error.h"
#include "models/ai/MailAI.h"
#include "models/ai/TextGeneration.h"
#include "models/app/AppModel.h"
#include "models/app/Assign.h"

namespace quillmere {

namespace {

constexpr const char* kEmptySummary = "Couldn't summarize this conversation.";

}  // namespace

// The running summary. Dropping it (a newer summary, the model's end) cancels
// the wait and the stream: nothing it would still deliver arrives.
struct AppModel::SummaryJob {
  std::string threadID;
  int waits = 0;  // passes of the wait for bodies so far
  std::unique_ptr<TimerSource::Handle> sleep;
  std::string engine;  // named when the request starts
  std::string latest;
  StreamBridge<std::string> bridge;
};

void AppModel::storeSummary(const std::string& threadID, GeneratedSummary summary) {
  auto found = threadSummaries_.find(threadID);
  if (found != threadSummaries_.end() && found->second == summary) return;
  threadSummaries_[threadID] = std::move(summary);
  Q_EMIT threadSummariesChanged();
}

void AppModel::summarize(bool force) {
  std::optional<std::string> id = openThread_ ? std::optional(openThread_->id()) : std::nullopt;
  if (force && (summaryFailure_ ? std::optional(summaryFailure_->threadID) : std::nullopt) == id)
    setSummaryFailure(std::nullopt);
  if (textGeneration_->unavailableMessage()) return;
  if (!id) return;
  if (threadSummaries_.count(*id) || summarizingThreadID_ == id || (summaryFailure_ && summaryFailure_->threadID == *id) ||
      messages_.empty())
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
void AppModel::waitForBodies(SummaryJob& job) {
  while (job.waits < kSummaryBodyWaits) {
    ++job.waits;
    bool missing = std::any_of(messages_.begin(), messages_.end(),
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

void AppModel::streamSummary(SummaryJob& job) {
  if (!isOpen(job.threadID) || messages_.empty()) return endSummary(job);
  job.engine = textGeneration_->engineName();
  setLiveSummary(liveSummary_, job.engine);
  auto request = MailAI::summaryRequest(messages_, calendar());
  job.bridge.follow(
      this, textGeneration_->start(request.instructions, request.prompt, request.localBudget),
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
void AppModel::endSummary(SummaryJob& job) {
  std::shared_ptr<SummaryJob> ended;  // cancels its stream; dropped when this returns
  if (summaryJob_.get() == &job) ended = std::move(summaryJob_);
  if (summarizingThreadID_ == job.threadID) setSummarizingThreadID(std::nullopt);
}

void AppModel::setSummarizingThreadID(std::optional<std::string> id) {
  if (assign(summarizingThreadID_, std::move(id))) Q_EMIT summarizingThreadIDChanged();
}

void AppModel::setLiveSummary(std::string text, std::string engine) {
  bool changed = assign(liveSummary_, std::move(text));
  changed = assign(liveSummaryEngine_, std::move(engine)) || changed;
  if (changed) Q_EMIT liveSummaryChanged();
}

void AppModel::setSummaryFailure(std::optional<SummaryFailure> failure) {
  if (assign(summaryFailure_, std::move(failure))) Q_EMIT summaryFailureChanged();
}

}  // namespace quillmere
