/*
 * Presents the application model's snippets to the settings pane and writes edits back. No snippet
 * is stored here: reads go to the application model, and each edit copies its list, alters the
 * copy and hands it back whole. The model's change signal then leads to follow(), which tells the
 * view what to refresh. Only the list of ids is kept, to tell an added or removed snippet from a
 * changed text.
 */
#include "models/settings/SnippetSettingsModel.h"

#include <QVariantMap>

#include "models/app/AppModel.h"

namespace quillmere {

namespace {

QString idText(const Snippet& snippet) { return QString::fromStdString(snippet.id.uuidString()); }

QVariantMap mapOf(const Snippet& snippet) {
  return {{"id", idText(snippet)},
          {"name", QString::fromStdString(snippet.name)},
          {"text", QString::fromStdString(snippet.text)}};
}

}  // namespace

SnippetSettingsModel::SnippetSettingsModel(QObject* parent) : QObject(parent) {}

void SnippetSettingsModel::setApp(AppModel* app) {
  if (app_ == app) return;
  // Without this, changes in the former model would still reach follow().
  if (app_) app_->disconnect(this);
  app_ = app;
  if (app_) connect(app_, &AppModel::snippetsChanged, this, &SnippetSettingsModel::follow);
  Q_EMIT appChanged();
  follow();
}

void SnippetSettingsModel::follow() {
  QStringList ids;
  if (app_)
    for (const auto& snippet : app_->snippets()) ids.append(idText(snippet));
  // Sent on each call, since a name or text may have changed while the ids did not. Typing in a
  // field leaves the ids equal and stops at the next line.
  Q_EMIT snippetsChanged();
  if (ids == ids_) return;
  // Stored before the signal, so that a receiver reading ids() gets the new list.
  ids_ = std::move(ids);
  Q_EMIT idsChanged();
}

QVariantList SnippetSettingsModel::snippets() const {
  QVariantList list;
  if (!app_) return list;
  for (const auto& snippet : app_->snippets()) list.append(mapOf(snippet));
  return list;
}

QVariantMap SnippetSettingsModel::snippet(const QString& id) const {
  if (!app_) return {};
  const std::string key = id.toStdString();
  for (const auto& snippet : app_->snippets())
    if (snippet.id.uuidString() == key) return mapOf(snippet);
  return {};
}

void SnippetSettingsModel::change(const std::function<void(std::vector<Snippet>&)>& edit) {
  if (!app_) return;
  // A copy: the model's own list stays as it is until setSnippets takes the edited one. An id that
  // matches nothing still hands back an equal list.
  auto snippets = app_->snippets();
  edit(snippets);
  app_->setSnippets(std::move(snippets));
}

void SnippetSettingsModel::setName(const QString& id, const QString& name) {
  const std::string key = id.toStdString();
  change([&](std::vector<Snippet>& snippets) {
    for (auto& snippet : snippets)
      if (snippet.id.uuidString() == key) snippet.name = name.toStdString();
  });
}

void SnippetSettingsModel::setText(const QString& id, const QString& text) {
  const std::string key = id.toStdString();
  change([&](std::vector<Snippet>& snippets) {
    for (auto& snippet : snippets)
      if (snippet.id.uuidString() == key) snippet.text = text.toStdString();
  });
}

void SnippetSettingsModel::remove(const QString& id) {
  const std::string key = id.toStdString();
  change([&](std::vector<Snippet>& snippets) {
    std::erase_if(snippets, [&](const Snippet& snippet) { return snippet.id.uuidString() == key; });
  });
}

void SnippetSettingsModel::add() {
  // The random id is what tells two added snippets apart, as their name and text are the same.
  change([](std::vector<Snippet>& snippets) { snippets.push_back(Snippet{UUID::random(), "New snippet", ""}); });
}

AppModel* SnippetSettingsModel::app() const { return app_; }

}  // namespace quillmere
