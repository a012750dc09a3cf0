#include "models/reader/MessageWebPage.h"

#include <QHash>
#include <QStringList>

namespace quillmere::MessageWebPage {

Colors colors(bool onPaper, bool dark) {
  if (dark && !onPaper) {
    return {QStringLiteral("dark"), QStringLiteral("#F4F4F5"), QStringLiteral("#8B8EFA"), QStringLiteral("#93939A")};
  }
  return {QStringLiteral("light"), QStringLiteral("#1F1F1F"), QStringLiteral("#5B5BEF"), QStringLiteral("#6B6B6B")};
}

QString styleText(const Colors& colors, bool onPaper, const QString& focusColor) {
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
        // Drawn only when the keyboard put it there, never after a click.
        << QStringLiteral("a:focus-visible, area:focus-visible { outline: 2px solid %1; outline-offset: 2px; "
                          "border-radius: 3px; }")
               .arg(focusColor)
        << QStringLiteral("pre { white-space: pre-wrap; }")
        << QStringLiteral("blockquote { margin: 0 0 0 2px; padding-left: 12px; border-left: 2px solid ") + colors.quote +
               QStringLiteral("55; color: ") + colors.quote + QStringLiteral("; }");
  return rules.join(u'\n');
}

QString page(const QString& html, bool onPaper, bool dark, const QString& focusColor) {
  const QString cleaned = clean(html);
  QString out;
  out.reserve(cleaned.size() + 1024);
  out += QStringLiteral(
      "<!doctype html><html><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width\"><style>\n");
  out += styleText(colors(onPaper, dark), onPaper, focusColor);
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
      "  report();\n");
  return opening + measureScript() + closing + keyboardScript() + QStringLiteral("});\n");
}

QString keyboardScript() {
  // Only a link a person can see is a stop: a mail can hide one (empty, text
  // of no size, of no colour or of the colour of what is behind it, placed
  // off the page, faded out by opacity or a filter, inside a drawing, clipped
  // away, covered or put behind something opaque) and make Return open what
  // nobody saw. A link is seen when some of it is drawn (text of a size and
  // a colour that stands out at 1.5:1 from the nearest opaque background, or
  // over a picture or gradient; a picture; a background), nothing around it
  // fades it out, and at some point of its own box it is on top: hit
  // testing there honours every clip and stacking order, and whatever is
  // found above it that paints (a picture, an opaque background) hides it.
  // An image map's area is judged by its shape on its image. Images arrive
  // and boxes change after the start, and the view takes its height from
  // the page, so the stops are marked again on load, on every resize of the
  // message and of the view: in a task of their own, as hit testing inside
  // a resize observer's turn (in the middle of the engine's rendering) finds
  // only the document. So it does while the view is not drawn yet (hidden
  // until the page is ready): a point of the body where the body is not hit
  // leaves its link undecided, and the stops are marked again on the next
  // frames; a link still undecided after those keeps its stop. Page scripts
  // never run, so nothing else adds links. The focus leaves one link before it reaches the next: the state
  // is read a microtask later, once it has.
  return QStringLiteral(
      "  var links = -1, focusQueued = false, marksQueued = false, unsureRounds = 0, kUnsureRounds = 20;\n"
      "  var root = document.getElementById('quillmere-root') || document.body;\n"
      "  function opens(element) {\n"
      "    return (element.tagName === 'A' || element.tagName === 'AREA') && element.hasAttribute('href')\n"
      "      && /^(https?|mailto):/i.test(element.href);\n"
      "  }\n"
      "  function rgba(color) {\n"
      "    var parts = /rgba?\\(([^)]*)\\)/.exec(color);\n"
      "    if (!parts) return null;\n"
      "    var values = parts[1].split(/[\\s,\\/]+/).filter(Boolean).map(parseFloat);\n"
      "    return values.length < 3 ? null : [values[0], values[1], values[2], values.length < 4 ? 1 : values[3]];\n"
      "  }\n"
      "  function opaque(color) {\n"
      "    var value = rgba(color);\n"
      "    return value ? value[3] > 0.05 : color !== 'transparent';\n"
      "  }\n"
      "  function drawnOnPage(rects) {\n"
      "    var right = Math.max(document.documentElement.clientWidth, root.scrollWidth);\n"
      "    var bottom = document.body.getBoundingClientRect().bottom + window.scrollY;\n"
      "    for (var i = 0; i < rects.length; ++i) {\n"
      "      var box = rects[i], left = box.left + window.scrollX, top = box.top + window.scrollY;\n"
      "      if (box.width >= 3 && box.height >= 3 && left + box.width > 0 && top + box.height > 0\n"
      "          && left < right && top < bottom) return true;\n"
      "    }\n"
      "    return false;\n"
      "  }\n"
      "  function filterOpacity(filter) {\n"
      "    var opacity = 1, pattern = /opacity\\(([\\d.]+)(%?)\\)/g, found;\n"
      "    while ((found = pattern.exec(filter))) opacity *= parseFloat(found[1]) / (found[2] ? 100 : 1);\n"
      "    return opacity;\n"
      "  }\n"
      "  function opacityOf(element) {\n"
      "    var opacity = 1;\n"
      "    for (var around = element; around; around = around.parentElement) {\n"
      "      var look = getComputedStyle(around);\n"
      "      opacity *= parseFloat(look.opacity) * filterOpacity(look.filter);\n"
      "    }\n"
      "    return opacity;\n"
      "  }\n"
      "  function faded(element) {\n"
      "    return opacityOf(element) < 0.1 || getComputedStyle(element).visibility !== 'visible';\n"
      "  }\n"
      "  function luminance(color) {\n"
      "    function channel(value) { value /= 255; return value <= 0.03928 ? value / 12.92 : Math.pow((value + 0.055) / 1.055, 2.4); }\n"
      "    return 0.2126 * channel(color[0]) + 0.7152 * channel(color[1]) + 0.0722 * channel(color[2]);\n"
      "  }\n"
      "  function over(color, below) {\n"
      "    return [0, 1, 2].map(function (i) { return color[i] * color[3] + below[i] * (1 - color[3]); });\n"
      "  }\n"
      "  function standsOut(element, style) {\n"
      "    if (style.textShadow !== 'none' || parseFloat(style.webkitTextStrokeWidth) > 0) return true;\n"
      "    var text = rgba(style.webkitTextFillColor) || rgba(style.color);\n"
      "    var below = getComputedStyle(document.documentElement).colorScheme === 'dark' ? [30, 30, 30] : [255, 255, 255];\n"
      "    for (var around = element; around; around = around.parentElement) {\n"
      "      var look = getComputedStyle(around);\n"
      "      if (look.backgroundImage !== 'none') return true;\n"
      "      var background = rgba(look.backgroundColor);\n"
      "      if (background && background[3] >= 0.95) { below = background; break; }\n"
      "    }\n"
      "    if (!text) return true;\n"
      "    var lighter = luminance(over(text, below)), darker = luminance(below);\n"
      "    if (lighter < darker) { var swap = lighter; lighter = darker; darker = swap; }\n"
      "    return (lighter + 0.05) / (darker + 0.05) >= 1.5;\n"
      "  }\n"
      "  function hides(element) {\n"
      "    var look = getComputedStyle(element);\n"
      "    if (look.visibility !== 'visible' || opacityOf(element) < 0.9) return false;\n"
      "    var background = rgba(look.backgroundColor);\n"
      "    return /^(IMG|svg|VIDEO|CANVAS|IFRAME|INPUT|OBJECT|EMBED)$/.test(element.tagName)\n"
      "      || look.backgroundImage !== 'none' || (!!background && background[3] >= 0.9);\n"
      "  }\n"
      "  function topmostAt(link, image, x, y) {\n"
      "    var stack = document.elementsFromPoint(x, y), body = document.body.getBoundingClientRect();\n"
      "    if (stack.indexOf(document.body) < 0 && x >= body.left && x < body.right && y >= body.top && y < body.bottom)\n"
      "      return null;\n"
      "    for (var i = 0; i < stack.length; ++i) {\n"
      "      var element = stack[i];\n"
      "      if (element === link || element === image || link.contains(element)) return true;\n"
      "      if (hides(element)) return false;\n"
      "    }\n"
      "    return false;\n"
      "  }\n"
      "  function pointsIn(rects) {\n"
      "    var points = [];\n"
      "    for (var i = 0; i < rects.length && i < 8; ++i) {\n"
      "      var box = rects[i];\n"
      "      if (box.width < 3 || box.height < 3) continue;\n"
      "      var y = box.top + window.scrollY + box.height / 2;\n"
      "      [0.5, 0.2, 0.8].forEach(function (part) { points.push([box.left + window.scrollX + box.width * part, y]); });\n"
      "    }\n"
      "    return points;\n"
      "  }\n"
      "  function areaRects(area) {\n"
      "    var map = area.closest('map');\n"
      "    var image = map && map.name && document.querySelector('img[usemap=\"#' + CSS.escape(map.name) + '\"]');\n"
      "    if (!image || faded(image) || !drawnOnPage(image.getClientRects())) return null;\n"
      "    var frame = image.getBoundingClientRect();\n"
      "    var shape = (area.getAttribute('shape') || 'rect').toLowerCase();\n"
      "    if (shape === 'default') return { image: image, rects: [frame] };\n"
      "    var coords = (area.getAttribute('coords') || '').split(/[\\s,]+/).filter(Boolean).map(parseFloat);\n"
      "    var xs = [], ys = [];\n"
      "    if (shape === 'circle' || shape === 'circ') {\n"
      "      if (coords.length < 3) return null;\n"
      "      xs = [coords[0] - coords[2], coords[0] + coords[2]];\n"
      "      ys = [coords[1] - coords[2], coords[1] + coords[2]];\n"
      "    } else {\n"
      "      for (var i = 0; i + 1 < coords.length; i += 2) { xs.push(coords[i]); ys.push(coords[i + 1]); }\n"
      "    }\n"
      "    if (xs.length < 2) return null;\n"
      "    var left = Math.max(0, Math.min.apply(null, xs)), top = Math.max(0, Math.min.apply(null, ys));\n"
      "    var right = Math.min(frame.width, Math.max.apply(null, xs)), bottom = Math.min(frame.height, Math.max.apply(null, ys));\n"
      "    if (right - left < 3 || bottom - top < 3) return null;\n"
      "    return { image: image, rects: [new DOMRect(frame.left + left, frame.top + top, right - left, bottom - top)] };\n"
      "  }\n"
      "  function drawn(link) {\n"
      "    if (!(link instanceof HTMLElement) || faded(link) || !drawnOnPage(link.getClientRects())) return false;\n"
      "    var walker = document.createTreeWalker(link, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT);\n"
      "    for (var node = link; node; node = walker.nextNode()) {\n"
      "      if (node.nodeType === Node.TEXT_NODE) {\n"
      "        var style = getComputedStyle(node.parentElement);\n"
      "        if (!/\\S/.test(node.data) || style.visibility !== 'visible' || parseFloat(style.opacity) < 0.1\n"
      "            || !opaque(style.color) || !opaque(style.webkitTextFillColor)\n"
      "            || !standsOut(node.parentElement, style)) continue;\n"
      "        var range = document.createRange();\n"
      "        range.selectNodeContents(node);\n"
      "        if (drawnOnPage(range.getClientRects())) return true;\n"
      "        continue;\n"
      "      }\n"
      "      var look = getComputedStyle(node);\n"
      "      if (look.visibility !== 'visible' || parseFloat(look.opacity) < 0.1) continue;\n"
      "      var picture = /^(IMG|svg|VIDEO|CANVAS|INPUT)$/.test(node.tagName);\n"
      "      if ((picture || opaque(look.backgroundColor) || look.backgroundImage !== 'none')\n"
      "          && drawnOnPage(node.getClientRects())) return true;\n"
      "    }\n"
      "    return false;\n"
      "  }\n"
      "  function onTop(candidates) {\n"
      "    var points = [];\n"
      "    candidates.forEach(function (candidate, index) {\n"
      "      pointsIn(candidate.rects).forEach(function (point) { points.push([point[0], point[1], index]); });\n"
      "    });\n"
      "    points.sort(function (a, b) { return a[1] - b[1] || a[0] - b[0]; });\n"
      "    var shown = candidates.map(function () { return undefined; });\n"
      "    var blind = document.createElement('style');\n"
      "    blind.textContent = '* { pointer-events: auto !important; }';\n"
      "    document.documentElement.appendChild(blind);\n"
      "    var startX = window.scrollX, startY = window.scrollY;\n"
      "    var width = document.documentElement.clientWidth, height = document.documentElement.clientHeight;\n"
      "    try {\n"
      "      points.forEach(function (point) {\n"
      "        var candidate = candidates[point[2]];\n"
      "        if (shown[point[2]] === true) return;\n"
      "        var x = point[0] - window.scrollX, y = point[1] - window.scrollY;\n"
      "        if (x < 0 || y < 0 || x >= width || y >= height) {\n"
      "          window.scrollTo(Math.max(0, point[0] - width / 2), Math.max(0, point[1] - 1));\n"
      "          x = point[0] - window.scrollX;\n"
      "          y = point[1] - window.scrollY;\n"
      "          if (x < 0 || y < 0 || x >= width || y >= height) return;\n"
      "        }\n"
      "        var found = topmostAt(candidate.link, candidate.image, x, y);\n"
      "        if (found !== null || shown[point[2]] === undefined) shown[point[2]] = found;\n"
      "      });\n"
      "    } finally {\n"
      "      window.scrollTo(startX, startY);\n"
      "      blind.remove();\n"
      "    }\n"
      "    return shown;\n"
      "  }\n"
      "  function markStops() {\n"
      "    marksQueued = false;\n"
      "    var stops = document.querySelectorAll('a, area, input, select, textarea, button, summary, iframe, '\n"
      "      + 'audio[controls], video[controls], [tabindex], [contenteditable]');\n"
      "    var candidates = [];\n"
      "    for (var i = 0; i < stops.length; ++i) {\n"
      "      var element = stops[i];\n"
      "      if (!opens(element)) continue;\n"
      "      if (element.tagName === 'AREA') {\n"
      "        var area = areaRects(element);\n"
      "        if (area) candidates.push({ link: element, image: area.image, rects: area.rects });\n"
      "      } else if (drawn(element)) {\n"
      "        candidates.push({ link: element, image: null, rects: element.getClientRects() });\n"
      "      }\n"
      "    }\n"
      "    var shown = onTop(candidates), seen = new Set(), count = 0;\n"
      "    var unsure = shown.indexOf(null) >= 0;\n"
      "    unsureRounds = unsure ? unsureRounds + 1 : 0;\n"
      "    if (unsure && unsureRounds <= kUnsureRounds) requestAnimationFrame(remark);\n"
      "    candidates.forEach(function (candidate, index) {\n"
      "      if (shown[index] === true || (shown[index] === null && unsureRounds > kUnsureRounds)) seen.add(candidate.link);\n"
      "    });\n"
      "    for (var j = 0; j < stops.length; ++j) {\n"
      "      var link = seen.has(stops[j]);\n"
      "      stops[j].tabIndex = link ? 0 : -1;\n"
      "      if (link) ++count;\n"
      "    }\n"
      "    if (count === links) return;\n"
      "    links = count;\n"
      "    postFocus();\n"
      "  }\n"
      "  function postFocus() {\n"
      "    focusQueued = false;\n"
      "    var element = document.activeElement, focused = '', top = 0, bottom = 0;\n"
      "    if (element && element.tabIndex >= 0 && opens(element)) {\n"
      "      var box = element.getBoundingClientRect();\n"
      "      focused = element.href;\n"
      "      top = box.top + window.scrollY;\n"
      "      bottom = box.bottom + window.scrollY;\n"
      "    }\n"
      "    host.postFocus({ links: links, focused: focused, top: top, bottom: bottom }, page);\n"
      "  }\n"
      "  function reportFocus() { if (!focusQueued) { focusQueued = true; Promise.resolve().then(postFocus); } }\n"
      "  var marking = new MessageChannel();\n"
      "  marking.port1.onmessage = markStops;\n"
      "  function remark() { if (!marksQueued) { marksQueued = true; marking.port2.postMessage(0); } }\n"
      "  document.addEventListener('focusin', reportFocus);\n"
      "  document.addEventListener('focusout', reportFocus);\n"
      "  window.addEventListener('load', remark);\n"
      "  window.addEventListener('resize', remark);\n"
      "  new ResizeObserver(remark).observe(root);\n"
      "  markStops();\n");
}

QString blockedImageScript() {
  // A transparent pixel as the image, the picture outline as its background:
  // the outline keeps its size whatever the box. The image's error comes
  // before this world could see the element, so the listener catches it on
  // the way down; the flag keeps a placeholder from being replaced again.
  return QStringLiteral(
      "(function () {\n"
      "  var pixel = 'data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7';\n"
      "  var glyph = 'url(\"data:image/svg+xml,' + encodeURIComponent(\n"
      "    '<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 16 16\" fill=\"none\" '\n"
      "    + 'stroke=\"gray\" stroke-opacity=\"0.7\" stroke-linejoin=\"round\"><rect x=\"1.5\" y=\"2.5\" width=\"13\" '\n"
      "    + 'height=\"11\" rx=\"2\"/><circle cx=\"5.5\" cy=\"6.5\" r=\"1.25\"/><path d=\"m2 12 4-4 3 3 2-2 3.5 3.5\"/></svg>') + '\")';\n"
      "  function quiet(image) {\n"
      "    if (image.dataset.quillmerePlaceholder) return;\n"
      "    image.dataset.quillmerePlaceholder = '1';\n"
      "    var width = parseInt(image.getAttribute('width'), 10), height = parseInt(image.getAttribute('height'), 10);\n"
      "    if (!(width > 0 && height > 0)) { width = 32; height = 24; }\n"
      "    image.removeAttribute('srcset');\n"
      "    image.alt = '';\n"
      "    var style = image.style;\n"
      "    style.width = width + 'px';\n"
      "    style.height = 'auto';\n"
      "    style.aspectRatio = width + ' / ' + height;\n"
      "    style.background = 'rgba(128, 128, 128, 0.12) ' + glyph + ' center / 16px 16px no-repeat';\n"
      "    style.borderRadius = '4px';\n"
      "    image.src = pixel;\n"
      "  }\n"
      "  document.addEventListener('error', function (event) {\n"
      "    var target = event.target;\n"
      "    if (target && target.tagName === 'IMG') quiet(target);\n"
      "  }, true);\n"
      "})();\n");
}

QString pageKey(const QString& html, bool allowsRemoteContent, bool onPaper, bool dark, const QString& focusColor) {
  auto word = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
  return QString::number(quint64(qHash(html, 0))) + u'|' + word(allowsRemoteContent) + u'|' + word(onPaper) + u'|' +
         (dark ? QStringLiteral("dark") : QStringLiteral("light")) + u'|' + focusColor;
}

}  // namespace quillmere::MessageWebPage
