/*
 * Mirrors the app's quick look file as properties for a preview window. A change of that file, or
 * of the app, runs follow, which derives kind, title, source and text together and announces them
 * with one signal. Closing only clears the file in the app; the change signal then empties the
 * fields here.
 */
#include "models/app/AttachmentPreview.h"

#include <QFile>

#include "models/app/AppModel.h"

namespace quillmere {

AttachmentPreview::AttachmentPreview(QObject* parent) : QObject(parent) {}

void AttachmentPreview::setApp(AppModel* app) {
  if (app_ == app) return;
  // Without this, a change in the former app's file would still run follow.
  QObject::disconnect(connection_);
  app_ = app;
  if (app_) connection_ = connect(&app_->attachments(), &Attachments::quickLookURLChanged, this, &AttachmentPreview::follow);
  follow();
  Q_EMIT appChanged();
}

QString AttachmentPreview::kindName() const {
  switch (kind_) {
    case Kind::image: return QStringLiteral("image");
    case Kind::text: return QStringLiteral("text");
    case Kind::none: break;
  }
  return {};
}

void AttachmentPreview::follow() {
  const auto& file = app_ ? app_->quickLookURL() : std::optional<std::filesystem::path>();
  kind_ = file ? previewKind(*file) : Kind::none;
  title_ = file ? QString::fromStdString(file->filename().string()) : QString();
  source_ = file ? QUrl::fromLocalFile(QString::fromStdString(file->string())) : QUrl();
  text_.clear();
  if (kind_ == Kind::text) {
    QFile in(QString::fromStdString(file->string()));
    // Reads at most 1,048,576 bytes, so a longer file may be cut inside a multi-byte character.
    if (in.open(QIODevice::ReadOnly)) text_ = QString::fromUtf8(in.read(kMaxText));
  }
  Q_EMIT fileChanged();
}

void AttachmentPreview::close() {
  if (app_) app_->setQuickLookURL(std::nullopt);
}

void AttachmentPreview::openInApplication() {
  if (!app_ || !app_->quickLookURL()) return;
  const auto file = *app_->quickLookURL();
  // Without an application for it the preview stays, so the file is not lost from view.
  if (!app_->desktop().openFile(file)) {
    app_->toasts().show("Couldn't open " + file.filename().string() + ": no application on this computer opens it.",
                        "exclamationmark.triangle.fill", Tone::danger);
    return;
  }
  close();
}

}  // namespace quillmere
