#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include "models/app/Mailbox.h"
#include "models/base/RecordListModel.h"

namespace quillmere {

class AppModel;

// What the sidebar shows and does: the account picker, the assistant and
// subscriptions rows, the mailboxes with the More group, the account rows
// with their counts and warnings, and the footer. It keeps no mail state:
// every value is derived from the application model, and every command
// changes a model property or calls a model operation. Its own state is the
// two disclosure settings ("sidebarMoreExpanded", "sidebarAccountsExpanded").
//
// Rows are plain maps for the views:
//   mailbox: mailbox (raw value), title, symbol, starTinted, isSelected,
//            count, countText (locale digit grouping, "" for none)
//   account: id, name, address, provider (raw value), colorIndex, showsDot,
//            isSelected, count, countText, warning ("" for none), tooltip,
//            accessibleValue
// Each property (the picker's and the footer's as a group) notifies only
// when its value changed: the views bound to the others are not re-read,
// so a search, which moves only the mailbox selection, leaves the account
// rows and the folder list alone. Main thread only;
// the application model must outlive it (a model set later is followed).
class SidebarModel : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("models/app/AppModel.h")
  Q_PROPERTY(quillmere::AppModel* app READ app WRITE setApp NOTIFY appChanged)
  Q_PROPERTY(QString pickerTitle READ pickerTitle NOTIFY pickerChanged)
  Q_PROPERTY(QVariantList accountChoices READ accountChoices NOTIFY pickerChanged)
  Q_PROPERTY(bool assistantSelected READ assistantSelected NOTIFY assistantSelectedChanged)
  Q_PROPERTY(bool subscriptionsSelected READ subscriptionsSelected NOTIFY subscriptionsSelectedChanged)
  Q_PROPERTY(QVariantList mainMailboxes READ mainMailboxes NOTIFY mailboxesChanged)
  Q_PROPERTY(QVariantList moreMailboxes READ moreMailboxes NOTIFY mailboxesChanged)
  Q_PROPERTY(bool moreExpanded READ moreExpanded NOTIFY moreExpandedChanged)
  Q_PROPERTY(bool moreOpen READ moreOpen NOTIFY moreOpenChanged)
  Q_PROPERTY(bool accountsExpanded READ accountsExpanded NOTIFY accountsExpandedChanged)
  Q_PROPERTY(bool hasAccounts READ hasAccounts NOTIFY hasAccountsChanged)
  Q_PROPERTY(quillmere::RecordListModel* accountRows READ accountRowsModel CONSTANT)
  Q_PROPERTY(bool isDemo READ isDemo NOTIFY isDemoChanged)
  Q_PROPERTY(QString footerTitle READ footerTitle NOTIFY footerChanged)
  Q_PROPERTY(QString footerName READ footerName NOTIFY footerChanged)
  Q_PROPERTY(QString footerEmail READ footerEmail NOTIFY footerChanged)
  Q_PROPERTY(QVariantMap status READ status NOTIFY statusChanged)

 public:
  explicit SidebarModel(QObject* parent = nullptr);
  explicit SidebarModel(AppModel* app, QObject* parent = nullptr);

  AppModel* app() const;
  void setApp(AppModel* app);

  QString pickerTitle() const { return state_.pickerTitle; }
  QVariantList accountChoices() const { return state_.accountChoices; }
  bool assistantSelected() const { return state_.assistantSelected; }
  bool subscriptionsSelected() const { return state_.subscriptionsSelected; }
  QVariantList mainMailboxes() const { return state_.mainMailboxes; }
  QVariantList moreMailboxes() const { return state_.moreMailboxes; }
  bool moreExpanded() const { return state_.moreExpanded; }
  // The stored setting, or one of the three mailboxes under More is the
  // selected row; the second opens the group without touching the setting.
  bool moreOpen() const { return state_.moreOpen; }
  bool accountsExpanded() const { return state_.accountsExpanded; }
  bool hasAccounts() const { return state_.hasAccounts; }
  QVariantList accountRows() const { return state_.accountRows; }
  // accountRows() as a list model (by id), so a new count redraws one row.
  RecordListModel* accountRowsModel() const { return accountRows_; }
  bool isDemo() const { return state_.isDemo; }
  // The first account (whatever the filter): its display name, else its
  // address, else "Quillmere" without one.
  QString footerTitle() const { return state_.footerTitle; }
  QString footerName() const { return state_.footerName; }
  // "?" without an account.
  QString footerEmail() const { return state_.footerEmail; }
  // The model's status line: text, tone, isBusy.
  QVariantMap status() const { return state_.status; }

  // A mailbox row is selected while its mailbox is listed, no folder is
  // shown, the search text parses to an empty query and neither the
  // assistant nor the subscriptions view is open.
  bool isMailboxSelected(Mailbox mailbox) const;

  // Commands (raw mailbox values; "" for "All Accounts").
  Q_INVOKABLE void selectMailbox(const QString& mailbox);
  Q_INVOKABLE void openAssistant();
  Q_INVOKABLE void openSubscriptions();
  Q_INVOKABLE void chooseAccount(const QString& accountID);
  Q_INVOKABLE void toggleAccount(const QString& accountID);
  // Shows the inbox and marks its conversations read, waiting for the
  // inbox's list when another list was on screen.
  Q_INVOKABLE void markInboxRead();
  // A full sync of every account; nothing without an engine.
  Q_INVOKABLE void checkForNewMail();
  Q_INVOKABLE void addAccount();
  Q_INVOKABLE void newMessage();
  Q_INVOKABLE void toggleMoreExpanded();
  Q_INVOKABLE void toggleAccountsExpanded();

 Q_SIGNALS:
  void appChanged();
  // One or more of the derived values changed, after their own signals.
  void changed();
  void pickerChanged();
  void assistantSelectedChanged();
  void subscriptionsSelectedChanged();
  void mailboxesChanged();
  void moreExpandedChanged();
  void moreOpenChanged();
  void accountsExpandedChanged();
  void hasAccountsChanged();
  void accountRowsChanged();
  void isDemoChanged();
  void footerChanged();
  void statusChanged();
  // The settings window is wanted (the sidebar's menus and gear button);
  // the window that hosts the sidebar opens it.
  void settingsRequested();

 private:
  struct State {
    QString pickerTitle;
    QVariantList accountChoices;
    bool assistantSelected = false;
    bool subscriptionsSelected = false;
    QVariantList mainMailboxes;
    QVariantList moreMailboxes;
    bool moreExpanded = false;
    bool moreOpen = false;
    bool accountsExpanded = true;
    bool hasAccounts = false;
    QVariantList accountRows;
    bool isDemo = false;
    QString footerTitle;
    QString footerName;
    QString footerEmail;
    QVariantMap status;
    bool operator==(const State&) const = default;
  };

  void refresh();
  QVariantMap mailboxRow(Mailbox mailbox) const;
  QVariantList accountRowsNow() const;

  QPointer<AppModel> app_;
  QMetaObject::Connection pendingMark_;
  State state_;
  RecordListModel* accountRows_ = new RecordListModel({"id", "name", "address", "provider", "colorIndex", "showsDot",
                                                       "isSelected", "count", "countText", "warning", "tooltip",
                                                       "accessibleValue"},
                                                      QStringLiteral("id"), this);
};

// A count as the sidebar shows it: "" for none (0 or less), else the
// number in the current locale's digit grouping.
QString countText(int count);

}  // namespace quillmere
