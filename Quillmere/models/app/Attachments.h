#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <QObject>

#include "model/MessageDetail.h"

namespace quillmere {

class Desktop;
class MailEngine;
class Toasts;

// Inline images and attachments: their bytes come from the engine off the
// main thread; files are written on the main thread under AttachmentFiles'
// safe names. Main thread only; `toasts` must outlive it, and nothing it
// started calls back once it is gone.
class Attachments : public QObject {
  Q_OBJECT

 public:
  enum class OpenMode { quickLook, open, saveToDownloads };
  using InlineImages = std::map<std::string, std::string>;  // content id -> "data:" URL
  static constexpr std::int64_t kMaxInlineImageSize = 7'999'999;  // bytes
  // The engine that fetches bytes; null in demo mode and without one.
  using Engine = std::function<std::shared_ptr<MailEngine>()>;

  Attachments(Engine engine, Toasts& toasts, std::shared_ptr<Desktop> desktop, QObject* parent = nullptr);
  ~Attachments() override;

  // The message's inline images by content id (without "<", ">" and
  // spaces): image parts below 8,000,000 bytes, a failed fetch left out.
  // Cached per message row for this object's life, gaps included. `done`
  // runs on the main thread (at once when cached), never once this is
  // gone; empty and not cached without an engine.
  void inlineImages(const MessageDetail& message, std::function<void(InlineImages)> done);
  // Fetches the attachment, then previews it (quickLookURL, or the default
  // application when the preview cannot show it), opens it, or saves it to
  // the download folder under a free name with a "Show" toast. Failures
  // are toasts; without an engine a toast explains, and without an
  // application to open the file its toast offers to save it.
  void openAttachment(const AttachmentInfo& attachment, const MessageDetail& message, OpenMode mode);
  // Says that no application opens the attachment, offering to save it to
  // the download folder instead.
  void offerSaving(const AttachmentInfo& attachment, const MessageDetail& message);
  // The attachment file the preview window shows; absent when none.
  const std::optional<std::filesystem::path>& quickLookURL() const { return quickLookURL_; }
  void setQuickLookURL(std::optional<std::filesystem::path> file);

 Q_SIGNALS:
  void quickLookURLChanged();

 private:
  Engine engine_;
  Toasts& toasts_;
  std::shared_ptr<Desktop> desktop_;
  std::map<std::int64_t, InlineImages> inlineCache_;
  std::optional<std::filesystem::path> quickLookURL_;
};

}  // namespace quillmere
