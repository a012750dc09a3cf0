// The mail producers' instructions and prompts, and the conversation
// transcript they and the question panel feed the models. The wording fixes
// what the models are asked for (length, tone, sign-off, no invented facts),
// so every text here is exact; lengths are in characters (grapheme clusters).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/Unicode.h"
#include "models/ai/MailAI.h"
#include "text/HTMLText.h"

namespace quillmere {
namespace {

constexpr size_t kBodyLength = 3000;    // characters of a body in its block
constexpr size_t kSampleLength = 600;   // characters of a writing sample
constexpr size_t kHTMLStep = 32 * 1024; // bytes of HTML read first
constexpr std::string_view kBlockSeparator = "\n\n---\n\n";

// Where the first line at or after `start` that is not quoted begins; past
// the end when the text ends in quoted lines. Long quoted histories are most
// of what a reply carries, so the walk looks at 16 bytes at a time for a line
// break whose next byte is not '>'.
size_t skipQuoted(std::string_view body, size_t start) {
  if (start >= body.size() || body[start] != '>') return start;
  using Bytes = char __attribute__((vector_size(16)));
  const char* const data = body.data();
  const size_t size = body.size();
  const Bytes lineBreak = Bytes{} + '\n';
  const Bytes quote = Bytes{} + '>';
  size_t i = start;
  for (; i + 17 <= size; i += 16) {
    Bytes here, next;
    std::memcpy(&here, data + i, 16);
    std::memcpy(&next, data + i + 1, 16);
    const Bytes found = (here == lineBreak) & (next != quote);
    uint64_t halves[2];
    std::memcpy(halves, &found, 16);
    if ((halves[0] | halves[1]) != 0) break;
  }
  for (; i < size; ++i) {
    if (data[i] == '\n' && (i + 1 == size || data[i + 1] != '>')) return i + 1;
  }
  return size + 1;
}

// The text without quoted lines, cut to kBodyLength characters. Reads only as
// much of a long text as the cut needs.
std::string firstLines(std::string_view body) {
  std::string kept;
  size_t counted = 0;  // characters of `kept`, counting each line apart
  bool first = true;
  for (size_t start = skipQuoted(body, 0); start <= body.size() && counted <= kBodyLength;
       start = skipQuoted(body, start)) {
    size_t end = body.find('\n', start);
    if (end == std::string_view::npos) end = body.size();
    std::string_view line = body.substr(start, end - start);
    start = end + 1;
    if (!first) {
      kept += '\n';
      ++counted;
    }
    first = false;
    // One character more than the cut keeps the last one whole; a line
    // break joined to a carriage return only ever counts fewer.
    std::string_view part = Unicode::characterPrefix(line, kBodyLength - std::min(counted, kBodyLength) + 1);
    kept += part;
    counted += Unicode::characterCount(part);
  }
  return std::string(Unicode::characterPrefix(kept, kBodyLength));
}

// The body: the text, else the plain text of the HTML. A long HTML body is
// read from a growing beginning: cutting the HTML changes only the last line
// of its plain text, so once the complete lines before it hold the whole
// cut, the rest cannot change it.
std::string blockBody(const MessageDetail& message) {
  if (!message.text.empty() || message.html.empty()) return firstLines(message.text);
  const std::string_view html = message.html;
  for (size_t take = kHTMLStep; take < html.size(); take *= 4) {
    std::string text = HTMLText::plainText(html.substr(0, take));
    size_t lastBreak = text.rfind('\n');
    if (lastBreak == std::string::npos) continue;
    std::string body = firstLines(std::string_view(text).substr(0, lastBreak));
    if (Unicode::characterCount(body) == kBodyLength) return body;
  }
  return firstLines(HTMLText::plainText(html));
}

std::string block(const MessageDetail& message, const Calendar& calendar) {
  return "From: " + (message.from.name.empty() ? message.from.email : message.from.name) +
         "\nDate: " + formatDateTime(message.date, calendar) + "\n\n" + blockBody(message);
}

// The writer's name for the instructions, "the user" without one.
std::string writer(const std::string& name) { return name.empty() ? std::string("the user") : name; }

// The first space-separated word of the name, the whole name without one,
// "Thanks" when that is empty.
std::string signOff(const std::string& name) {
  for (size_t start = 0; start < name.size();) {
    size_t end = name.find(' ', start);
    if (end == std::string::npos) end = name.size();
    if (end > start) return name.substr(start, end - start);
    start = end + 1;
  }
  return name.empty() ? std::string("Thanks") : name;
}

std::string styleSamples(const std::vector<std::string>& samples) {
  if (samples.empty()) return {};
  std::string text =
      "\n\nMatch the writing style of these emails the user wrote before (length, greeting, sign-off, tone). "
      "Don't copy their content:\n";
  for (size_t i = 0; i < samples.size(); ++i) {
    if (i > 0) text += "\n---\n";
    text += Unicode::characterPrefix(samples[i], kSampleLength);
  }
  return text;
}

}  // namespace

std::string MailAI::transcript(const std::vector<MessageDetail>& messages, size_t budget, const Calendar& calendar) {
  std::vector<std::string> blocks;  // newest first
  size_t total = 0;
  for (auto message = messages.rbegin(); message != messages.rend(); ++message) {
    std::string text = block(*message, calendar);
    size_t length = Unicode::characterCount(text);
    if (total + length > budget && !blocks.empty()) break;
    total += length;
    blocks.push_back(std::move(text));
  }
  std::string joined;
  for (auto text = blocks.rbegin(); text != blocks.rend(); ++text) {
    if (text != blocks.rbegin()) joined += kBlockSeparator;
    joined += *text;
  }
  return joined;
}

MailAI::Request MailAI::summaryRequest(const std::vector<MessageDetail>& messages, const Calendar& calendar) {
  return {"You summarize email conversations for a busy person. Reply with two to four short bullet points, each "
          "starting with \"\u2022 \". Cover what it is about, then anything the reader is asked to do, decide or "
          "reply to, with dates and amounts. No introduction, no closing line, no headings.",
          "Summarize this email conversation:\n\n" + transcript(messages, transcriptBudget, calendar), summaryBudget};
}

MailAI::Request MailAI::replyRequest(const std::vector<MessageDetail>& messages, const std::string& name,
                                     const std::string& instruction, const std::vector<std::string>& samples,
                                     const Calendar& calendar) {
  std::string prompt = instruction.empty() ? std::string("Write a helpful reply to the latest message.")
                                           : "Write a reply that does this: " + instruction + ".";
  prompt += styleSamples(samples);
  prompt += "\n\nThe conversation:\n\n" + transcript(messages, transcriptBudget, calendar);
  std::string instructions =
      "You write email replies for " + writer(name) +
      ". Use the language and tone of the conversation. Be brief and natural, like a real person: usually two to "
      "five sentences. Output only the reply body, with a greeting and the sign-off \"" +
      signOff(name) +
      "\". Never invent facts, dates or promises that aren't in the conversation; leave a short [bracketed note] "
      "where the writer must fill something in.";
  return {std::move(instructions), std::move(prompt), replyBudget};
}

MailAI::Request MailAI::composeRequest(const std::string& instruction, const std::string& recipient,
                                       const std::string& subject, const std::string& name, bool writesSubject,
                                       const std::vector<std::string>& samples) {
  std::string prompt = "Write an email that does this: " + instruction + ".";
  if (!recipient.empty()) prompt += "\nIt's to " + recipient + ".";
  if (!subject.empty()) prompt += "\nThe subject is: " + subject;
  prompt += styleSamples(samples);
  std::string instructions = "You write emails for " + writer(name) +
                             ". Be clear, warm and brief, like a capable person writing by hand: usually three to "
                             "six sentences. ";
  if (writesSubject)
    instructions += "Start with one line \"Subject: \" and a short subject, then a blank line, then the email. ";
  instructions += "Output only the email: a greeting, the body, and the sign-off \"" + signOff(name) +
                  "\". Never invent facts, dates, prices or promises; leave a short [bracketed note] where the "
                  "writer must fill something in.";
  return {std::move(instructions), std::move(prompt), newMailBudget};
}

MailAI::Request MailAI::rewriteRequest(const std::string& draft, const std::string& instruction,
                                       const std::vector<MessageDetail>& messages, const Calendar& calendar) {
  std::string prompt = "Change the email draft below as asked.\n\nWhat to change: " + instruction +
                       "\n\nThe draft:\n" + draft;
  if (!messages.empty())
    prompt += "\n\nFor context, the conversation it replies to:\n\n" +
              transcript(messages, rewriteContextBudget, calendar);
  return {"You edit email drafts. Apply the requested change and nothing else. Keep the writer's meaning, names, "
          "dates, numbers and any [bracketed notes]. Keep the greeting and sign-off unless the change is about them. "
          "Output only the new email, with no comments about what you changed.",
          std::move(prompt), rewriteBudget};
}

Stream<std::string> MailAI::summarize(const std::vector<MessageDetail>& messages, const Engines& engines) {
  return stream(summaryRequest(messages), engines);
}

Stream<std::string> MailAI::reply(const std::vector<MessageDetail>& messages, const std::string& name,
                                  const std::string& instruction, const std::vector<std::string>& samples,
                                  const Engines& engines) {
  return stream(replyRequest(messages, name, instruction, samples), engines);
}

Stream<std::string> MailAI::compose(const std::string& instruction, const std::string& recipient,
                                    const std::string& subject, const std::string& name, bool writesSubject,
                                    const std::vector<std::string>& samples, const Engines& engines) {
  return stream(composeRequest(instruction, recipient, subject, name, writesSubject, samples), engines);
}

Stream<std::string> MailAI::rewrite(const std::string& draft, const std::string& instruction,
                                    const std::vector<MessageDetail>& messages, const Engines& engines) {
  return stream(rewriteRequest(draft, instruction, messages), engines);
}

}  // namespace quillmere
