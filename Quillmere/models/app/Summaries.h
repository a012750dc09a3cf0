#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

#include "model/MessageDetail.h"
#include "models/base/TimerSource.h"
#include "text/Calendar.h"

namespace quillmere {

class TextGeneration;

// Summaries of the open conversation: one job at a time that waits briefly
// for the bodies, streams the text into liveSummary and ends cached or
// failed. The finished texts stay for the rest of the run. Main thread
// only; dropping this object cancels the running job, and nothing it would
// still deliver arrives.
class Summaries : public QObject {
  Q_OBJECT

 public:
  // A finished summary and the engine that wrote it, named when its
  // request started.
  struct GeneratedSummary {
    std::string text;
    std::string engine;
    bool operator==(const GeneratedSummary&) const = default;
  };
  struct SummaryFailure {
    std::string threadID;
    std::string message;
    bool operator==(const SummaryFailure&) const = default;
  };
  // What a summary reads of the open conversation, asked afresh each time.
  struct OpenConversation {
    std::function<std::optional<std::string>()> threadID;
    std::function<const std::vector<MessageDetail>&()> messages;
  };
  static constexpr int kSummaryBodyWaits = 20;
  static constexpr std::chrono::milliseconds kSummaryBodyWait{150};

  Summaries(OpenConversation open, std::shared_ptr<TextGeneration> generation, std::shared_ptr<TimerSource> timers,
            std::function<Calendar()> calendar, QObject* parent = nullptr);
  ~Summaries() override;

  // Finished summaries by conversation id, for the rest of the run; entries
  // are added, never removed.
  const std::map<std::string, GeneratedSummary>& threadSummaries() const { return threadSummaries_; }
  // Caches a summary (the reader's own summary stores its results here too).
  void storeSummary(const std::string& threadID, GeneratedSummary summary);
  // The conversation whose summary is being written, if any.
  const std::optional<std::string>& summarizingThreadID() const { return summarizingThreadID_; }
  // The whole text of the running (or last) summary so far, and its engine.
  const std::string& liveSummary() const { return liveSummary_; }
  const std::string& liveSummaryEngine() const { return liveSummaryEngine_; }
  // The last failure and the conversation it belongs to.
  const std::optional<SummaryFailure>& summaryFailure() const { return summaryFailure_; }
  // Summarises the open conversation unless no engine can run, it is cached,
  // running, has failed (`force` clears its failure first) or has no
  // messages yet. Waits up to 3 seconds for missing bodies, streams into
  // liveSummary and ends cached or failed; leaving the conversation drops it.
  void summarize(bool force);

 Q_SIGNALS:
  void threadSummariesChanged();
  void summarizingThreadIDChanged();
  void liveSummaryChanged();
  void summaryFailureChanged();

 private:
  struct SummaryJob;
  void waitForBodies(SummaryJob& job);
  void streamSummary(SummaryJob& job);
  // Drops the job when it is still the running one; callers keep it alive.
  void endSummary(SummaryJob& job);
  bool isOpen(const std::string& threadID) const { return open_.threadID() == threadID; }
  void setSummarizingThreadID(std::optional<std::string> id);
  void setLiveSummary(std::string text, std::string engine);
  void setSummaryFailure(std::optional<SummaryFailure> failure);

  OpenConversation open_;
  std::shared_ptr<TextGeneration> generation_;
  std::shared_ptr<TimerSource> timers_;
  std::function<Calendar()> calendar_;
  std::map<std::string, GeneratedSummary> threadSummaries_;
  std::optional<std::string> summarizingThreadID_;
  std::string liveSummary_;
  std::string liveSummaryEngine_;
  std::optional<SummaryFailure> summaryFailure_;
  std::shared_ptr<SummaryJob> summaryJob_;  // the running summary; dropping it cancels it
};

}  // namespace quillmere
