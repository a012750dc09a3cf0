/*
 * Fetches attachment bytes through the mail engine in background jobs and uses them on the main
 * thread, either as "data:" URLs for a message's inline images or as files that are previewed,
 * opened or saved. Each job carries its own copies of the ids and parts it needs, and members are
 * touched only in the completion step. Toasts report failures and offer follow-up actions, which
 * reach this object through a guarded pointer because a toast may outlast it.
 */
#include "models/app/Attachments.h"

#include <exception>

#include <QPointer>

#include "base/Base64.h"
#include "desktop/Desktop.h"
#include "engine/MailEngine.h"
#include "models/base/Background.h"
#include "models/app/PreviewKind.h"
#include "models/app/Toasts.h"
#include "platform/AttachmentFiles.h"
#include "platform/Log.h"
#include "platform/Paths.h"

namespace quillmere {

namespace {

const Log& log() {
  static const Log log(kApplicationID, "attachments");
  return log;
}

// RFC 2045 token characters: what may stand in a media type unquoted.
bool isTokenChar(char c) {
  // Bytes from 0x80 up fail whichever way char is signed: as negative values they are below the
  // space, as positive ones above 0x7F.
  return c > ' ' && c < 0x7F && std::string_view("()<>@,;:\\\"/[]?=").find(c) == std::string_view::npos;
}

// The part of an image type that may go into a "data:" URL: "image/" and
// the token after it, so quotes, spaces and parameters never reach the
// page. Absent when nothing of the subtype is left.
std::optional<std::string> imageMediaType(const std::string& mimeType) {
  // The match is case-sensitive, so "Image/png" is absent. A type such as image/png" x="1 stops at
  // the quote and gives "image/png".
  constexpr std::string_view kImage = "image/";
  if (!mimeType.starts_with(kImage)) return std::nullopt;
  size_t end = kImage.size();
  while (end < mimeType.size() && isTokenChar(mimeType[end])) ++end;
  if (end == kImage.size()) return std::nullopt;
  return mimeType.substr(0, end);
}

// Trims only the ends: "< shout@shop >" becomes "shout@shop". An id made of nothing but brackets
// and spaces gives an empty key, which the caller skips.
std::string inlineKey(const std::string& contentID) {
  const size_t begin = contentID.find_first_not_of("<> ");
  if (begin == std::string::npos) return {};
  return contentID.substr(begin, contentID.find_last_not_of("<> ") + 1 - begin);
}

}  // namespace

Attachments::Attachments(Engine engine, Toasts& toasts, std::shared_ptr<Desktop> desktop, QObject* parent)
    : QObject(parent), engine_(std::move(engine)), toasts_(toasts), desktop_(std::move(desktop)) {}

Attachments::~Attachments() = default;

void Attachments::inlineImages(const MessageDetail& message, std::function<void(InlineImages)> done) {
  // A cached answer comes back before this call returns, so callers must be ready for `done` to
  // run at once.
  if (auto cached = inlineCache_.find(message.id); cached != inlineCache_.end()) {
    done(cached->second);
    return;
  }
  auto engine = engine_();
  if (!engine) {
    done({});
    return;
  }
  struct Wanted {
    AttachmentInfo attachment;
    std::string key;
    std::string mediaType;
  };
  std::vector<Wanted> wanted;
  for (const auto& attachment : message.attachments) {
    // The size is checked before anything is fetched, so an oversized image costs no download.
    if (!attachment.contentID || attachment.size > kMaxInlineImageSize) continue;
    auto mediaType = imageMediaType(attachment.mimeType);
    auto key = inlineKey(*attachment.contentID);
    if (!mediaType || key.empty()) continue;
    wanted.push_back({attachment, std::move(key), std::move(*mediaType)});
  }
  // The job owns the engine pointer and copies of the ids and parts, since `message` is only a
  // reference and may be gone by the time it runs.
  Background::run(
      this,
      [engine = std::move(engine), accountID = message.accountID, rowID = message.id, wanted = std::move(wanted)](std::stop_token stop) {
        InlineImages images;
        for (const auto& image : wanted) {
          if (stop.stop_requested()) break;  // the application is ending: nothing will show them
          // The try is inside the loop so that one failed image leaves a gap and the others are
          // still fetched.
          try {
            const std::string bytes = engine->attachmentData(accountID, rowID, image.attachment);
            // If two parts share a content id, the later one wins.
            images[image.key] = "data:" + image.mediaType + ";base64," + base64Encoded(std::string_view(bytes));
          } catch (const std::exception& error) {
            log().info("Couldn't fetch an inline image: %s", error.what());
          }
        }
        return images;
      },
      [this, rowID = message.id, done = std::move(done)](InlineImages images) {
        // Copied into the cache first, because the next line moves the map away.
        inlineCache_[rowID] = images;
        done(std::move(images));
      });
}

void Attachments::openAttachment(const AttachmentInfo& attachment, const MessageDetail& message,
                              OpenMode mode) {
  auto engine = engine_();
  if (!engine) {
    toasts_.show("This is sample mail, so there's no real file behind that attachment.", "paperclip", Tone::warning);
    return;
  }
  // Prepared up front because both a failed fetch and a failed write show it.
  const std::string failure =
      "Couldn't download " + attachment.filename + ". Check your connection and try again.";
  Background::run(
      this,
      [engine = std::move(engine), accountID = message.accountID, rowID = message.id,
       attachment](std::stop_token) -> std::optional<std::string> {
        try {
          return engine->attachmentData(accountID, rowID, attachment);
        } catch (const std::exception& error) {
          log().info("Couldn't fetch an attachment: %s", error.what());
          // An absent value marks the failure; an empty attachment is still a present, empty
          // string.
          return std::nullopt;
        }
      },
      [this, attachment, message, name = AttachmentFiles::safeName(attachment.filename), rowID = message.id, mode,
       failure](std::optional<std::string> bytes) {
        if (!bytes) {
          toasts_.show(failure, "exclamationmark.triangle.fill", Tone::danger);
          return;
        }
        // Creating folders and writing files can throw, and that has to end in a toast here on the
        // main thread.
        try {
          if (mode == OpenMode::saveToDownloads) {
            const auto folder = Paths::downloads();
            std::filesystem::create_directories(folder);
            const auto file = AttachmentFiles::writeFree(folder, name, *bytes);
            Toast toast;
            toast.message = "Saved " + file.filename().string() + " to Downloads";
            toast.symbol = "arrow.down.circle.fill";
            toast.tone = Tone::success;
            toast.actionTitle = "Show";
            // The user may press "Show" after this object is destroyed; the pointer is null by
            // then and the action does nothing.
            QPointer<Attachments> self(this);
            toasts_.offer(std::move(toast), [self, file] {
              if (self) self->desktop_->showInFolder(file);
            });
            return;
          }
          const auto file =
              AttachmentFiles::writeReplacing(AttachmentFiles::messageFolder(Paths::runtimeFolder(), rowID), name, *bytes);
          // The preview shows pictures and text; anything else goes to the
          // application the desktop picks for it.
          if (mode == OpenMode::open || previewKind(file) == PreviewKind::none) {
            if (!desktop_->openFile(file)) offerSaving(attachment, message);
          } else {
            setQuickLookURL(file);
          }
        } catch (const std::exception& error) {
          log().error("Couldn't write an attachment: %s", error.what());
          toasts_.show(failure, "exclamationmark.triangle.fill", Tone::danger);
        }
      });
}

void Attachments::offerSaving(const AttachmentInfo& attachment, const MessageDetail& message) {
  Toast toast;
  toast.message = "Couldn't open " + attachment.filename + ": no application on this computer opens it.";
  toast.symbol = "exclamationmark.triangle.fill";
  toast.tone = Tone::danger;
  toast.actionTitle = "Save to Downloads";
  QPointer<Attachments> self(this);
  toasts_.offer(std::move(toast), [self, attachment, message] {
    // Starts over with a new fetch, since the toast keeps the attachment's description and not its
    // bytes.
    if (self) self->openAttachment(attachment, message, OpenMode::saveToDownloads);
  });
}

void Attachments::setQuickLookURL(std::optional<std::filesystem::path> file) {
  // Setting the same path again emits nothing.
  if (quickLookURL_ == file) return;
  quickLookURL_ = std::move(file);
  Q_EMIT quickLookURLChanged();
}

}  // namespace quillmere
