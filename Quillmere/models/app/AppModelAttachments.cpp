// Inline images and attachments: their bytes come from the engine off the
// main thread; files are written on the main thread under safe names.
#include <exception>

#include "base/Base64.h"
#include "models/app/AppModel.h"
#include "models/app/AttachmentPreview.h"
#include "models/app/Background.h"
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
  return c > ' ' && c < 0x7F && std::string_view("()<>@,;:\\\"/[]?=").find(c) == std::string_view::npos;
}

// The part of an image type that may go into a "data:" URL: "image/" and
// the token after it, so quotes, spaces and parameters never reach the
// page. Absent when nothing of the subtype is left.
std::optional<std::string> imageMediaType(const std::string& mimeType) {
  constexpr std::string_view kImage = "image/";
  if (!mimeType.starts_with(kImage)) return std::nullopt;
  size_t end = kImage.size();
  while (end < mimeType.size() && isTokenChar(mimeType[end])) ++end;
  if (end == kImage.size()) return std::nullopt;
  return mimeType.substr(0, end);
}

std::string inlineKey(const std::string& contentID) {
  const size_t begin = contentID.find_first_not_of("<> ");
  if (begin == std::string::npos) return {};
  return contentID.substr(begin, contentID.find_last_not_of("<> ") + 1 - begin);
}

}  // namespace

void AppModel::inlineImages(const MessageDetail& message, std::function<void(InlineImages)> done) {
  if (auto cached = inlineCache_.find(message.id); cached != inlineCache_.end()) {
    done(cached->second);
    return;
  }
  if (isDemo_ || !engine_) {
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
    if (!attachment.contentID || attachment.size > kMaxInlineImageSize) continue;
    auto mediaType = imageMediaType(attachment.mimeType);
    auto key = inlineKey(*attachment.contentID);
    if (!mediaType || key.empty()) continue;
    wanted.push_back({attachment, std::move(key), std::move(*mediaType)});
  }
  Background::run(
      this,
      [engine = engine_, accountID = message.accountID, rowID = message.id, wanted = std::move(wanted)] {
        InlineImages images;
        for (const auto& image : wanted) {
          try {
            const std::string bytes = engine->attachmentData(accountID, rowID, image.attachment);
            images[image.key] = "data:" + image.mediaType + ";base64," + base64Encoded(std::string_view(bytes));
          } catch (const std::exception& error) {
            log().info("Couldn't fetch an inline image: %s", error.what());
          }
        }
        return images;
      },
      [this, rowID = message.id, done = std::move(done)](InlineImages images) {
        inlineCache_[rowID] = images;
        done(std::move(images));
      });
}

void AppModel::openAttachment(const AttachmentInfo& attachment, const MessageDetail& message,
                              AttachmentOpenMode mode) {
  if (isDemo_ || !engine_) {
    showToast("This is sample mail, so there's no real file behind that attachment.", "paperclip", Tone::warning);
    return;
  }
  const std::string failure =
      "Couldn't download " + attachment.filename + ". Check your connection and try again.";
  Background::run(
      this,
      [engine = engine_, accountID = message.accountID, rowID = message.id,
       attachment]() -> std::optional<std::string> {
        try {
          return engine->attachmentData(accountID, rowID, attachment);
        } catch (const std::exception& error) {
          log().info("Couldn't fetch an attachment: %s", error.what());
          return std::nullopt;
        }
      },
      [this, name = AttachmentFiles::safeName(attachment.filename), rowID = message.id, mode,
       failure](std::optional<std::string> bytes) {
        if (!bytes) {
          showToast(failure, "exclamationmark.triangle.fill", Tone::danger);
          return;
        }
        try {
          if (mode == AttachmentOpenMode::saveToDownloads) {
            const auto folder = Paths::downloads();
            std::filesystem::create_directories(folder);
            const auto file = AttachmentFiles::writeFree(folder, name, *bytes);
            Toast toast;
            toast.message = "Saved " + file.filename().string() + " to Downloads";
            toast.symbol = "arrow.down.circle.fill";
            toast.tone = Tone::success;
            toast.actionTitle = "Show";
            QPointer<AppModel> self(this);
            offerToast(std::move(toast), [self, file] {
              if (self) self->desktop_->showInFolder(file);
            });
            return;
          }
          const auto file =
              AttachmentFiles::writeReplacing(AttachmentFiles::messageFolder(Paths::runtimeFolder(), rowID), name, *bytes);
          // The preview shows pictures and text; anything else goes to the
          // application the desktop picks for it.
          if (mode == AttachmentOpenMode::open || AttachmentPreview::kind(file) == AttachmentPreview::Kind::none) {
            desktop_->openFile(file);
          } else {
            setQuickLookURL(file);
          }
        } catch (const std::exception& error) {
          log().error("Couldn't write an attachment: %s", error.what());
          showToast(failure, "exclamationmark.triangle.fill", Tone::danger);
        }
      });
}

void AppModel::setQuickLookURL(std::optional<std::filesystem::path> file) {
  if (quickLookURL_ == file) return;
  quickLookURL_ = std::move(file);
  Q_EMIT quickLookURLChanged();
}

QUrl AppModel::quickLookURLValue() const {
  return quickLookURL_ ? QUrl::fromLocalFile(QString::fromStdString(quickLookURL_->string())) : QUrl();
}

void AppModel::setQuickLookURLValue(const QUrl& url) {
  if (url.isEmpty()) {
    setQuickLookURL(std::nullopt);
  } else if (url.isLocalFile()) {
    setQuickLookURL(std::filesystem::path(url.toLocalFile().toStdString()));
  }
}

}  // namespace quillmere
