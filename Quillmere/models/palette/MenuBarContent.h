#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QVariantList>

#include "model/Date.h"
#include "models/base/RecordListModel.h"
#include "model/ThreadSummary.h"
#include "store/MailboxCounts.h"

namespace quillmere {

class AppModel;

// What the tray panel shows, decided from the model's snapshot: up to two
// fresh sign-in codes, the newest unread conversations of the chosen tab
// (People, Updates or All, kept in the "menuBarTab" setting), counts, the
// subtitle and the status; and the commands its controls run. It reads only
// the snapshot's newest unread conversations (at most 24) and ready-made
// counts: no store query runs from here. Main thread.
class MenuBarContent : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString tab READ tabName WRITE selectTab NOTIFY changed)
  Q_PROPERTY(QVariantList tabs READ tabsValue NOTIFY changed)
  // codesValue() and rowsValue() as list models (by id), kept in step with
  // `changed`.
  Q_PROPERTY(quillmere::RecordListModel* codes READ codesModel CONSTANT)
  Q_PROPERTY(quillmere::RecordListModel* rows READ rowsModel CONSTANT)
  Q_PROPERTY(int moreCount READ moreCount NOTIFY changed)
  Q_PROPERTY(QString moreText READ moreText NOTIFY changed)
  Q_PROPERTY(QString subtitle READ subtitleText NOTIFY changed)
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
  Q_PROPERTY(QString emptySymbol READ emptySymbol NOTIFY changed)
  Q_PROPERTY(QVariantMap status READ statusValue NOTIFY changed)

 public:
  enum class Tab { people, updates, all };

  struct CodePair {
    ThreadSummary thread;
    std::string code;
  };

  static constexpr double kFreshCodeSeconds = 1200;
  static constexpr int kMaxCodes = 2;
  static constexpr int kMaxRows = 6;

  explicit MenuBarContent(AppModel* model, QObject* parent = nullptr);

  // ---- The rules, pure ----
  // The stored text as a tab: anything but the three names is People.
  static Tab parseTab(const std::string& stored);
  static std::string rawValue(Tab tab);
  static std::string title(Tab tab);
  // Conversations younger than 20 minutes (or dated ahead) whose subject
  // or snippet holds a code, in order, at most two.
  static std::vector<CodePair> codes(const std::vector<ThreadSummary>& latestUnread, Date now);
  // The conversations of the tab, without those shown as code cards.
  static std::vector<ThreadSummary> threads(Tab tab, const std::vector<ThreadSummary>& latestUnread,
                                            const std::set<std::string>& people,
                                            const std::vector<CodePair>& codes);
  static int count(Tab tab, const MailboxCounts& counts, int totalInboxUnread);
  // "All caught up", or "<p> from people" and "<u> update(s)" joined by " · ".
  static std::string subtitle(int people, int updates);
  // The number, "999+" from 1000 on.
  static std::string countText(int count);

  // ---- For the view ----
  Tab tab() const;
  QString tabName() const { return QString::fromStdString(rawValue(tab())); }
  // Stores the tab's name under "menuBarTab".
  void selectTab(const QString& name);
  QVariantList tabsValue() const;
  QVariantList codesValue() const;
  QVariantList rowsValue() const;
  RecordListModel* codesModel() const { return codes_; }
  RecordListModel* rowsModel() const { return rows_; }
  // The selected tab's unread count less the rows shown (at least 0).
  int moreCount() const;
  QString moreText() const;
  QString subtitleText() const;
  QString emptyText() const;
  QString emptySymbol() const;
  QVariantMap statusValue() const;

  // ---- Commands ----
  // A full sync of every account; nothing without an engine.
  Q_INVOKABLE void checkForNewMail();
  Q_INVOKABLE void newMessage();
  Q_INVOKABLE void openConversation(const QString& id);
  Q_INVOKABLE void archive(const QString& id);
  Q_INVOKABLE void markRead(const QString& id);
  Q_INVOKABLE void copyCode(const QString& id);
  // Opens the main window, on the tab's inbox split for People and Updates.
  Q_INVOKABLE void showMore();
  Q_INVOKABLE void openMainWindow();
  Q_INVOKABLE void openSettings();
  Q_INVOKABLE void quit();

 Q_SIGNALS:
  void changed();
  // The shell brings the main window forward and closes the panel.
  void mainWindowRequested();
  // The shell opens the settings window; the panel stays.
  void settingsRequested();
  void quitRequested();

 private:
  std::vector<CodePair> currentCodes() const;
  std::vector<ThreadSummary> currentThreads() const;
  std::optional<ThreadSummary> find(const QString& id) const;
  QVariantMap rowValue(const ThreadSummary& thread) const;
  void refreshLists();

  AppModel* model_;
  RecordListModel* codes_ =
      new RecordListModel({"id", "name", "senderName", "email", "code", "accessibleText"}, QStringLiteral("id"), this);
  RecordListModel* rows_ = new RecordListModel(
      {"id", "name", "senderName", "email", "subject", "snippet", "date", "accountColor"}, QStringLiteral("id"), this);
};

}  // namespace quillmere
