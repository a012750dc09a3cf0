#pragma once

#include <QString>

namespace quillmere::MessageWebPage {

// The page a message body is shown in, built without a web engine: the
// message HTML cleaned of active and tracking content, wrapped in a page
// styled for the colour scheme. Any thread; the patterns are compiled once.

// The id of the element that holds the message; the height script measures it.
inline constexpr char16_t kRootID[] = u"quillmere-root";

// The colours of one scheme, as CSS texts.
struct Colors {
  QString scheme;  // "light" or "dark", the color-scheme word
  QString text;
  QString link;
  QString quote;
};
// The light set, used on paper whatever the scheme; the dark set otherwise
// when dark.
Colors colors(bool onPaper, bool dark);

// The rules of the page's style element, one per line. `focusColor` draws
// the ring round the link the keyboard is on (the window's focus colour).
QString styleText(const Colors& colors, bool onPaper, const QString& focusColor);

// The complete page: doctype, head with charset, viewport and style, and the
// cleaned HTML inside the root element.
QString page(const QString& html, bool onPaper, bool dark, const QString& focusColor);

// Removes script, iframe and object elements with their content (an
// unclosed one's opening tag by itself, so no frame document such as a
// srcdoc ever renders), embed elements (which can hold a document too),
// base elements, meta elements carrying http-equiv and link elements. The matches are those of a case-insensitive pattern in
// which "." matches line breaks; the search stays linear on hostile mail
// (thousands of unclosed openers). One pass: what its removals join up
// ("<lin<link>k") is left for clean().
QString sanitize(const QString& html);

// Removes whole img tags that look like tracking pixels: a width or height
// of 0, 1 or 2, hidden by style, or pointing at a tracking path or service.
// Linear in the text, like sanitize.
QString stripTrackers(const QString& html);

// sanitize and then stripTrackers, again until neither finds anything, so
// that no removal leaves a tag either pass removes. Mail still changing
// after a few rounds is made to; it comes back as text, all tags escaped.
QString clean(const QString& html);

// The two regular expressions that sanitize and stripTrackers apply, for
// tests that compare the linear search with a plain scan.
QString sanitizerPattern();
QString trackerPattern();

// An expression whose value is the page height in CSS pixels; it first zooms
// content wider than the page down to fit.
QString measureScript();

// The script that reports the page height, run in the application's script
// world once the document is ready. It expects the web channel's client
// library to be loaded before it and the bridge object under kBridgeName;
// it posts {height, ready} at most once per turn of the page's event loop,
// on every resize, and marks the page ready on load. (The view marks it
// ready after 500 ms itself: timers do not run in that world.) Through the
// same bridge it runs keyboardScript().
QString heightScript();

// The part of the page's script that lets the keyboard reach the links:
// only links that open something (http, https, mailto) and that a person
// can see are Tab stops, in the order of the text; a link the mail hides
// (empty, text of no size, of no colour or of its background's, off the
// page, faded out, inside a drawing, clipped away, covered or behind
// something opaque, an area of no size) and whatever else the mail made
// focusable are left to the pointer. Whether a link is on top is found by
// hit testing at points of its box, over the whole page: the view scrolls
// the page there and back within one turn. The stops are marked again on load and on every resize. It posts {links, focused, top, bottom} through the bridge's
// postFocus: how many links the keyboard can reach, the URL of the one it
// is on ("" when none) and that link's top and bottom in the page, once at
// the start, after every move of the focus (at most once per turn) and when
// the number of stops changes.
// Runs inside heightScript's connection to the bridge.
QString keyboardScript();

// The script that puts our quiet placeholder (a faint box with a small
// picture outline, the box the image's own width and height attributes give,
// else a small one) in place of each image that fails to load, instead of the
// engine's broken-image icon and alt text. Run at document creation in the
// application's script world of views that block remote content.
QString blockedImageScript();

// The name the height reports arrive under.
inline constexpr char16_t kBridgeName[] = u"quillmereHeight";

// The key of what a page shows: a hash of the HTML, the two switches, the
// scheme and the focus colour, joined by "|". Equal keys mean the loaded
// page can stay.
QString pageKey(const QString& html, bool allowsRemoteContent, bool onPaper, bool dark, const QString& focusColor);

}  // namespace quillmere::MessageWebPage
