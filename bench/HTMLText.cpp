// Prints the time per call of HTMLText::plainText on a 1 MB HTML newsletter
// (and on hostile markup of the same size) and of HTMLText::snippet with
// length 220 on texts from 1 KB to 10 MB, which should not grow with size.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "text/HTMLText.h"

namespace {

using quillmere::HTMLText::plainText;
using quillmere::HTMLText::snippet;

// Whole rows are appended until the target is reached, so the result overshoots it by up to one
// row plus the closing tags; callers print html.size() rather than the size they asked for. Each
// row mixes named and numeric character references, a link, an empty image, a script and
// zero-width fillers, so one pass meets them all.
std::string newsletter(size_t size) {
  std::string html =
      "<!DOCTYPE html><html><head><title>Weekly</title><style type=\"text/css\">body{margin:0}.x{color:#333}"
      "@media only screen{table{width:100%!important}}</style></head><body><!-- preheader -->"
      "<table role=\"presentation\" width=\"100%\" cellpadding=\"0\" cellspacing=\"0\">";
  size_t item = 0;
  while (html.size() < size) {
    ++item;
    html += "<tr><td class=\"x\" style=\"padding:12px 24px;font-family:Helvetica,Arial,sans-serif\">"
            "<h2 style=\"margin:0\">Story " + std::to_string(item) + " &mdash; what&rsquo;s new</h2>"
            "<p>Lorem ipsum dolor sit amet, consectetur&nbsp;adipiscing elit &amp; more. Caf&#233; &#x1F600; "
            "<a href=\"https://example.com/track?id=" + std::to_string(item) + "&amp;u=42\">Read more&hellip;</a></p>"
            "<div><img src=\"https://example.com/p.gif\" width=\"1\" height=\"1\" alt=\"\"><br/></div>"
            "<script>var t=" + std::to_string(item) + ";</script>&zwnj;&nbsp;&zwnj;&nbsp;</td></tr>\n";
  }
  html += "</table></body></html>";
  return html;
}

// The mean over all calls, with no warm-up round left out. calls must be above zero, since it is
// the divisor.
double millisecondsPerCall(const std::function<void()>& call, int calls) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) call();
  std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
  return elapsed.count() / calls;
}

// Each measured call adds its result's size here. A volatile write has to happen, so the optimiser
// cannot drop the call as unused.
volatile size_t sink = 0;

}  // namespace

int main() {
  const size_t megabyte = 1 << 20;
  auto html = newsletter(megabyte);
  std::printf("plainText, %zu-byte HTML newsletter: %.2f ms per call\n", html.size(),
              millisecondsPerCall([&] { sink = sink + plainText(html).size(); }, 10));

  // The tag is 7 bytes, so the loop stops after 149797 copies, at 1048579 bytes, and not one of
  // them is ever closed.
  std::string unclosed;
  while (unclosed.size() < megabyte) unclosed += "<title>";
  std::printf("plainText, 1 MB of unclosed <title> tags: %.2f ms per call\n",
              millisecondsPerCall([&] { sink = sink + plainText(unclosed).size(); }, 5));
  std::string lessThans(megabyte, '<');
  std::printf("plainText, 1 MB of stray \"<\": %.2f ms per call\n",
              millisecondsPerCall([&] { sink = sink + plainText(lessThans).size(); }, 5));
  std::string references;
  while (references.size() < megabyte) references += "&#233;&amp;&nbsp;";
  std::printf("plainText, 1 MB of character references: %.2f ms per call\n",
              millisecondsPerCall([&] { sink = sink + plainText(references).size(); }, 5));

  std::string words;
  while (words.size() < 10 * megabyte) words += "Hello,  there\n\n  this is a line of mail text with caf\u00E9 and \U0001F600 ";
  for (size_t size : {size_t(1024), megabyte, 10 * megabyte}) {
    // Each text is a prefix of the same long string, so the sizes differ only in length. The cut
    // counts bytes and may fall inside a multi-byte character.
    std::string text = words.substr(0, size);
    // Milliseconds times 1000 gives the microseconds printed.
    std::printf("snippet(length: 220), %zu-byte text: %.2f us per call\n", text.size(),
                1000 * millisecondsPerCall([&] { sink = sink + snippet(text, 220).size(); }, 2000));
  }
  return 0;
}
