#pragma once

#include <functional>

#include <QJsonValue>
#include <QUrl>

#include <optional>

namespace quillmere::MessageWebRules {

// What the message web view decides without a web engine: height reports,
// link clicks and which navigations may happen. Any thread.

// One height report of the page.
struct HeightReport {
  double height = 0;
  bool ready = false;
};

// Reads a message of the bridge: an object whose "height" is a number, with
// an optional boolean "ready" (anything else counts as false). Any other
// shape gives nothing, and the message is ignored.
std::optional<HeightReport> parseReport(const QJsonValue& message);

// The smallest height a body is given, in points.
inline constexpr double kMinimumHeight = 24;

// What a report changes of the bound height and readiness.
struct HeightUpdate {
  std::optional<double> height;  // set when the height must change
  bool becomesReady = false;     // true when readiness goes from false to true
};
// The height is raised to kMinimumHeight (a height that is not a number
// becomes that), and passed on only when it moves by more than half a point;
// readiness only ever goes from false to true.
HeightUpdate apply(double currentHeight, bool currentlyReady, double height, bool ready);

// Where the keyboard is in a page, as its script reports it.
struct FocusReport {
  int links = 0;       // the links the keyboard can reach
  QUrl focused;        // the link it is on; empty when none
  double top = 0;      // that link's top and bottom in the page, in points
  double bottom = 0;
};

// Reads a focus message of the bridge: an object with a whole, non-negative
// "links", a string "focused" and, when that is not empty, numeric "top"
// and "bottom" with top <= bottom. Any other shape gives nothing, and the
// message is ignored.
std::optional<FocusReport> parseFocusReport(const QJsonValue& message);

// Whether a clicked link is handed to the desktop's default handler: http,
// https and mailto links are (the scheme compared lower-cased); anything
// else, or no URL, does nothing.
bool opensExternally(const QUrl& url);

// Where links clicked in a message go, HTML or plain text: by default the
// desktop's handler (QDesktopServices); tests and tools replace it. Main
// thread.
using LinkOpener = std::function<void(const QUrl&)>;
LinkOpener& linkOpener();
// Hands the link to the opener when opensExternally allows it; true then.
bool openLink(const QUrl& url);

// What happens to a navigation inside the message view.
enum class Navigation {
  allow,        // a load of our own page that the view itself started
  openLink,     // a link click: cancelled, the URL goes to the opener
  cancel,       // everything else: forms, redirects, frames, meta refreshes
};
// `expected` is the page URL the view asked for and has not yet seen start
// (empty once it has); a navigation is ours only when it is that URL in the
// main frame. Link clicks in any frame, and new-window requests the user
// started, count as link clicks.
Navigation decide(const QUrl& url, bool isMainFrame, bool isLinkClick, const QUrl& expected);

}  // namespace quillmere::MessageWebRules
