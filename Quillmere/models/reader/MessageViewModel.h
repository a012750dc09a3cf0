#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include "model/Date.h"
#include "model/FolderRole.h"
#include "model/MessageDetail.h"
#include "models/app/Attachments.h"
#include "models/base/TimerSource.h"

namespace quillmere {

class AppModel;

// What the view of one message in the reader shows, collapsed or expanded:
// its sender, recipients, look-alike warning, draft strip, body (a loading
// placeholder, HTML, or plain text with live links), the remote-images
// offer, inline images resolved from "cid:" references, the unsubscribe
// offer with its confirmation, and the attachment tiles.
//
// The message is the one of AppModel::messages() whose row id is
// `messageID` (followed as the list changes), or one set from C++. The
// body task starts when the expanded HTML body is first shown: it resolves
// inline images through the application model and gives up after
// kInlineFallback, so the page waits at most that long; a later answer
// still replaces the page. Main thread only; the application model must
// outlive the view model.
class MessageViewModel : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("models/app/AppModel.h")
  Q_PROPERTY(quillmere::AppModel* app READ app WRITE setApp NOTIFY appChanged)
  Q_PROPERTY(qint64 messageID READ messageID WRITE setMessageID NOTIFY messageIDChanged)
  Q_PROPERTY(bool isExpanded READ isExpanded WRITE setExpanded NOTIFY isExpandedChanged)
  // The colour links of plain bodies take.
  Q_PROPERTY(QString linkColor READ linkColor WRITE setLinkColor NOTIFY linkColorChanged)
  Q_PROPERTY(bool hasMessage READ hasMessage NOTIFY messageChanged)

  Q_PROPERTY(QString senderName READ senderName NOTIFY messageChanged)
  Q_PROPERTY(QString senderEmail READ senderEmail NOTIFY messageChanged)
  // The address beside the name; only when the sender has a name.
  Q_PROPERTY(bool showsSenderEmail READ showsSenderEmail NOTIFY messageChanged)
  Q_PROPERTY(QString timestamp READ timestamp NOTIFY messageChanged)
  Q_PROPERTY(QString rowDate READ rowDate NOTIFY messageChanged)
  Q_PROPERTY(QString snippet READ snippet NOTIFY messageChanged)
  Q_PROPERTY(QString recipientLine READ recipientLine NOTIFY messageChanged)
  Q_PROPERTY(QString collapsedAccessibleName READ collapsedAccessibleName NOTIFY messageChanged)
  Q_PROPERTY(bool hasScamWarning READ hasScamWarning NOTIFY scamWarningChanged)
  Q_PROPERTY(QString scamDetail READ scamDetail NOTIFY scamWarningChanged)
  Q_PROPERTY(bool isDraft READ isDraft NOTIFY messageChanged)

  // "loading", "html" or "plain".
  Q_PROPERTY(QString bodyKind READ bodyKind NOTIFY messageChanged)
  // The plain body in blocks laid out one at a time (PlainTextBlocks),
  // each a map of `text`, `links` (maps of `start`, `end` in UTF-16 units
  // of the text, and `url`) and `endsLine` (a line break follows it).
  Q_PROPERTY(QVariantList plainBlocks READ plainBlocks NOTIFY plainBodyChanged)
  Q_PROPERTY(bool onPaper READ onPaper NOTIFY messageChanged)
  Q_PROPERTY(bool remoteAllowed READ remoteAllowed NOTIFY remoteChanged)
  Q_PROPERTY(bool showsRemoteBanner READ showsRemoteBanner NOTIFY remoteChanged)
  // The web view exists only once inline images are settled.
  Q_PROPERTY(bool inlineResolved READ inlineResolved NOTIFY bodyHTMLChanged)
  // The HTML the web view shows: inline images resolved, or as stored.
  Q_PROPERTY(QString webHTML READ webHTML NOTIFY bodyHTMLChanged)

  Q_PROPERTY(bool canUnsubscribe READ canUnsubscribe NOTIFY messageChanged)
  Q_PROPERTY(bool confirmsUnsubscribe READ confirmsUnsubscribe WRITE setConfirmsUnsubscribe NOTIFY
                 confirmsUnsubscribeChanged)
  Q_PROPERTY(QString unsubscribeTitle READ unsubscribeTitle NOTIFY messageChanged)
  Q_PROPERTY(QString unsubscribeMessage READ unsubscribeMessage NOTIFY messageChanged)
  // Tiles of the attachments that are not inline, each a map of id,
  // filename, sizeText, icon, help and accessibleName (AttachmentTileText).
  Q_PROPERTY(QVariantList attachments READ attachments NOTIFY messageChanged)

 public:
  static constexpr std::chrono::seconds kInlineFallback{5};
  using InlineImages = Attachments::InlineImages;
  // Resolves a message's inline images; `done` may run later or never.
  using Resolver = std::function<void(const MessageDetail&, std::function<void(InlineImages)> done)>;

  explicit MessageViewModel(QObject* parent = nullptr);
  ~MessageViewModel() override;

  AppModel* app() const;
  void setApp(AppModel* app);
  qint64 messageID() const { return messageID_; }
  void setMessageID(qint64 id);
  // Shows this message regardless of the application model's list.
  void setMessage(const MessageDetail& message);
  const std::optional<MessageDetail>& message() const { return message_; }
  bool isExpanded() const { return expanded_; }
  void setExpanded(bool expanded);
  QString linkColor() const { return linkColor_; }
  void setLinkColor(const QString& color);
  // Tests replace the application model's resolution and its timers.
  void setResolver(Resolver resolver) { resolver_ = std::move(resolver); }
  void setTimers(std::shared_ptr<TimerSource> timers) { timers_ = std::move(timers); }

  bool hasMessage() const { return message_.has_value(); }
  QString senderName() const;
  QString senderEmail() const;
  bool showsSenderEmail() const { return message_ && !message_->from.name.empty(); }
  QString timestamp() const;
  QString rowDate() const;
  QString snippet() const;
  QString recipientLine() const;
  QString collapsedAccessibleName() const { return "Message from " + senderName() + ", collapsed"; }
  bool hasScamWarning() const { return scamWarning_.has_value(); }
  QString scamDetail() const;
  bool isDraft() const { return message_ && message_->folderRole == FolderRole::drafts; }
  QString bodyKind() const;
  QVariantList plainBlocks() const { return plainBlocks_; }
  bool onPaper() const { return onPaper_; }
  bool remoteAllowed() const;
  bool showsRemoteBanner() const { return hasRemote_ && !remoteAllowed(); }
  bool inlineResolved() const { return inlineResolved_; }
  QString webHTML() const;
  const std::optional<std::string>& resolvedHTML() const { return resolvedHTML_; }
  bool canUnsubscribe() const;
  bool confirmsUnsubscribe() const { return confirmsUnsubscribe_; }
  void setConfirmsUnsubscribe(bool confirms);
  QString unsubscribeTitle() const;
  QString unsubscribeMessage() const;
  QVariantList attachments() const;

  // "Load images": remote content for this message only.
  Q_INVOKABLE void loadImages();
  // The confirmation's "Unsubscribe".
  Q_INVOKABLE void unsubscribe();
  Q_INVOKABLE void editDraft();
  // A tile's action: "quickLook", "open" or "save", by attachment id.
  Q_INVOKABLE void openAttachment(const QString& id, const QString& action);
  // A link of the plain body: http, https and mailto go to the desktop's
  // opener (the one of the HTML bodies); anything else is dropped.
  Q_INVOKABLE void openLink(const QString& url);

 Q_SIGNALS:
  void appChanged();
  void messageIDChanged();
  void isExpandedChanged();
  void linkColorChanged();
  void messageChanged();
  void scamWarningChanged();
  void plainBodyChanged();
  void remoteChanged();
  void bodyHTMLChanged();
  void confirmsUnsubscribeChanged();

 private:
  void followMessages();
  void show(std::optional<MessageDetail> message);
  void updateScamWarning();
  void updatePlainBody();
  // Starts the body task when the expanded HTML body shows and none ran for
  // this message; collapsing drops a running one.
  void updateBodyTask();
  void finishBody(std::uint64_t run, std::optional<InlineImages> images);
  Date now() const;

  QPointer<AppModel> app_;
  qint64 messageID_ = 0;
  std::optional<MessageDetail> message_;
  bool fixedMessage_ = false;  // set from C++: the model's list is not followed
  bool expanded_ = false;
  QString linkColor_ = QStringLiteral("#5B5BEF");
  Resolver resolver_;
  std::shared_ptr<TimerSource> timers_;

  std::optional<std::string> scamWarning_;
  QVariantList plainBlocks_;
  std::string plainFrom_;  // the text plainBlocks_ were made from
  bool onPaper_ = false;
  bool hasRemote_ = false;
  bool remoteAllowedHere_ = false;
  bool confirmsUnsubscribe_ = false;

  // The body task: `bodyRun_` names the running one (0: none); answers of
  // an older run are dropped. The fallback timer settles the page without
  // the images.
  std::uint64_t bodyRun_ = 0;
  std::uint64_t nextRun_ = 1;
  std::optional<std::int64_t> bodyFor_;  // the message id the task ran for
  std::unique_ptr<TimerSource::Handle> fallback_;
  bool inlineResolved_ = false;
  std::optional<std::string> resolvedHTML_;
};

}  // namespace quillmere
