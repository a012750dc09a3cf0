/*
 * Turns the assistant's chats into the flat list of heading and chat rows that the panel draws.
 * The setters and the assistant's two change signals all lead to refresh(), which rebuilds the
 * rows from scratch. The user's actions go straight to the assistant and touch no rows here, so
 * the list follows once the assistant signals a change.
 */
#include "models/assistant/HistoryPanelModel.h"

#include <QVariantMap>

#include "models/app/AppModel.h"
#include "models/app/Assistant.h"

namespace quillmere {

HistoryPanelModel::HistoryPanelModel(QObject* parent) : QObject(parent) {}
HistoryPanelModel::~HistoryPanelModel() = default;

void HistoryPanelModel::setApp(AppModel* app) {
  if (app_ == app) return;
  // Without this the assistant of the previous application model would go on calling refresh().
  if (app_) disconnect(app_->assistant(), nullptr, this, nullptr);
  app_ = app;
  // The search depends on the application's locale, so it is made anew with each one. refresh()
  // uses it unchecked whenever app_ is set.
  search_.reset();
  if (app_) {
    search_ = std::make_unique<ChatSearch>(app_->calendar().localeID());
    connect(app_->assistant(), &Assistant::chatsChanged, this, &HistoryPanelModel::refresh);
    connect(app_->assistant(), &Assistant::currentChatIDChanged, this, &HistoryPanelModel::refresh);
  }
  Q_EMIT appChanged();
  refresh();
}

void HistoryPanelModel::setQuery(const QString& query) {
  if (query_ == query) return;
  query_ = query;
  Q_EMIT queryChanged();
  refresh();
}

QString HistoryPanelModel::emptyTitle() const { return QString::fromStdString(ChatHistory::emptyTitle(hasChats_)); }

QString HistoryPanelModel::emptyDetail() const {
  if (hasChats_) return {};
  return QString::fromUtf8(ChatHistory::kEmptyDetail.data(), ChatHistory::kEmptyDetail.size());
}

void HistoryPanelModel::refresh() {
  groups_.clear();
  QVariantList rows;
  bool hasChats = false;
  if (app_) {
    const Assistant& assistant = *app_->assistant();
    const auto& chats = assistant.chats();
    // Taken before the search filters, so a search without matches gives isEmpty and hasChats both
    // true, and the empty texts can tell that from having no chats.
    hasChats = !chats.empty();
    // Read once, so that the groups and the row dates are reckoned from the same moment.
    const Date now = app_->now();
    const Calendar calendar = app_->calendar();
    groups_ = ChatHistory::groups(search_->filter(chats, query_.toStdString()), now, calendar);
    const std::string current = assistant.currentChatID() ? assistant.currentChatID()->uuidString() : std::string();
    for (const ChatHistory::Group& group : groups_) {
      const QString title = QString::fromStdString(group.title);
      rows.append(QVariantMap{{"key", QStringLiteral("header:") + title}, {"kind", QStringLiteral("header")}, {"title", title}});
      for (const AssistantChat* chat : group.chats) {
        const std::string id = chat->id.uuidString();
        rows.append(QVariantMap{{"key", QStringLiteral("chat:") + QString::fromStdString(id)},
                                {"kind", QStringLiteral("chat")},
                                {"id", QString::fromStdString(id)},
                                {"title", QString::fromStdString(chat->title)},
                                {"date", QString::fromStdString(ChatHistory::rowDate(chat->updated, now, calendar))},
                                {"isCurrent", !current.empty() && id == current}});
      }
    }
  }
  rows_->setRecords(rows);
  isEmpty_ = groups_.empty();
  hasChats_ = hasChats;
  // Comes last because the getters behind this signal read the two flags just set.
  Q_EMIT rowsChanged();
}

void HistoryPanelModel::close() {
  if (app_) app_->assistant()->setShowsHistory(false);
}

// An id that matches no chat does nothing and leaves the panel open.
void HistoryPanelModel::open(const QString& id) {
  if (!app_) return;
  for (const AssistantChat& chat : app_->assistant()->chats()) {
    if (QString::fromStdString(chat.id.uuidString()) != id) continue;
    app_->assistant()->open(chat);
    close();
    return;
  }
}

void HistoryPanelModel::remove(const QString& id) {
  if (!app_) return;
  // Text that does not parse as a UUID is ignored.
  if (auto uuid = UUID::parse(id.toStdString())) app_->assistant()->remove(*uuid);
}

void HistoryPanelModel::newChat() {
  if (!app_) return;
  app_->assistant()->newChat();
  close();
}

void HistoryPanelModel::deleteAll() {
  if (app_) app_->assistant()->deleteAll();
}

AppModel* HistoryPanelModel::app() const { return app_; }

}  // namespace quillmere
