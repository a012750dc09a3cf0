#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include "model/UUID.h"
#include "models/base/StreamBridge.h"
#include "models/composer/AIHistory.h"

namespace quillmere {

class AppModel;
struct ComposerDraft;

// The composer's AI writer: it drafts a new message or a reply from a short
// instruction, or changes the body's text, by streaming text from the
// language-model service into the draft, and keeps the versions it wrote
// for undo and redo. Every element of a stream is the whole text so far and
// replaces the body. Each run has an identity; Stop and every new run
// replace the current one, and an element or ending of a run that is no
// longer current (or was cancelled) changes nothing, even when it was
// already queued. It also decides what the writer's bar shows.
//
// Owned by its composer, whose draft it writes through the composer's
// setters (so automatic saving follows each element like typing); the
// composer calls updateBar() after each change of its body, its writing state
// or whether it shows AI text. Main thread only; needs a QCoreApplication.
class AIWriter : public QObject {
  Q_OBJECT
  // The instruction field's text.
  Q_PROPERTY(QString intent READ intent WRITE setIntent NOTIFY intentChanged)
  // The bar as drawn now (see Bar).
  Q_PROPERTY(QString status READ status NOTIFY barChanged)
  Q_PROPERTY(QString error READ error NOTIFY barChanged)
  Q_PROPERTY(QString placeholder READ placeholder NOTIFY barChanged)
  Q_PROPERTY(QString unavailableMessage READ unavailableMessage NOTIFY barChanged)
  Q_PROPERTY(bool showsStarters READ showsStarters NOTIFY barChanged)
  Q_PROPERTY(QVariantList starters READ starters NOTIFY barChanged)
  Q_PROPERTY(QString actionTitle READ actionTitle NOTIFY barChanged)
  Q_PROPERTY(bool showsChangeTools READ showsChangeTools NOTIFY barChanged)
  Q_PROPERTY(QVariantList changeOptions READ changeOptions CONSTANT)
  Q_PROPERTY(bool showsHistoryButtons READ showsHistoryButtons NOTIFY barChanged)
  Q_PROPERTY(bool canUndo READ canUndo NOTIFY barChanged)
  Q_PROPERTY(bool canRedo READ canRedo NOTIFY barChanged)
  Q_PROPERTY(bool showsError READ showsError NOTIFY barChanged)
  Q_PROPERTY(bool showsFooter READ showsFooter NOTIFY barChanged)
  Q_PROPERTY(QString footer READ footer NOTIFY barChanged)

 public:
  // Everything the bar decides, read afresh (the engine's availability and
  // name included) whenever the writer, the draft or refresh() asks.
  struct Bar {
    std::optional<std::string> unavailableMessage;  // present: the unavailable row alone
    bool showsStarters = false;
    bool startersForReply = false;
    std::string placeholder;
    std::string actionTitle;  // "Write", "Change" or "" (none)
    bool showsChangeTools = false;  // Polish and the change menu
    std::string status;  // while writing
    bool showsHistoryButtons = false;
    bool canUndo = false;
    bool canRedo = false;
    std::string error;
    bool showsError = false;
    bool showsFooter = false;
    std::string footer;
    bool operator==(const Bar&) const = default;
  };

  // What the writer reads and writes of its composer (ComposerView).
  class Composer {
   public:
    // The draft as edited, its body read from the editor.
    virtual ComposerDraft draft() const = 0;
    virtual const std::string& accountID() const = 0;
    virtual bool isReply() const = 0;
    virtual bool isFull() const = 0;
    virtual QString body() const = 0;
    virtual void setBody(const QString& text) = 0;
    virtual void setSubject(const QString& text) = 0;
    // "ai" puts the cursor in the instruction field.
    virtual void setFocus(const QString& field) = 0;
    virtual bool showsAIText() const = 0;
    virtual bool isWriting() const = 0;
    virtual void setIsWriting(bool writing) = 0;
    virtual void setAIDraft(std::optional<QString> text) = 0;
    virtual void setAIHistoryCount(int count) = 0;

   protected:
    ~Composer() = default;
  };

  // Writes into `composer`; `parent` (the same ComposerView) owns the
  // writer. `app` must outlive neither.
  AIWriter(Composer* composer, AppModel* app, QObject* parent);
  ~AIWriter() override;

  QString intent() const { return intent_; }
  void setIntent(const QString& intent);
  QString status() const { return status_; }
  QString error() const { return q(bar_.error); }
  const std::optional<QString>& aiError() const { return error_; }
  const AIHistory& history() const { return history_; }
  // The identity of the current run; a fresh one after every start and Stop.
  const UUID& run() const { return run_; }

  const Bar& bar() const { return bar_; }
  QString placeholder() const { return q(bar_.placeholder); }
  QString unavailableMessage() const { return q(bar_.unavailableMessage.value_or("")); }
  bool showsStarters() const { return bar_.showsStarters; }
  // {title, symbol} of each starter chip, in order.
  QVariantList starters() const;
  QString actionTitle() const { return q(bar_.actionTitle); }
  bool showsChangeTools() const { return bar_.showsChangeTools; }
  // {title, symbol, status, instruction} of each change option, in order.
  QVariantList changeOptions() const;
  bool showsHistoryButtons() const { return bar_.showsHistoryButtons; }
  bool canUndo() const { return bar_.canUndo; }
  bool canRedo() const { return bar_.canRedo; }
  bool showsError() const { return bar_.showsError; }
  bool showsFooter() const { return bar_.showsFooter; }
  QString footer() const { return q(bar_.footer); }

  // The Write or Change button and Return in the field: changes the body
  // with the instruction, writes with it, writes a reply without one, or
  // does nothing (see AIWriterRules::submitRoute).
  Q_INVOKABLE void submitAIRequest();
  // Writes a new message or a reply. The writing samples are read off the
  // main thread first; the run starts when they are there (none when the
  // read fails), unless another request or Stop came in the meantime.
  Q_INVOKABLE void writeWithAI(const QString& intent);
  // Changes the body's text (without its signature) as `instruction` says.
  Q_INVOKABLE void changeWithAI(const QString& instruction, const QString& status);
  Q_INVOKABLE void polishWithAI();
  // A starter chip: a reply starter writes at once; a new-message starter
  // fills the field with its phrase and puts the cursor there.
  Q_INVOKABLE void chooseStarter(int index);
  // Stop: the text written so far stays and becomes a version.
  Q_INVOKABLE void stopAI();
  // Undo (-1) or redo (+1) between versions; the subject stays.
  Q_INVOKABLE void stepAIHistory(int delta);
  // Reads the engine's availability and name again (they give no signal).
  Q_INVOKABLE void refresh();
  // Decides the bar again from the composer's state (see Composer).
  void updateBar();

  // The common start of every run: `stream` writes the body (and the subject
  // when `allowsSubject`), `status` says so meanwhile.
  void startAIRun(Stream<std::string> stream, const QString& status, bool allowsSubject);
  // Puts one element (the whole text so far) of the current run into the
  // draft, as its stream does; nothing while no run is current.
  void applyAIText(const std::string& element);

 Q_SIGNALS:
  void intentChanged();
  void barChanged();

 private:
  struct Run;
  static QString q(const std::string& text) { return QString::fromStdString(text); }

  void write(const std::string& intent, const std::vector<std::string>& samples);
  void applyAIText(Run& run, const std::string& element);
  void finish(const std::shared_ptr<Run>& run, std::exception_ptr error);
  void cancelTask();
  void endTask();
  void setError(std::optional<QString> error);
  void historyChanged();
  void readEngine();
  bool isReply() const;
  bool canRequest() const;
  std::string signature() const;

  Composer* composer_;  // owns this
  QPointer<AppModel> app_;
  QString intent_;
  QString status_;
  std::optional<QString> error_;
  UUID run_ = UUID::random();
  std::shared_ptr<Run> task_;  // the current run's, absent when none runs
  StreamBridge<std::string> stream_;
  AIHistory history_;
  // The engine as last read: at the start and end of runs and on refresh().
  std::optional<std::string> unavailable_;
  std::string engineName_;
  // Counts write requests, Stops and runs, so that writing samples read for
  // a request that was overtaken start nothing.
  unsigned requests_ = 0;
  Bar bar_;
};

}  // namespace quillmere
