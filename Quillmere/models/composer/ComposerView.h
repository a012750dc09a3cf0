#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include "editor/EditorController.h"
#include "models/app/ComposerDraft.h"
#include "models/base/Snippet.h"
#include "models/base/TimerSource.h"
#include "models/composer/AIWriter.h"

namespace quillmere {

class AppModel;

// The composer's view model: one open draft being edited. It takes its own
// copy of the draft when it is made, its body going to the editor controller,
// which owns the body from then on, and shows the model the edited draft
// only by saving it (automatically, 1.5 s after the last change of what is
// stored; on closing; through the save handler when another draft replaces
// it), by discarding it, or by sending (the bottom bar's). It registers the
// save handler when it is made and removes it, only while it is still the
// owner, when it is destroyed. Main thread only; `app` must outlive it.
class ComposerView : public QObject, public AIWriter::Composer {
  Q_OBJECT
  Q_PROPERTY(QString style READ styleName NOTIFY styleChanged)
  Q_PROPERTY(bool isFull READ isFull NOTIFY styleChanged)
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString to READ to WRITE setTo NOTIFY toChanged)
  Q_PROPERTY(QString cc READ cc WRITE setCc NOTIFY ccChanged)
  Q_PROPERTY(QString bcc READ bcc WRITE setBcc NOTIFY bccChanged)
  Q_PROPERTY(QString subject READ subject WRITE setSubject NOTIFY subjectChanged)
  Q_PROPERTY(QString body READ body WRITE setBody NOTIFY bodyChanged)
  Q_PROPERTY(QString quote READ quote CONSTANT)
  Q_PROPERTY(int attachmentCount READ attachmentCount NOTIFY attachmentsChanged)
  Q_PROPERTY(quillmere::editor::EditorController* editor READ editor CONSTANT)
  // Header fields.
  Q_PROPERTY(bool showsCc READ showsCc WRITE setShowsCc NOTIFY showsCcChanged)
  Q_PROPERTY(bool showsQuote READ showsQuote WRITE setShowsQuote NOTIFY showsQuoteChanged)
  Q_PROPERTY(QString recipientError READ recipientError WRITE setRecipientError NOTIFY recipientErrorChanged)
  Q_PROPERTY(QString attachmentError READ attachmentError WRITE setAttachmentError NOTIFY attachmentErrorChanged)
  Q_PROPERTY(QString focus READ focus WRITE setFocus NOTIFY focusChanged)
  Q_PROPERTY(bool hasFromChoices READ hasFromChoices NOTIFY fromChanged)
  Q_PROPERTY(QVariantList fromItems READ fromItems NOTIFY fromChanged)
  Q_PROPERTY(QString fromLabel READ fromLabelText NOTIFY fromChanged)
  Q_PROPERTY(bool fromShowsLogo READ fromShowsLogo NOTIFY fromChanged)
  Q_PROPERTY(QString fromProvider READ fromProvider NOTIFY fromChanged)
  Q_PROPERTY(QVariantList recipients READ recipients NOTIFY toChanged)
  Q_PROPERTY(QString recipientOverflow READ recipientOverflow NOTIFY toChanged)
  Q_PROPERTY(QString recipientsHelp READ recipientsHelp NOTIFY toChanged)
  Q_PROPERTY(QString recipientsAccessibleName READ recipientsAccessibleName NOTIFY toChanged)
  // Body area.
  Q_PROPERTY(QString bodyPlaceholder READ bodyPlaceholder NOTIFY toChanged)
  Q_PROPERTY(bool showsBodyPlaceholder READ showsBodyPlaceholder NOTIFY showsBodyPlaceholderChanged)
  Q_PROPERTY(bool showsAIText READ showsAIText NOTIFY showsAITextChanged)
  // The AI writer's state that the body area shows; the writer fills it.
  Q_PROPERTY(bool showsAIBar READ showsAIBar WRITE setShowsAIBar NOTIFY showsAIBarChanged)
  Q_PROPERTY(bool isWriting READ isWriting WRITE setIsWriting NOTIFY isWritingChanged)
  Q_PROPERTY(int aiHistoryCount READ aiHistoryCount NOTIFY aiHistoryCountChanged)
  // The AI writer: its requests, runs and bar.
  Q_PROPERTY(quillmere::AIWriter* writer READ writer CONSTANT)
  // Closing and discarding.
  Q_PROPERTY(bool confirmsDiscard READ confirmsDiscard WRITE setConfirmsDiscard NOTIFY confirmsDiscardChanged)
  Q_PROPERTY(QString discardMessage READ discardMessage NOTIFY draftIDChanged)
  // ---- The bottom bar: sending, send later, attachments, snippets, follow-up ----
  Q_PROPERTY(QString writeHelp READ writeHelp NOTIFY showsAIBarChanged)
  Q_PROPERTY(QString fromLine READ fromLine NOTIFY fromLineChanged)
  Q_PROPERTY(QVariantList laterChoices READ laterChoices CONSTANT)
  Q_PROPERTY(bool showsSchedulePicker READ showsSchedulePicker WRITE setShowsSchedulePicker
                 NOTIFY showsSchedulePickerChanged)
  Q_PROPERTY(int scheduleYear READ scheduleYear NOTIFY customSendDateChanged)
  Q_PROPERTY(int scheduleMonth READ scheduleMonth NOTIFY customSendDateChanged)
  Q_PROPERTY(int scheduleDay READ scheduleDay NOTIFY customSendDateChanged)
  Q_PROPERTY(int scheduleHour READ scheduleHour NOTIFY customSendDateChanged)
  Q_PROPERTY(int scheduleMinute READ scheduleMinute NOTIFY customSendDateChanged)
  Q_PROPERTY(QString scheduleSummary READ scheduleSummary NOTIFY customSendDateChanged)
  Q_PROPERTY(QVariantList attachments READ attachmentChips NOTIFY attachmentsChanged)
  Q_PROPERTY(QVariantList snippets READ snippetItems NOTIFY snippetsChanged)
  Q_PROPERTY(QString followUp READ followUpName NOTIFY followUpChanged)
  Q_PROPERTY(QString followUpHelp READ followUpHelp NOTIFY followUpChanged)
  Q_PROPERTY(QVariantList followUpChoices READ followUpChoices NOTIFY followUpChanged)

 public:
  enum class Style { docked, full };
  static constexpr std::chrono::milliseconds kAutosaveDelay{1500};
  static constexpr const char* kShowsAIKey = "composerShowsAI";

  // Takes the draft, registers the save handler and starts the first wait
  // of automatic saving (a draft that is not blank is saved once). `timers`
  // run the wait; absent: Qt's.
  ComposerView(AppModel* app, ComposerDraft draft, Style style, std::shared_ptr<TimerSource> timers = {},
               QObject* parent = nullptr);
  ~ComposerView() override;

  // The draft as edited, its body read from the editor, `html` not yet set.
  // A copy (attachments and all): for saving and sending, not for every key.
  ComposerDraft draft() const override;
  const UUID& id() const { return draft_.id; }
  const std::string& accountID() const override { return draft_.accountID; }
  bool isReply() const override { return draft_.repliedRowID.has_value(); }
  // The draft with the editor's HTML, as saved and sent.
  ComposerDraft draftWithHTML() const;
  std::string autosaveKey() const;

  Style style() const { return style_; }
  void setStyle(Style style);
  QString styleName() const { return style_ == Style::full ? QStringLiteral("full") : QStringLiteral("docked"); }
  bool isFull() const override { return style_ == Style::full; }
  QString title() const { return QString::fromStdString(draft_.title); }

  QString to() const { return QString::fromStdString(draft_.to); }
  QString cc() const { return QString::fromStdString(draft_.cc); }
  QString bcc() const { return QString::fromStdString(draft_.bcc); }
  QString subject() const { return QString::fromStdString(draft_.subject); }
  // The editor's text: the editor controller is the body's one owner.
  QString body() const override;
  QString quote() const { return QString::fromStdString(draft_.quote); }
  int attachmentCount() const { return static_cast<int>(draft_.attachments.size()); }
  // Every change of To clears the recipient error.
  void setTo(const QString& text);
  void setCc(const QString& text);
  void setBcc(const QString& text);
  void setSubject(const QString& text) override;
  // Replaces the editor's text when it differs (the AI writer).
  void setBody(const QString& text) override;
  void setAttachments(std::vector<OutgoingMessage::File> files);
  // The draft's sender; a change of account starts a new wait, an alias alone none.
  void setFrom(const std::string& accountID, const std::optional<std::string>& fromAddress);
  void setFollowUp(std::optional<FollowUpOption> option);

  editor::EditorController* editor() const { return editor_; }

  bool showsCc() const { return showsCc_; }
  void setShowsCc(bool shows);
  bool showsQuote() const { return showsQuote_; }
  void setShowsQuote(bool shows);
  QString recipientError() const { return recipientError_; }
  void setRecipientError(const QString& error);
  QString attachmentError() const { return attachmentError_; }
  void setAttachmentError(const QString& error);
  // "to", "cc", "bcc", "subject", "ai", or "" for none (the body or elsewhere).
  QString focus() const { return focus_; }
  void setFocus(const QString& field) override;

  bool hasFromChoices() const;
  QVariantList fromItems() const;
  QString fromLabelText() const;
  bool fromShowsLogo() const;
  QString fromProvider() const;
  // The first three parsed To addresses as {name, email}.
  QVariantList recipients() const;
  QString recipientOverflow() const;
  QString recipientsHelp() const;
  QString recipientsAccessibleName() const;

  QString bodyPlaceholder() const;
  bool showsBodyPlaceholder() const { return showsBodyPlaceholder_; }
  bool showsAIText() const override;

  bool showsAIBar() const { return showsAIBar_; }
  // Stores the setting as well.
  void setShowsAIBar(bool shows);
  bool isWriting() const override { return isWriting_; }
  void setIsWriting(bool writing) override;
  const std::optional<QString>& aiDraft() const { return aiDraft_; }
  void setAIDraft(std::optional<QString> text) override;
  int aiHistoryCount() const { return aiHistoryCount_; }
  void setAIHistoryCount(int count) override;
  AIWriter* writer() const { return writer_; }

  bool confirmsDiscard() const { return confirmsDiscard_; }
  void setConfirmsDiscard(bool confirms);
  QString discardMessage() const;

  // Saves a draft that is not blank and closes the composer; "Saved to
  // Drafts. Pick it up any time." when the model gave back an id.
  Q_INVOKABLE void close();
  // Deletes the stored draft (and its server copy) and closes.
  Q_INVOKABLE void discard();
  // The bottom bar's discard button: a blank draft never saved closes at
  // once, any other asks first.
  Q_INVOKABLE void requestDiscard();
  Q_INVOKABLE void selectFrom(const QString& accountID, const QString& address);
  // The "Cc / Bcc" button: both rows, the cursor in Cc.
  Q_INVOKABLE void showCcAndBcc();
  // Runs a waiting automatic save now (the application is quitting).
  Q_INVOKABLE void flushPendingSave();

  // ---- The bottom bar (ComposerBottomBar.cpp) ----
  // Checks the recipients (a problem goes to recipientError, the cursor to
  // To, and the model hears nothing) and hands a copy with the editor's
  // HTML to the model, to go now after the undo delay or at `at`.
  void send(std::optional<Date> at);
  Q_INVOKABLE void send() { send(std::nullopt); }
  // A quick choice by its raw value ("inAnHour", ...); unknown ones do nothing.
  Q_INVOKABLE void sendLater(const QString& choice);
  // Opens the panel at tomorrow 08:00; days before now + 60 s are closed.
  Q_INVOKABLE void chooseSendTime();
  // Closes the panel and sends at the chosen moment, or at now + 60 s when
  // that is later.
  Q_INVOKABLE void scheduleChosenTime();
  bool showsSchedulePicker() const { return showsSchedulePicker_; }
  void setShowsSchedulePicker(bool shows);
  Date customSendDate() const { return customSendDate_; }
  void setCustomSendDate(Date date);
  // The panel's calendar and time fields: each keeps the other's part.
  Q_INVOKABLE void setScheduleDay(int year, int month, int day);
  // The calendar by keys: the day `days` away from the chosen one, when it
  // is open; otherwise the choice stays.
  Q_INVOKABLE void moveScheduleDay(int days);
  Q_INVOKABLE void setScheduleTime(int hour, int minute);
  Q_INVOKABLE bool isSchedulableDay(int year, int month, int day) const;
  int scheduleYear() const;
  int scheduleMonth() const;
  int scheduleDay() const;
  int scheduleHour() const;
  int scheduleMinute() const;
  QString scheduleSummary() const;
  QVariantList laterChoices() const;

  // Flips "composerShowsAI"; shown, the cursor goes to the writer's field.
  Q_INVOKABLE void toggleAIWriter();
  QString writeHelp() const;
  // "From <address>" in the full style when there is no choice of sender
  // and the draft's account exists; else "".
  QString fromLine() const;

  // Asks the shared FileChooser for files and attaches those picked; a
  // chooser that cannot be shown says so in a toast.
  Q_INVOKABLE void chooseAttachments();
  // Adds picked files (see ComposerAttachments::attach); clears the last
  // error first and leaves the last refusal of this pick.
  Q_INVOKABLE void attachFiles(const QList<QUrl>& urls);
  void attachPaths(const std::vector<std::filesystem::path>& paths);
  // Removes the chip at `index`; an index no longer in the list removes nothing.
  Q_INVOKABLE void removeAttachment(int index);
  // {filename, sizeText, icon, removeLabel} per attachment, in order.
  QVariantList attachmentChips() const;

  // The snippet filled with the first To recipient and the account's name,
  // over the editor's selection as one undo step; nothing without an editor
  // document.
  Q_INVOKABLE void insertSnippet(const QString& id);
  void insertSnippet(const Snippet& snippet);
  // {id, name} per snippet of the model, in stored order.
  QVariantList snippetItems() const;

  // "" or "oneDay", "threeDays", "oneWeek"; choosing "" removes the reminder.
  QString followUpName() const;
  Q_INVOKABLE void chooseFollowUp(const QString& option);
  QString followUpHelp() const;
  // {value, title, checked} per option, in menu order.
  QVariantList followUpChoices() const;

  // The save handler: false unless the model's open draft is still `owner`
  // and this draft is not blank; else whether the save gave back an id.
  bool saveIfCurrent(const UUID& owner);
  bool hasPendingSave() const { return static_cast<bool>(pendingSave_); }
  // The draft left the model (closed, sent, replaced): no further save, and
  // the save handler goes unless a newer composer owns it. Also run when
  // the view model is destroyed.
  void retire();

 Q_SIGNALS:
  void styleChanged();
  void toChanged();
  void ccChanged();
  void bccChanged();
  void subjectChanged();
  void bodyChanged();
  void attachmentsChanged();
  void fromChanged();
  void showsCcChanged();
  void showsQuoteChanged();
  void recipientErrorChanged();
  void attachmentErrorChanged();
  void focusChanged();
  void showsBodyPlaceholderChanged();
  void showsAITextChanged();
  void showsAIBarChanged();
  void isWritingChanged();
  void aiHistoryCountChanged();
  void confirmsDiscardChanged();
  void draftIDChanged();
  void fromLineChanged();
  void showsSchedulePickerChanged();
  void customSendDateChanged();
  void snippetsChanged();
  void followUpChanged();
  // The editor should take the keyboard focus (a snippet went in).
  void bodyFocusRequested();

 private:
  void applyInitialFocus();
  void restartAutosave();
  // Tells the view, and the autosave (whose key counts attachments), that
  // files were added to or removed from the draft.
  void onAttachmentCountChanged();
  void autosave();
  void updateDerivedBody();
  // Hands the recipients' names to the editor's spelling marks.
  void updateKnownNames();
  void onAccountsChanged();

  QPointer<AppModel> app_;
  std::shared_ptr<TimerSource> timers_;
  ComposerDraft draft_;  // its body stays empty: editor_ holds it
  Style style_;
  editor::EditorController* editor_;  // owned
  std::unique_ptr<TimerSource::Handle> pendingSave_;

  bool showsCc_ = false;
  bool showsQuote_ = false;
  QString recipientError_;
  QString attachmentError_;
  QString focus_;
  bool showsBodyPlaceholder_ = true;
  bool showsAIText_ = false;
  bool showsAIBar_ = true;
  bool isWriting_ = false;
  std::optional<QString> aiDraft_;
  int aiHistoryCount_ = 0;
  AIWriter* writer_ = nullptr;  // owned
  bool confirmsDiscard_ = false;
  // The bottom bar's.
  bool showsSchedulePicker_ = false;
  Date customSendDate_;
  Date scheduleOpenedAt_;
};

}  // namespace quillmere
