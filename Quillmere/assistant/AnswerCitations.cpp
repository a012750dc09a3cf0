/*
 * Turns the summary of an assistant answer into styled segments, and those into rich text with
 * clickable citation markers. segments() first collects the cited numbers from the raw text, then
 * parses the Markdown, joins the text of its runs and looks for the markers there, because a
 * marker can span two runs. It then walks runs and markers side by side and cuts each run where a
 * marker starts or ends. richText() writes the segments out, escaping text, links and accent. No
 * state is kept between calls.
 */
#include "assistant/AnswerCitations.h"

#include <algorithm>
#include <array>

#include "assistant/InlineMarkdown.h"
#include "base/Unicode.h"

namespace quillmere::AnswerCitations {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "[n]" at `at` with one or two digits: the number and the length, else nothing.
std::optional<std::pair<int, size_t>> bracketedNumber(std::string_view text, size_t at) {
  // Requires a byte after the first digit, so "[5" at the end of the text is refused before
  // text[end] is read.
  if (at + 2 >= text.size() || text[at] != '[' || !isDigit(text[at + 1])) return std::nullopt;
  size_t end = at + 2;
  if (isDigit(text[end])) ++end;
  if (end >= text.size() || text[end] != ']') return std::nullopt;
  int number = 0;
  for (size_t i = at + 1; i < end; ++i) number = number * 10 + (text[i] - '0');
  // For "[12]" at 7, end stops at 10, so the number is 12 and the length 10 + 1 - 7 = 4.
  return std::make_pair(number, end + 1 - at);
}

// Shown unstyled: bad UTF-8 and NUL as U+FFFD, which a text view can draw.
std::string plainShown(std::string_view text) {
  std::string repaired = Unicode::repaired(text);
  std::string out;
  out.reserve(repaired.size());
  for (char c : repaired) {
    if (c == '\0') {
      out += "\xEF\xBF\xBD";
    } else {
      out += c;
    }
  }
  return out;
}

struct Marker {
  size_t from, to;
  int number;
};

// The quote is escaped because links and the accent land inside double-quoted attributes. A "\r"
// before "\n" writes nothing, so "\r\n" gives one break.
void appendEscaped(std::string& out, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\r':
        if (i + 1 < text.size() && text[i + 1] == '\n') break;
        out += "<br>";
        break;
      case '\n': out += "<br>"; break;
      default: out += c;
    }
  }
}

}  // namespace

std::vector<int> citedNumbers(std::string_view text) {
  // Two digits at most keep a number within 0 to 99, so it indexes this directly.
  std::array<bool, 100> seen{};
  std::vector<int> numbers;
  for (size_t at = text.find('['); at != std::string_view::npos; at = text.find('[', at + 1)) {
    auto found = bracketedNumber(text, at);
    if (!found || seen[found->first]) continue;
    seen[found->first] = true;
    numbers.push_back(found->first);
  }
  return numbers;
}

std::vector<Segment> segments(std::string_view summary) {
  // A marker must be cited in the raw text too: "\[2\]" is shown as "[2]", but its raw form has a
  // backslash before the "]", so it stays plain.
  std::array<bool, 100> cited{};
  for (int number : citedNumbers(summary)) cited[number] = true;

  std::vector<InlineMarkdown::Run> runs;
  if (auto parsed = InlineMarkdown::parse(summary)) {
    runs = std::move(*parsed);
  } else {
    runs.push_back({plainShown(summary)});
  }

  std::string shown;
  for (const auto& run : runs) shown += run.text;
  std::vector<Marker> markers;
  for (size_t at = shown.find('['); at != std::string::npos; at = shown.find('[', at + 1)) {
    auto found = bracketedNumber(shown, at);
    if (!found || !cited[found->first]) continue;
    // The marker is n as written without leading zeros.
    if (found->second == 4 && shown[at + 1] == '0') continue;
    markers.push_back({at, at + found->second, found->first});
    // Leaves `at` on the "]", so the next search starts right after the marker.
    at += found->second - 1;
  }

  std::vector<Segment> out;
  size_t offset = 0, next = 0;  // where the run starts in `shown`; the next marker
  for (const auto& run : runs) {
    const size_t end = offset + run.text.size();
    size_t at = offset;
    while (at < end) {
      while (next < markers.size() && markers[next].to <= at) ++next;
      Segment segment{.strong = run.strong, .emphasis = run.emphasis, .code = run.code, .link = run.link};
      size_t until = end;
      // The position is inside a marker, and the piece ends with the marker or the run, whichever
      // comes first. In "*[1*]" the marker spans two runs and gives "[1" and "]", both citing 1.
      if (next < markers.size() && markers[next].from <= at) {
        until = std::min(end, markers[next].to);
        segment.citation = markers[next].number;
        segment.link.clear();
      } else if (next < markers.size() && markers[next].from < end) {
        // Stops short of the marker; the next turn of the loop starts on it.
        until = markers[next].from;
      }
      segment.text = run.text.substr(at - offset, until - at);
      out.push_back(std::move(segment));
      at = until;
    }
    offset = end;
  }
  return out;
}

std::string richText(const std::vector<Segment>& segments, std::string_view accent) {
  std::string out = "<span style=\"white-space:pre-wrap\">";
  for (const auto& segment : segments) {
    // The continue skips the style tags, so a citation looks the same inside bold or code.
    if (segment.citation) {
      out += "<a href=\"quillmere-ref://" + std::to_string(*segment.citation) + "\" style=\"color:";
      appendEscaped(out, accent);
      out += ";text-decoration:none;font-weight:600;font-size:11.5px;vertical-align:middle\">";
      appendEscaped(out, segment.text);
      out += "</a>";
      continue;
    }
    if (!segment.link.empty()) {
      out += "<a href=\"";
      appendEscaped(out, segment.link);
      out += "\">";
    }
    if (segment.strong) out += "<b>";
    if (segment.emphasis) out += "<i>";
    if (segment.code) out += "<code>";
    appendEscaped(out, segment.text);
    if (segment.code) out += "</code>";
    if (segment.emphasis) out += "</i>";
    if (segment.strong) out += "</b>";
    if (!segment.link.empty()) out += "</a>";
  }
  out += "</span>";
  return out;
}

std::string linkCitations(std::string_view summary, std::string_view accent) {
  return richText(segments(summary), accent);
}

}  // namespace quillmere::AnswerCitations
