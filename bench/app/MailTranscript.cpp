// The transcript and the summary prompt of a conversation of 50 messages
// whose bodies are 1 MB each, in four shapes: plain text with quoted
// history, one line without breaks, almost only quoted lines, and HTML
// without a plain-text part. Prints the median and the 95th percentile of
// MailAI::summaryRequest (which builds the transcript) per shape.
//
// Usage: bench_MailTranscript
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "models/ai/MailAI.h"

using namespace quillmere;

namespace {

constexpr int kMessages = 50;
constexpr size_t kBodyBytes = 1'000'000;
// With 40 timings per shape, about two lie above the 95th percentile, so a single slow run does
// not set it.
constexpr int kRuns = 40;

// Adds whole lines until the size is reached, so the result can run over by less than one line:
// "word " is 5 bytes and ends at exactly 1,000,000 after 200,000 calls. `line` must not keep
// returning empty text, or the loop never ends.
std::string filled(const std::function<std::string(int)>& line) {
  std::string text;
  for (int n = 0; text.size() < kBodyBytes; ++n) text += line(n);
  return text;
}

// Every message holds its own copy of the body, about 50 MB per shape.
std::vector<MessageDetail> conversation(const std::string& text, const std::string& html) {
  std::vector<MessageDetail> messages;
  for (int i = 0; i < kMessages; ++i) {
    MessageDetail message;
    message.from = {"Person " + std::to_string(i % 5), "p" + std::to_string(i % 5) + "@example.org"};
    // A fixed start, with messages an hour apart, keeps the dates the same from one run of the
    // program to the next.
    message.date = Date::fromUnix(1'800'000'000 + 3600.0 * i);
    message.text = text;
    message.html = html;
    message.isBodyLoaded = true;
    messages.push_back(std::move(message));
  }
  return messages;
}

}  // namespace

int main() {
  // Line buffering shows each shape's figures as soon as they are printed, even through a pipe.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const Calendar calendar("Europe/London", Calendar::kMonday, "en_GB");
  struct Shape {
    const char* name;
    std::vector<MessageDetail> messages;
  };
  // Built before any timing starts. The initializer list is copied into the vector, so memory
  // briefly holds each shape twice, about 400 MB in all.
  const std::vector<Shape> shapes = {
      {"text with quotes", conversation(filled([](int n) {
                                          return n % 3 == 0 ? "> On Monday someone wrote about line " + std::to_string(n) + "\n"
                                                            : "Line " + std::to_string(n) + " about the plans for the quarter, caf\u00E9 \u2615.\n";
                                        }),
                                        "")},
      {"one line", conversation(filled([](int) { return std::string("word "); }), "")},
      {"only quotes", conversation(filled([](int n) { return "> quoted history line " + std::to_string(n) + "\n"; }), "")},
      {"HTML only", conversation("", filled([](int n) {
                                   return "<p style=\"margin:0\">Paragraph " + std::to_string(n) +
                                          " with <b>bold</b> &amp; <a href=\"https://example.org\">a link</a></p>\n";
                                 }))},
  };
  std::printf("Summary prompt of %d messages of %zu bytes each, %d runs\n", kMessages, kBodyBytes, kRuns);
  for (const auto& shape : shapes) {
    std::vector<double> times;
    size_t length = 0;
    for (int run = 0; run < kRuns; ++run) {
      auto start = bench::SteadyClock::now();
      auto request = MailAI::summaryRequest(shape.messages, calendar);
      // Taken before `request` is destroyed, so freeing the prompt is not counted.
      times.push_back(bench::millisecondsSince(start));
      length = request.prompt.size();
    }
    std::printf("  %-17s median %7.3f ms  p95 %7.3f ms  (prompt %zu bytes)\n", shape.name, bench::quantile(times, 0.5),
                bench::quantile(times, 0.95), length);
  }
  return 0;
}
