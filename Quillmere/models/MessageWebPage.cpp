#include "models/MessageWebPage.h"

#include <QHash>
#include <QStringList>

namespace quillmere::MessageWebPage {

Colors colors(bool onPaper, bool dark) {
  if (dark && !onPaper) {
    return {QStringLiteral("dark"), QStringLiteral("#F4F4F5"), QStringLiteral("#8B8EFA"), QStringLiteral("#93939A")};
  }
  return {QStringLiteral("light"), QStringLiteral("#1F1F1F"), QStringLiteral("#5B5BEF"), QStringLiteral("#6B6B6B")};
}

QString styleText(const Colors& colors, bool onPaper) {
  QStringList rules;
  rules << QStringLiteral(":root { color-scheme: %1; }").arg(colors.scheme)
        << QStringLiteral("html, body { margin: 0; padding: 0; overflow: hidden; }")
        << QStringLiteral("#quillmere-root { display: flow-root; }")
        << QStringLiteral("body { font: 15px/1.6 -apple-system, system-ui, sans-serif; color: %1; background: transparent; "
                          "overflow-wrap: anywhere;%2 }")
               .arg(colors.text, onPaper ? QStringLiteral(" padding: 16px;") : QString())
        << QStringLiteral("img { max-width: 100%; height: auto; }")
        << QStringLiteral("table { max-width: 100%; }")
        << QStringLiteral("a { color: %1; }").arg(colors.link)
        << QStringLiteral("pre { white-space: pre-wrap; }")
        << QStringLiteral("blockquote { margin: 0 0 0 2px; padding-left: 12px; border-left: 2px solid ") + colors.quote +
               QStringLiteral("55; color: ") + colors.quote + QStringLiteral("; }");
  return rules.join(u'\n');
}

QString page(const QString& html, bool onPaper, bool dark) {
  const QString cleaned = stripTrackers(sanitize(html));
  QString out;
  out.reserve(cleaned.size() + 1024);
  out += QStringLiteral(
      "<!doctype html><html><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width\"><style>\n");
  out += styleText(colors(onPaper, dark), onPaper);
  out += QStringLiteral("\n</style></head><body><div id=\"quillmere-root\">");
  out += cleaned;
  out += QStringLiteral("</div></body></html>");
  return out;
}

QString measureScript() {
  // The bottom of the body is the root's bottom plus the body's padding:
  // the root is its only child and contains its children's margins. It is
  // read from the body because this engine reports the box of a zoomed
  // element (the root, when it is scaled down) as if it were not zoomed.
  return QStringLiteral(
      "(function () {"
      " var root = document.getElementById('quillmere-root');"
      " if (!root) return document.documentElement.scrollHeight;"
      " root.style.zoom = '';"
      " var available = root.clientWidth, natural = root.scrollWidth;"
      " if (available > 0 && natural > available + 1) root.style.zoom = String(available / natural);"
      " return Math.ceil(document.body.getBoundingClientRect().bottom + window.scrollY);"
      " })()");
}

QString heightScript() {
  // Three pieces around the measure expression, so that the height is
  // measured at the moment of posting. Timers never fire in this world
  // while page scripts are off, so reports are coalesced with a microtask
  // (one post per turn of the event loop) and the 500 ms ready timer runs
  // in the view instead; resize observers, promises and events do run.
  // Each report names its page: a view shows one message after another,
  // and a late report of the last page must not count for the next.
  static const QString opening = QStringLiteral(
      "new QWebChannel(qt.webChannelTransport, function (channel) {\n"
      "  var page = location.href, host = channel.objects.quillmereHeight;\n"
      "  var bridge = { postMessage: function (message) { host.postMessage(message, page); } };\n"
      "  var ready = false, queued = false;\n"
      "  function post() {\n"
      "    queued = false;\n"
      "    bridge.postMessage({ height: ");
  static const QString closing = QStringLiteral(
      ", ready: ready });\n"
      "  }\n"
      "  function report() { if (!queued) { queued = true; Promise.resolve().then(post); } }\n"
      "  function markReady() { if (!ready) { ready = true; report(); } }\n"
      "  new ResizeObserver(report).observe(document.getElementById('quillmere-root') || document.body);\n"
      "  new ResizeObserver(report).observe(document.documentElement);\n"
      "  window.addEventListener('load', markReady);\n"
      "  if (document.readyState === 'complete') markReady();\n"
      "  report();\n"
      "});\n");
  return opening + measureScript() + closing;
}

QString pageKey(const QString& html, bool allowsRemoteContent, bool onPaper, bool dark) {
  auto word = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
  return QString::number(quint64(qHash(html, 0))) + u'|' + word(allowsRemoteContent) + u'|' + word(onPaper) + u'|' +
         (dark ? QStringLiteral("dark") : QStringLiteral("light"));
}

}  // namespace quillmere::MessageWebPage
