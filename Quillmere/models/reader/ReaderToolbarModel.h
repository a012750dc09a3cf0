#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/ThreadSummary.h"
#include "models/app/MenuRow.h"
#include "models/commands/Command.h"

namespace quillmere {

class AppModel;

// The reader's toolbar over the open conversation: Reply with Reply All and
// Forward, Archive (or Move to Inbox), Delete, the folder menu, Snooze, the
// assistant button and the More menu. It keeps no state: it is rebuilt from
// the application model whenever what it reads changes, and each action
// acts on the conversation as it was at the last rebuild. It binds no keys;
// its help texts name the keys the application binds. With no translation
// service on this platform the More menu offers no "Translate…".
//
// Menus are lists of MenuRow values: kind "header" (a section title),
// "item", "separator" or "submenu" (with its entries in items); run(id)
// performs an item. Main thread only; the
// application model must outlive it.
class ReaderToolbarModel : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("models/app/AppModel.h")
  Q_PROPERTY(quillmere::AppModel* app READ app WRITE setApp NOTIFY appChanged)
  // A conversation is open and no composer fills the reader.
  Q_PROPERTY(bool hasItems READ hasItems NOTIFY changed)
  Q_PROPERTY(QString replyHelp READ replyHelp CONSTANT)
  // Reply All and Forward, under the Reply button's arrow.
  Q_PROPERTY(QList<quillmere::MenuRow> replyMenu READ replyMenu NOTIFY changed)
  Q_PROPERTY(QString deleteHelp READ deleteHelp CONSTANT)
  Q_PROPERTY(QString snoozeHelp READ snoozeHelp CONSTANT)
  Q_PROPERTY(QString moreHelp READ moreHelp CONSTANT)
  Q_PROPERTY(QString archiveTitle READ archiveTitle NOTIFY changed)
  Q_PROPERTY(QString archiveSymbol READ archiveSymbol NOTIFY changed)
  Q_PROPERTY(QString archiveHelp READ archiveHelp NOTIFY changed)
  Q_PROPERTY(QString folderTitle READ folderTitle NOTIFY changed)
  Q_PROPERTY(QString folderSymbol READ folderSymbol NOTIFY changed)
  Q_PROPERTY(QString folderHelp READ folderHelp NOTIFY changed)
  Q_PROPERTY(QList<quillmere::MenuRow> folderMenu READ folderMenu NOTIFY changed)
  Q_PROPERTY(QList<quillmere::MenuRow> snoozeMenu READ snoozeMenu NOTIFY changed)
  Q_PROPERTY(QList<quillmere::MenuRow> moreMenu READ moreMenu NOTIFY changed)
  Q_PROPERTY(bool assistantShown READ assistantShown NOTIFY changed)
  Q_PROPERTY(QString assistantHelp READ assistantHelp NOTIFY changed)

 public:
  static constexpr const char* kReplyHelp = "Reply (R) \u00B7 Reply All (A) \u00B7 Forward (F)";
  static constexpr const char* kDeleteHelp = "Move to Trash (#)";
  static constexpr const char* kSnoozeHelp = "Snooze: hide it until later, then bring it back";
  static constexpr const char* kMoreHelp =
      "Star, mark as unread, pin, remind me, add to Calendar or Reminders, translate";

  // One menu entry; `run` performs an item.
  struct Entry {
    std::string kind;  // "header", "item", "separator" or "submenu"
    std::string title;
    std::string symbol;
    std::string id;
    std::vector<Entry> items;  // of a submenu
    std::function<void()> run;
  };

  explicit ReaderToolbarModel(QObject* parent = nullptr);

  AppModel* app() const;
  void setApp(AppModel* app);

  bool hasItems() const { return thread_.has_value(); }
  const std::optional<ThreadSummary>& thread() const { return thread_; }
  // Move to Inbox takes Archive's place in the mailboxes out of the inbox.
  bool showsMoveToInbox() const;
  // Archive, or Move to Inbox where mail is put back.
  CommandID archiveCommand() const;
  QString replyHelp() const { return QString::fromUtf8(kReplyHelp); }
  QString deleteHelp() const { return QString::fromUtf8(kDeleteHelp); }
  QString snoozeHelp() const { return QString::fromUtf8(kSnoozeHelp); }
  QString moreHelp() const { return QString::fromUtf8(kMoreHelp); }
  QString archiveTitle() const;
  QString archiveSymbol() const;
  QString archiveHelp() const;
  // The conversation's account keeps labels (Gmail); an unknown account
  // keeps folders.
  bool usesLabels() const { return usesLabels_; }
  QString folderTitle() const { return usesLabels_ ? QStringLiteral("Label") : QStringLiteral("Move"); }
  QString folderSymbol() const { return usesLabels_ ? QStringLiteral("tag") : QStringLiteral("folder"); }
  QString folderHelp() const;
  const std::vector<Entry>& replyEntries() const { return reply_; }
  const std::vector<Entry>& folderEntries() const { return folder_; }
  const std::vector<Entry>& snoozeEntries() const { return snooze_; }
  const std::vector<Entry>& moreEntries() const { return more_; }
  MenuRows replyMenu() const { return toMenu(reply_); }
  MenuRows folderMenu() const { return toMenu(folder_); }
  MenuRows snoozeMenu() const { return toMenu(snooze_); }
  MenuRows moreMenu() const { return toMenu(more_); }
  bool assistantShown() const;
  QString assistantHelp() const;

  Q_INVOKABLE void reply();
  // Archive, or Move to Inbox.
  Q_INVOKABLE void archive();
  Q_INVOKABLE void moveToTrash();
  Q_INVOKABLE void toggleAssistant();
  // Performs the menu item with the id; an unknown id does nothing.
  Q_INVOKABLE void run(const QString& id);

 Q_SIGNALS:
  void appChanged();
  void changed();

 private:
  void rebuild();
  std::vector<Entry> buildFolderMenu(const ThreadSummary& thread) const;
  std::vector<Entry> buildSnoozeMenu(const ThreadSummary& thread) const;
  std::vector<Entry> buildMoreMenu(const ThreadSummary& thread) const;
  static MenuRows toMenu(const std::vector<Entry>& entries);

  QPointer<AppModel> app_;
  std::vector<QMetaObject::Connection> connections_;
  std::optional<ThreadSummary> thread_;  // as of the last rebuild
  bool usesLabels_ = false;
  std::vector<Entry> reply_;
  std::vector<Entry> folder_;
  std::vector<Entry> snooze_;
  std::vector<Entry> more_;
};

}  // namespace quillmere
