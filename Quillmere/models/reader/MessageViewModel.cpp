/*
 * Turns one message into the values its view binds to. A message comes from the app model's list
 * or from setMessage(), and both ways end in show(), which clears the state of the former message,
 * stores what it derives from the HTML, and brings plain blocks, scam warning and body task up to
 * date. Expanding or collapsing repeats the block and task steps alone. HTML with inline images
 * waits for an asynchronous answer or a timer, and a run number ties each answer to the task that
 * asked for it.
 */
#include "models/reader/MessageViewModel.h"

#include "models/app/AppModel.h"
#include "models/base/DateTexts.h"
#include "models/reader/AttachmentTileText.h"
#include "models/reader/MessageView.h"
#include "models/reader/MessageWebRules.h"
#include "models/reader/PlainTextBlocks.h"
#include "text/Linkify.h"
#include "text/Unsubscribe.h"

namespace quillmere {

namespace {

// fromStdString reads UTF-8, so a byte offset into the std::string doesn't hold in the result;
// updatePlainBody() converts its link offsets for this reason.
QString q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

MessageViewModel::MessageViewModel(QObject* parent) : QObject(parent) {}

MessageViewModel::~MessageViewModel() = default;

// Null is allowed and detaches the view model. The old model's connections go first, or its list
// and settings would keep driving this message.
void MessageViewModel::setApp(AppModel* app) {
  if (app_ == app) return;
  if (app_) disconnect(app_, nullptr, this, nullptr);
  app_ = app;
  if (app_) {
    connect(app_, &AppModel::messagesChanged, this, &MessageViewModel::followMessages);
    connect(app_, &AppModel::accountsChanged, this, &MessageViewModel::updateScamWarning);
    connect(app_, &AppModel::loadRemoteImagesChanged, this, &MessageViewModel::remoteChanged);
  }
  Q_EMIT appChanged();
  followMessages();
  // Needed even after followMessages(), which changes nothing for a fixed or equal message, while
  // the new model may bring other accounts and another remote-images setting.
  updateScamWarning();
  Q_EMIT remoteChanged();
}

void MessageViewModel::setMessageID(qint64 id) {
  if (messageID_ == id) return;
  messageID_ = id;
  // An id chosen here puts the view model back to following the list after a setMessage().
  fixedMessage_ = false;
  Q_EMIT messageIDChanged();
  followMessages();
}

void MessageViewModel::setMessage(const MessageDetail& message) {
  fixedMessage_ = true;
  if (messageID_ != message.id) {
    messageID_ = message.id;
    Q_EMIT messageIDChanged();
  }
  show(message);
}

// Runs on every messagesChanged. An unrelated change of the list ends in show()'s comparison and
// sends no signal.
void MessageViewModel::followMessages() {
  if (fixedMessage_ || !app_) return;
  for (const auto& message : app_->messages()) {
    if (message.id == messageID_) {
      show(message);
      return;
    }
  }
  // Gone from the list (the conversation closed): the view goes with it,
  // so the last value stays.
}

void MessageViewModel::show(std::optional<MessageDetail> message) {
  if (message_ == message) return;
  // A new version of the same id, such as one whose body has just loaded, is not a new message:
  // allowed images, an open confirmation and a resolved page stay.
  const bool newMessage = !message_ || !message || message_->id != message->id;
  message_ = std::move(message);
  if (newMessage) {
    // The view's own state belongs to one message.
    remoteAllowedHere_ = false;
    setConfirmsUnsubscribe(false);
    inlineResolved_ = false;
    resolvedHTML_.reset();
    // Runs are numbered from 1, so 0 matches none and finishBody() drops an answer still on its
    // way for the former message.
    bodyRun_ = 0;
    bodyFor_.reset();
    fallback_.reset();
    Q_EMIT bodyHTMLChanged();
  }
  // The getters return these two stored results, so they are set before messageChanged and
  // remoteChanged go out.
  onPaper_ = message_ && MessageView::isOnPaper(message_->html);
  hasRemote_ = message_ && MessageView::hasRemoteContent(message_->html);
  updatePlainBody();
  Q_EMIT messageChanged();
  Q_EMIT remoteChanged();
  updateScamWarning();
  updateBodyTask();
}

void MessageViewModel::setExpanded(bool expanded) {
  if (expanded_ == expanded) return;
  expanded_ = expanded;
  // A directly connected slot still reads the plain blocks of the former state here;
  // plainBodyChanged follows once they are rebuilt or cleared.
  Q_EMIT isExpandedChanged();
  updatePlainBody();
  updateBodyTask();
}

void MessageViewModel::setLinkColor(const QString& color) {
  if (linkColor_ == color) return;
  linkColor_ = color;
  Q_EMIT linkColorChanged();
}

void MessageViewModel::updateScamWarning() {
  std::optional<std::string> warning;
  if (message_) {
    // Without an app model the account list is empty, so no sender is exempt as one of the user's
    // own addresses.
    static const std::vector<Account> kNone;
    warning = MessageView::scamWarning(*message_, app_ ? app_->accounts() : kNone);
  }
  if (warning == scamWarning_) return;
  scamWarning_ = std::move(warning);
  Q_EMIT scamWarningChanged();
}

void MessageViewModel::updatePlainBody() {
  // Built only while shown expanded: a long body costs its cutting once.
  std::string text;
  const bool shown = expanded_ && message_ && MessageView::body(*message_) == MessageView::Body::plain;
  if (shown) text = message_->text.empty() ? std::string(MessageView::kNoText) : message_->text;
  std::string from = shown ? text : std::string();
  // The source text is the cache key: a change that leaves it alone, such as a new folder role,
  // cuts nothing again. Collapsing makes it empty, which clears the blocks below.
  if (from == plainFrom_) return;
  plainFrom_ = std::move(from);
  QVariantList blocks;
  if (shown) {
    for (const auto& block : PlainTextBlocks::split(text)) {
      // Link offsets in UTF-16 units, as the view's text counts them.
      QVariantList links;
      size_t counted = 0;
      size_t units = 0;
      for (const auto& link : block.links) {
        units += Linkify::utf16Length(std::string_view(block.text).substr(counted, link.begin - counted));
        const size_t length = Linkify::utf16Length(std::string_view(block.text).substr(link.begin, link.end - link.begin));
        links.append(QVariantMap{{QStringLiteral("start"), qint64(units)},
                                 {QStringLiteral("end"), qint64(units + length)},
                                 {QStringLiteral("url"), q(link.url)}});
        units += length;
        counted = link.end;
      }
      blocks.append(QVariantMap{{QStringLiteral("text"), q(block.text)},
                                {QStringLiteral("links"), links},
                                {QStringLiteral("endsLine"), block.endsLine}});
    }
  }
  plainBlocks_ = std::move(blocks);
  Q_EMIT plainBodyChanged();
}

// Called after each change of message or expansion, so it must be harmless to repeat: bodyFor_
// lets a message start one task per expansion.
void MessageViewModel::updateBodyTask() {
  const bool shown = expanded_ && message_ && MessageView::body(*message_) == MessageView::Body::html;
  if (!shown) {
    // The body went away: the running task is cancelled.
    if (bodyRun_ != 0) {
      bodyRun_ = 0;
      bodyFor_.reset();
      fallback_.reset();
    }
    return;
  }
  // Also holds once the task has finished, so later updates of the same message don't ask for its
  // images again.
  if (bodyFor_ == message_->id) return;
  bodyFor_ = message_->id;
  const std::uint64_t run = nextRun_++;
  bodyRun_ = run;
  // Nothing to wait for: the page settles within this call, with no timer and no resolver.
  if (!MessageView::refersToInlineImages(message_->html)) {
    finishBody(run, std::nullopt);
    return;
  }
  auto timers = timers_ ? timers_ : app_ ? app_->timers() : TimerSource::qt();
  QPointer<MessageViewModel> self(this);
  // Started before the resolver is asked, since an answer given at once must find the timer to
  // cancel. When it fires, bodyRun_ stays as it is, so a late answer still passes the check in
  // finishBody().
  fallback_ = timers->start(kInlineFallback, [self, run] {
    if (!self || self->bodyRun_ != run || self->inlineResolved_) return;
    self->inlineResolved_ = true;
    Q_EMIT self->bodyHTMLChanged();
  });
  // The answer may come after this object is gone; the QPointer is null by then and the images are
  // dropped.
  auto done = [self, run](InlineImages images) {
    if (self) self->finishBody(run, std::move(images));
  };
  if (resolver_) {
    resolver_(*message_, std::move(done));
  } else if (app_) {
    app_->inlineImages(*message_, std::move(done));
  } else {
    // With neither resolver nor app model, an empty answer settles the page as stored.
    done({});
  }
}

void MessageViewModel::finishBody(std::uint64_t run, std::optional<InlineImages> images) {
  // The answer of a cancelled task (collapsed, or another message) is
  // dropped; showing the body again starts a new one.
  if (run != bodyRun_ || !message_) return;
  fallback_.reset();
  // False when the fallback has already settled the page. The signal then goes out only if the
  // images alter the HTML, so a late answer without images causes no reload.
  bool changed = !inlineResolved_;
  inlineResolved_ = true;
  if (images && !images->empty()) {
    auto html = MessageView::replacingInlineImages(message_->html, *images);
    if (resolvedHTML_ != html) {
      resolvedHTML_ = std::move(html);
      changed = true;
    }
  }
  if (changed) Q_EMIT bodyHTMLChanged();
}

Date MessageViewModel::now() const { return app_ ? app_->now() : Date::now(); }

QString MessageViewModel::senderName() const { return message_ ? q(MessageView::senderName(*message_)) : QString(); }
QString MessageViewModel::senderEmail() const { return message_ ? q(message_->from.email) : QString(); }

QString MessageViewModel::timestamp() const {
  if (!message_) return {};
  return q(formatTimestamp(message_->date, now(), app_ ? app_->calendar() : Calendar::current()));
}

QString MessageViewModel::rowDate() const {
  if (!message_) return {};
  return q(formatRowDate(message_->date, now(), app_ ? app_->calendar() : Calendar::current()));
}

QString MessageViewModel::snippet() const { return message_ ? q(MessageView::snippet(*message_)) : QString(); }
QString MessageViewModel::recipientLine() const {
  return message_ ? q(MessageView::recipientLine(*message_)) : QString();
}
QString MessageViewModel::scamDetail() const {
  return scamWarning_ ? q(MessageView::scamDetail(*scamWarning_)) : QString();
}

// No message counts as loading, so the view has a placeholder before the first one arrives.
QString MessageViewModel::bodyKind() const {
  if (!message_) return QStringLiteral("loading");
  switch (MessageView::body(*message_)) {
    case MessageView::Body::loading: return QStringLiteral("loading");
    case MessageView::Body::html: return QStringLiteral("html");
    case MessageView::Body::plain: return QStringLiteral("plain");
  }
  return {};
}

// Permission for this message wins over the setting: with the setting off, loadImages() still
// makes this true. Without an app model remote content is allowed.
bool MessageViewModel::remoteAllowed() const {
  return remoteAllowedHere_ || (app_ ? app_->loadRemoteImages() : true);
}

QString MessageViewModel::webHTML() const {
  if (resolvedHTML_) return q(*resolvedHTML_);
  return message_ ? q(message_->html) : QString();
}

bool MessageViewModel::canUnsubscribe() const {
  return message_ && Unsubscribe::parse(message_->listUnsubscribe).isAvailable();
}

void MessageViewModel::setConfirmsUnsubscribe(bool confirms) {
  if (confirmsUnsubscribe_ == confirms) return;
  confirmsUnsubscribe_ = confirms;
  Q_EMIT confirmsUnsubscribeChanged();
}

QString MessageViewModel::unsubscribeTitle() const {
  return message_ ? q(MessageView::unsubscribeTitle(*message_)) : QString();
}
QString MessageViewModel::unsubscribeMessage() const {
  return message_ ? q(MessageView::unsubscribeMessage(*message_)) : QString();
}

QVariantList MessageViewModel::attachments() const {
  QVariantList tiles;
  if (!message_) return tiles;
  for (const auto& attachment : MessageView::visibleAttachments(*message_))
    tiles.append(AttachmentTileText::toVariant(attachment));
  return tiles;
}

void MessageViewModel::loadImages() {
  // The app model's setting isn't touched, and show() takes the permission back when another
  // message comes.
  if (remoteAllowedHere_) return;
  remoteAllowedHere_ = true;
  Q_EMIT remoteChanged();
}

void MessageViewModel::unsubscribe() {
  // The confirmation closes first, even when there is no app model or message to act on.
  setConfirmsUnsubscribe(false);
  if (!app_ || !message_) return;
  app_->unsubscribe(message_->listUnsubscribe, message_->accountID, MessageView::senderName(*message_),
                    message_->from.email);
}

void MessageViewModel::editDraft() {
  if (app_ && message_) app_->editDraft(*message_);
}

void MessageViewModel::openAttachment(const QString& id, const QString& action) {
  if (!app_ || !message_) return;
  // Left without a value because each branch below assigns it or returns; an unknown action does
  // nothing.
  AppModel::AttachmentOpenMode mode;
  if (action == u"quickLook") {
    mode = AppModel::AttachmentOpenMode::quickLook;
  } else if (action == u"open") {
    mode = AppModel::AttachmentOpenMode::open;
  } else if (action == u"save") {
    mode = AppModel::AttachmentOpenMode::saveToDownloads;
  } else {
    return;
  }
  // Searches all attachments, not just those with tiles. An id that matches none is ignored.
  for (const auto& attachment : message_->attachments) {
    if (q(attachment.id()) == id) {
      app_->openAttachment(attachment, *message_, mode);
      return;
    }
  }
}

void MessageViewModel::openLink(const QString& url) { MessageWebRules::openLink(QUrl(url)); }

AppModel* MessageViewModel::app() const { return app_; }

}  // namespace quillmere
