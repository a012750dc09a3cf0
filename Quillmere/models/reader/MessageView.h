#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Account.h"
#include "model/AttachmentInfo.h"
#include "model/MessageDetail.h"

namespace quillmere::MessageView {

// The decisions of one message's view in the reader, over the stored
// message alone. Pure; any thread.

constexpr std::ptrdiff_t kSnippetLength = 140;
constexpr const char* kNoText = "This message has no text.";
constexpr const char* kWarningTitle = "This might not be who it says";
constexpr const char* kRemoteBanner = "Remote images are off, so the sender can't tell you opened this.";

// The sender as shown: the name, or the address when there is none.
const std::string& senderName(const MessageDetail& message);

// "To undisclosed recipients", "To Ann, Bob", or "To Ann, Bob, Cy and 4
// more" from five on; To and Cc together, each its name or else address.
std::string recipientLine(const MessageDetail& message);

// ScamCheck's warning about the sender, unless the sender is one of the
// accounts' own addresses or aliases (any case).
std::optional<std::string> scamWarning(const MessageDetail& message, const std::vector<Account>& accounts);
// The banner's text under its title: the warning and the advice after it.
std::string scamDetail(const std::string& warning);

std::vector<AttachmentInfo> visibleAttachments(const MessageDetail& message);

// The one-line preview of the collapsed row: the text, else the plain text
// of the HTML, shortened to kSnippetLength characters.
std::string snippet(const MessageDetail& message);

// Which body the expanded view shows.
enum class Body { loading, html, plain };
Body body(const MessageDetail& message);

// The HTML is laid out like paper (tables or background colours): shown
// on a white card in light colours. Tested on the stored HTML.
bool isOnPaper(std::string_view html);
// The HTML loads something from the web (src or background attributes,
// CSS url()), which stays blocked until allowed.
bool hasRemoteContent(std::string_view html);
// The HTML refers to inline parts ("cid:", any case).
bool refersToInlineImages(std::string_view html);

// The HTML with each whole "cid:" reference whose id (ignoring case) is a
// key of `images` replaced by its "data:" URL; an id that only starts
// with a key ("logo2" for "logo") stays as it is.
std::string replacingInlineImages(std::string_view html, const std::map<std::string, std::string>& images);

// The unsubscribe confirmation's title and message.
std::string unsubscribeTitle(const MessageDetail& message);
std::string unsubscribeMessage(const MessageDetail& message);

}  // namespace quillmere::MessageView
