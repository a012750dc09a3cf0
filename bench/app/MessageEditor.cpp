// The message editor's operations on bare documents, median of several runs:
// exporting 100,000 characters in 2,000 runs; bold over 10,000 characters;
// cleaning a 1 MB paste; a keystroke in a 200 KB body until the plain body
// is updated; a keystroke in one 200 KB paragraph with the highlighter's
// pass (links and spelling), and the highlighter's share of it, timed from
// the first to the last handler of the document's change (the rest is Qt's
// own relayout of the paragraph). Goals: 10, 20, 100, 2, 16 and 5 ms.
//
// Usage: bench_MessageEditor
#include <QGuiApplication>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "editor/EditorController.h"
#include "editor/EditorHighlighter.h"
#include "editor/HTMLExport.h"
#include "editor/PasteCleaner.h"
#include "editor/SpellChecker.h"

using namespace quillmere::editor;
using SteadyClock = std::chrono::steady_clock;

namespace {

double medianMilliseconds(int runs, const std::function<void()>& prepare, const std::function<void()>& measured) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    prepare();
    const auto start = SteadyClock::now();
    measured();
    times.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Words of prose with a misspelling now and then.
QString prose(qsizetype length) {
  static const QStringList words = {QStringLiteral("the"),      QStringLiteral("meeting"), QStringLiteral("moved"),
                                    QStringLiteral("to"),       QStringLiteral("Friday"),  QStringLiteral("because"),
                                    QStringLiteral("recieve"),  QStringLiteral("budget"),  QStringLiteral("review"),
                                    QStringLiteral("needs"),    QStringLiteral("another"), QStringLiteral("week,")};
  QString text;
  for (int i = 0; text.size() < length; ++i) text += words[i % words.size()] + u' ';
  text.truncate(length);
  return text;
}

void print(const char* name, double ms, double goal) {
  std::printf("%-58s %8.3f ms  (goal %g ms)\n", name, ms, goal);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);

  {  // Export: 100,000 characters in 2,000 alternating runs over 100 paragraphs.
    QTextDocument document;
    QTextCursor cursor(&document);
    const QString run = prose(50);
    for (int i = 0; i < 2000; ++i) {
      QTextCharFormat format;
      if (i % 2) format.setFontWeight(QFont::Bold);
      cursor.insertText(i % 20 == 19 ? run.left(49) + u'\n' : run, format);
    }
    QString html;
    print("export 100,000 characters in 2,000 runs", medianMilliseconds(9, [] {}, [&] { html = exportHTML(document); }), 10);
  }

  {  // Bold over a 10,000-character selection.
    QTextDocument document;
    EditorController controller;
    controller.setSpellChecking(false);
    controller.setDocument(&document);
    controller.setBody(prose(10000));
    controller.select(0, 10000);
    bool on = false;
    print("bold over 10,000 characters", medianMilliseconds(9, [&] { on = !on; }, [&] { controller.toggleBold(); }), 20);
    controller.setDocument(nullptr);
  }

  {  // Cleaning a 1 MB paste of formatted HTML.
    QString html;
    while (html.size() < 1024 * 1024)
      html += QStringLiteral("<p style=\"color:#333;font-family:Arial\"><b>Update</b> on the <a href=\"https://example.com/x?a=1\">"
                             "project</a>, <i>with</i> <span style=\"font-size:20px\">notes</span><img src=\"https://t.example/p.gif\"></p>");
    print("clean a 1 MB HTML paste", medianMilliseconds(5, [] {}, [&] { cleanHTML(html); }), 100);
  }

  {  // A keystroke in a 200 KB body of 2,000 paragraphs until `body` follows.
    QTextDocument document;
    EditorController controller;
    controller.setSpellChecking(false);
    controller.setDocument(&document);
    QString body;
    while (body.size() < 200 * 1024) body += prose(99) + u'\n';
    controller.setBody(body);
    int position = 100000;
    print("keystroke in a 200 KB body until body is updated", medianMilliseconds(21, [] {}, [&] {
            QTextCursor at(&document);
            at.setPosition(position++);
            at.insertText(QStringLiteral("y"));
          }), 2);
    controller.setDocument(nullptr);
  }

  {  // A keystroke in one 200 KB paragraph, the highlighter's pass included.
    QTextDocument document;
    // The highlighter's share: from the document's first handler of the
    // change to its last, before Qt lays the paragraph out again.
    SteadyClock::time_point changeStart;
    std::vector<double> shares;
    QObject::connect(&document, &QTextDocument::contentsChange, [&] { changeStart = SteadyClock::now(); });
    EditorController controller;
    controller.setDocument(&document);
    QObject::connect(&document, &QTextDocument::contentsChange, [&] {
      shares.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - changeStart).count());
    });
    const QString paragraph = prose(200 * 1024);
    controller.setBody(paragraph);
    QCoreApplication::processEvents();  // the highlighter's first pass
    // Typing a sentence in the middle, after a first keystroke that lays
    // the paragraph out.
    const QString sentence = QStringLiteral("and the new plan reads well ");
    int position = 100000;
    QTextCursor(&document).insertText(QStringLiteral(" "));
    int typed = 0;
    shares.clear();
    print("keystroke in a 200 KB paragraph with the highlighter", medianMilliseconds(56, [] {}, [&] {
            QTextCursor at(&document);
            at.setPosition(position++);
            at.insertText(sentence.at(typed++ % sentence.size()));
          }), 16);
    std::sort(shares.begin(), shares.end());
    print("  of which the highlighter's share", shares[shares.size() / 2], 5);
    // What a pass that checked the whole paragraph again would spend.
    print("  (checking every word of the paragraph, for comparison)", medianMilliseconds(9, [] {}, [&] {
            findMisspellings(paragraph, 0, paragraph.size(), {}, {}, SpellChecker::shared());
          }), 5);
    controller.setDocument(nullptr);
  }
  return 0;
}
