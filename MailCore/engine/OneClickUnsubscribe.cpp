#include "text/Unsubscribe.h"

#include "platform/Http.h"

// The one network request of the unsubscribe rules lives here rather than
// beside the parsing in text/: the text layer does no I/O and links no HTTP.

namespace quillmere {

void Unsubscribe::performOneClick() const {
  if (!oneClick) throw HttpError(HttpError::Kind::unsupportedURL, "There is no one-click unsubscribe address.");
  Http::Request request;
  request.method = "POST";
  request.url = *oneClick;
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  request.body = "List-Unsubscribe=One-Click";
  request.timeLimit = std::chrono::seconds(20);
  request.httpsOnly = true;
  request.followRedirects = true;
  request.keepBody = false;
  Http::Response response = Http::send(request);
  if (response.status < 200 || response.status > 299) {
    throw HttpError(HttpError::Kind::badServerResponse,
                    "The unsubscribe request was refused (HTTP " + std::to_string(response.status) + ").");
  }
}

}  // namespace quillmere
