/*
 * Keeps one open message draft in step with its fields, its text editor and the app model that
 * stores it. A header field's setter drops an equal value, changes the draft, emits its signal and
 * restarts one timer; when that runs out, the draft is put together with the editor's text and
 * HTML and handed to the model. The text lives in the editor, so code that saves or compares must
 * go through draft() or draftWithHTML(), not draft_. The id a save gives back is kept, so that
 * later saves replace the same stored draft. Closing and discarding end the wait before they call
 * the model.
 */
#include "models/composer/ComposerView.h"

#include <QVariantMap>

#include "models/ai/TextGeneration.h"
#include "models/app/AppModel.h"
#include "models/base/Quitting.h"
#include "models/composer/ComposerFields.h"
#include "platform/Settings.h"
#include "platform/SettingsWriter.h"

namespace quillmere {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// An empty string counts as blank too. The loop stops at the first character that is not white
// space, so this stays cheap although it runs on each edit of the body.
bool isTrimmedEmpty(const QString& text) {
  for (QChar c : text)
    if (!c.isSpace()) return false;
  return true;
}

}  // namespace

ComposerView::ComposerView(AppModel* app, ComposerDraft draft, Style style, std::shared_ptr<TimerSource> timers,
                           QObject* parent)
    : QObject(parent),
      app_(app),
      timers_(timers ? std::move(timers) : TimerSource::qt()),
      draft_(std::move(draft)),
      style_(style),
      editor_(new editor::EditorController(this)) {
  Q_ASSERT(app);
  // A Bcc alone opens both rows, so a draft that comes with one does not hide it.
  showsCc_ = !draft_.cc.empty() || !draft_.bcc.empty();
  showsAIBar_ = Settings::standard().boolean(kShowsAIKey, true);
  // The editor owns the body from here on (it keeps the text until its view
  // attaches a document); draft() reads it back.
  editor_->setBody(q(draft_.body));
  // Emptied so that no second copy can go stale beside the editor's.
  draft_.body.clear();
  updateDerivedBody();
  // Connected after the first setBody, so a signal sent while the draft's own text goes in does
  // not count as an edit. The derived flags are brought up to date before bodyChanged goes out, so
  // its listeners read current ones.
  connect(editor_, &editor::EditorController::bodyChanged, this, [this] {
    updateDerivedBody();
    Q_EMIT bodyChanged();
    restartAutosave();
  });
  // The recipients' names are no misspellings.
  for (auto changed : {&ComposerView::toChanged, &ComposerView::ccChanged, &ComposerView::bccChanged})
    connect(this, changed, this, &ComposerView::updateKnownNames);
  // The connections above see later changes only; the recipients the draft came with need this
  // call.
  updateKnownNames();
  connect(app, &AppModel::accountsChanged, this, &ComposerView::onAccountsChanged);
  connect(app, &AppModel::snippetsChanged, this, &ComposerView::snippetsChanged);
  // Text typed just before quitting is saved rather than lost with the wait.
  connect(&Quitting::shared(), &Quitting::aboutToQuit, this, &ComposerView::flushPendingSave);

  // The model holds the handler, so it reaches the view through a QPointer and answers false once
  // the view is gone. The id is captured by value and lets saveIfCurrent tell whether the model's
  // open draft is still this one.
  const UUID owner = draft_.id;
  app->registerComposerSave(owner, [self = QPointer<ComposerView>(this), owner] {
    return self && self->saveIfCurrent(owner);
  });
  writer_ = new AIWriter(this, app, this);
  for (auto changed : {&ComposerView::bodyChanged, &ComposerView::isWritingChanged, &ComposerView::showsAITextChanged})
    connect(this, changed, writer_, &AIWriter::updateBar);
  applyInitialFocus();
  restartAutosave();
}

ComposerView::~ComposerView() { retire(); }

// Can run twice, once when the draft leaves the model and again from the destructor; the reset and
// the disconnect do nothing the second time.
void ComposerView::retire() {
  pendingSave_.reset();
  disconnect(&Quitting::shared(), nullptr, this, nullptr);
  if (app_) app_->unregisterComposerSave(draft_.id);
}

ComposerDraft ComposerView::draft() const {
  ComposerDraft copy = draft_;
  copy.body = editor_->body().toStdString();
  return copy;
}

QString ComposerView::body() const { return editor_->body(); }

// The html field is overwritten either way, so HTML from an earlier state never goes along with
// newer text. Empty HTML becomes no value instead of an empty string.
ComposerDraft ComposerView::draftWithHTML() const {
  ComposerDraft copy = draft();
  const QString html = editor_->html();
  if (html.isEmpty())
    copy.html.reset();
  else
    copy.html = html.toStdString();
  return copy;
}

// Built from draft() because draft_ has an empty body; a key made from it would be made without
// the text.
std::string ComposerView::autosaveKey() const { return ComposerFields::autosaveKey(draft()); }

void ComposerView::setStyle(Style style) {
  if (style_ == style) return;
  style_ = style;
  Q_EMIT styleChanged();
  Q_EMIT fromLineChanged();
}

// ---- Draft fields ----

void ComposerView::updateKnownNames() {
  QStringList names;
  for (const std::string& name : ComposerFields::recipientNames(draft_.to, draft_.cc, draft_.bcc)) names.append(q(name));
  editor_->setKnownWords(names);
}

void ComposerView::setTo(const QString& text) {
  std::string value = text.toStdString();
  // Equal text must stop here: a field that writes back what it was just told would otherwise push
  // the save back again.
  if (value == draft_.to) return;
  draft_.to = std::move(value);
  // An error about the old recipients no longer applies. It goes before toChanged, whose listeners
  // then find it already cleared.
  setRecipientError({});
  Q_EMIT toChanged();
  restartAutosave();
}

void ComposerView::setCc(const QString& text) {
  std::string value = text.toStdString();
  if (value == draft_.cc) return;
  draft_.cc = std::move(value);
  Q_EMIT ccChanged();
  restartAutosave();
}

void ComposerView::setBcc(const QString& text) {
  std::string value = text.toStdString();
  if (value == draft_.bcc) return;
  draft_.bcc = std::move(value);
  Q_EMIT bccChanged();
  restartAutosave();
}

void ComposerView::setSubject(const QString& text) {
  std::string value = text.toStdString();
  if (value == draft_.subject) return;
  draft_.subject = std::move(value);
  Q_EMIT subjectChanged();
  restartAutosave();
}

void ComposerView::setBody(const QString& text) { editor_->setBody(text); }

void ComposerView::setAttachments(std::vector<OutgoingMessage::File> files) {
  // Compared here because the move below replaces the old list.
  const bool countChanged = files.size() != draft_.attachments.size();
  if (files == draft_.attachments) return;
  draft_.attachments = std::move(files);
  if (countChanged) return onAttachmentCountChanged();
  // The key counts attachments: exchanging one file for another waits for
  // the next change, as the key says.
  Q_EMIT attachmentsChanged();
}

void ComposerView::onAttachmentCountChanged() {
  Q_EMIT attachmentsChanged();
  restartAutosave();
}

void ComposerView::setFrom(const std::string& accountID, const std::optional<std::string>& fromAddress) {
  const bool accountChanged = accountID != draft_.accountID;
  if (!accountChanged && fromAddress == draft_.fromAddress) return;
  draft_.accountID = accountID;
  draft_.fromAddress = fromAddress;
  Q_EMIT fromChanged();
  Q_EMIT fromLineChanged();
  // An alias alone is kept in draft_ and goes along with whichever save comes next.
  if (accountChanged) restartAutosave();
}

void ComposerView::setFollowUp(std::optional<FollowUpOption> option) {
  if (draft_.followUp == option) return;
  draft_.followUp = option;
  Q_EMIT followUpChanged();
}

// Works out the two flags that hang on the body and signals only when one flips, so typing does
// not wake their listeners on each key.
void ComposerView::updateDerivedBody() {
  const QString body = editor_->body();
  const bool placeholder = isTrimmedEmpty(body);
  if (placeholder != showsBodyPlaceholder_) {
    showsBodyPlaceholder_ = placeholder;
    Q_EMIT showsBodyPlaceholderChanged();
  }
  // The flag is on during a run, and after it for as long as the body equals the AI's text
  // exactly. With "Hello there" as that text, typing "!" turns it off and undoing the "!" turns it
  // on again.
  const bool aiText = isWriting_ || (aiDraft_ && *aiDraft_ == body);
  if (aiText != showsAIText_) {
    showsAIText_ = aiText;
    Q_EMIT showsAITextChanged();
  }
}

// ---- View state ----

void ComposerView::setShowsCc(bool shows) {
  if (showsCc_ == shows) return;
  showsCc_ = shows;
  Q_EMIT showsCcChanged();
}

void ComposerView::setShowsQuote(bool shows) {
  if (showsQuote_ == shows) return;
  showsQuote_ = shows;
  Q_EMIT showsQuoteChanged();
}

void ComposerView::setRecipientError(const QString& error) {
  if (recipientError_ == error) return;
  recipientError_ = error;
  Q_EMIT recipientErrorChanged();
}

void ComposerView::setAttachmentError(const QString& error) {
  if (attachmentError_ == error) return;
  attachmentError_ = error;
  Q_EMIT attachmentErrorChanged();
}

void ComposerView::setFocus(const QString& field) {
  if (focus_ == field) return;
  focus_ = field;
  Q_EMIT focusChanged();
}

void ComposerView::showCcAndBcc() {
  setShowsCc(true);
  setFocus(QStringLiteral("cc"));
}

void ComposerView::setShowsAIBar(bool shows) {
  // Stored before the comparison, so the setting follows even when this view already shows that
  // state; another composer may have stored the opposite since this one read it.
  SettingsWriter::shared().set(Settings::standard().file(), kShowsAIKey, shows);
  if (showsAIBar_ == shows) return;
  showsAIBar_ = shows;
  Q_EMIT showsAIBarChanged();
}

void ComposerView::setIsWriting(bool writing) {
  if (isWriting_ == writing) return;
  isWriting_ = writing;
  Q_EMIT isWritingChanged();
  // The start or end of a run can flip showsAIText without any edit of the body.
  updateDerivedBody();
}

void ComposerView::setAIDraft(std::optional<QString> text) {
  aiDraft_ = std::move(text);
  updateDerivedBody();
}

void ComposerView::setAIHistoryCount(int count) {
  if (aiHistoryCount_ == count) return;
  aiHistoryCount_ = count;
  Q_EMIT aiHistoryCountChanged();
}

bool ComposerView::showsAIText() const { return showsAIText_; }

void ComposerView::setConfirmsDiscard(bool confirms) {
  if (confirmsDiscard_ == confirms) return;
  confirmsDiscard_ = confirms;
  Q_EMIT confirmsDiscardChanged();
}

QString ComposerView::discardMessage() const {
  // The id is set once a save has given one back, so the wording can change while the composer is
  // open.
  return draft_.draftID ? QStringLiteral("It will also be removed from Drafts.")
                        : QStringLiteral("What you wrote will be lost.");
}

// The order decides: "ai" is set last and wins over "to" when the draft has no recipient and opens
// the writer. If the engine cannot run, "to" stays. With a recipient and no writer, focus remains
// "".
void ComposerView::applyInitialFocus() {
  if (draft_.to.empty()) setFocus(QStringLiteral("to"));
  if (draft_.opensAI && app_ && !app_->textGeneration().unavailableMessage()) {
    setShowsAIBar(true);
    setFocus(QStringLiteral("ai"));
  }
}

// ---- From and recipients ----

bool ComposerView::hasFromChoices() const { return app_ && ComposerFields::hasFromChoices(app_->accounts()); }

QVariantList ComposerView::fromItems() const {
  QVariantList items;
  if (!app_) return items;
  for (const auto& item : ComposerFields::fromItems(app_->accounts(), draft_.accountID, draft_.fromAddress))
    items.append(QVariantMap{{QStringLiteral("accountID"), q(item.accountID)},
                             {QStringLiteral("address"), q(item.address)},
                             {QStringLiteral("title"), q(item.title)},
                             {QStringLiteral("isCurrent"), item.isCurrent}});
  return items;
}

QString ComposerView::fromLabelText() const {
  if (!app_) return {};
  return q(ComposerFields::fromLabel(app_->account(draft_.accountID), draft_.fromAddress).text);
}

bool ComposerView::fromShowsLogo() const { return app_ && app_->account(draft_.accountID).has_value(); }

QString ComposerView::fromProvider() const {
  auto account = app_ ? app_->account(draft_.accountID) : std::nullopt;
  return account ? q(std::string(rawValue(account->provider))) : QString();
}

void ComposerView::selectFrom(const QString& accountID, const QString& address) {
  auto account = app_ ? app_->account(accountID.toStdString()) : std::nullopt;
  // The list the user picked from may be older than the accounts; an id that is gone changes
  // nothing.
  if (!account) return;
  auto choice = ComposerFields::selectFrom(*account, address.toStdString());
  setFrom(choice.accountID, choice.fromAddress);
}

// The draft keeps its account and alias. Only what is derived from the account list is read again,
// such as the label and the logo, which are empty for an account that was removed.
void ComposerView::onAccountsChanged() {
  Q_EMIT fromChanged();
  Q_EMIT fromLineChanged();
}

// This and the three getters after it parse To afresh and ask the same function, so they agree on
// who is shown and who overflows.
QVariantList ComposerView::recipients() const {
  QVariantList list;
  for (const auto& address : ComposerFields::recipientAvatars(Address::parseList(draft_.to)).shown)
    list.append(QVariantMap{{QStringLiteral("name"), q(address.name)}, {QStringLiteral("email"), q(address.email)}});
  return list;
}

QString ComposerView::recipientOverflow() const {
  return q(ComposerFields::recipientAvatars(Address::parseList(draft_.to)).overflow);
}

QString ComposerView::recipientsHelp() const {
  return q(ComposerFields::recipientAvatars(Address::parseList(draft_.to)).help);
}

QString ComposerView::recipientsAccessibleName() const {
  return q(ComposerFields::recipientAvatars(Address::parseList(draft_.to)).accessibleName);
}

QString ComposerView::bodyPlaceholder() const { return q(ComposerFields::bodyPlaceholder(draft_.to)); }

// ---- Saving, closing, discarding ----

void ComposerView::restartAutosave() {
  // Assigning the new handle drops the old one and with it the old wait: edits at 0, 0.5 and 1.0 s
  // give one save at 2.5 s. The handle is a member that retire() resets, so the callback does not
  // run on a destroyed view.
  pendingSave_ = timers_->start(kAutosaveDelay, [this] {
    // Cleared before the save, so that a wait started during it is not wiped out afterwards.
    pendingSave_.reset();
    autosave();
  });
}

// Ends the wait before saving, or the same edit would be saved again when the time is up.
void ComposerView::flushPendingSave() {
  if (!pendingSave_) return;
  pendingSave_.reset();
  autosave();
}

namespace {

// Keeps the id a save returned as the draft's own; whether it changed. A
// save whose draft no longer exists (Send removed it) stores a new one, and
// later saves must update that one, not add a draft each time.
bool keepDraftID(ComposerDraft& draft, std::optional<std::int64_t> saved) {
  // A save that gave back no id leaves the old one in place. Getting 7 over 7 is no change and
  // sends no signal; 8 over 7 is kept and reported.
  if (!saved || saved == draft.draftID) return false;
  draft.draftID = saved;
  return true;
}

}  // namespace

// Calls saveDraft without asking hasContent first, unlike close() and saveIfCurrent(). Writing the
// id back starts no wait, so one save does not lead to the next.
void ComposerView::autosave() {
  if (!app_) return;
  if (keepDraftID(draft_, app_->saveDraft(draftWithHTML()))) Q_EMIT draftIDChanged();
}

bool ComposerView::saveIfCurrent(const UUID& owner) {
  if (!app_ || !app_->composer() || app_->composer()->id != owner) return false;
  ComposerDraft copy = draftWithHTML();
  if (!app_->hasContent(copy)) return false;
  auto saved = app_->saveDraft(copy);
  if (keepDraftID(draft_, saved)) Q_EMIT draftIDChanged();
  // True also when the id stayed the same: the caller learns whether the draft is stored, not
  // whether its id is new.
  return saved.has_value();
}

void ComposerView::close() {
  // A local pointer, because setComposer can destroy this view and app_ with it.
  QPointer<AppModel> app = app_;
  if (!app) return;
  pendingSave_.reset();
  if (!app->hasContent(draft())) {
    app->setComposer(std::nullopt);
    return;
  }
  // Must come before setComposer, since the edited text is held only by this view's editor.
  auto saved = app->saveDraft(draftWithHTML());
  // Closing removes this view; nothing of it is touched afterwards.
  app->setComposer(std::nullopt);
  if (saved) app->showToast("Saved to Drafts. Pick it up any time.", "doc.fill", Tone::neutral);
}

void ComposerView::discard() {
  QPointer<AppModel> app = app_;
  if (!app) return;
  // A wait left running could store the draft again after it was deleted.
  pendingSave_.reset();
  setConfirmsDiscard(false);
  app->discardDraft(draft());
}

void ComposerView::requestDiscard() {
  // A draft with an id asks even when it is blank now, because there is a stored copy to lose.
  if (!draft_.draftID && app_ && !app_->hasContent(draftWithHTML())) {
    close();
    return;
  }
  setConfirmsDiscard(true);
}

}  // namespace quillmere
