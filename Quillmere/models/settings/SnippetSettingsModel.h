#pragma once

#include <functional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include "models/base/Snippet.h"

namespace quillmere {

class AppModel;

// What the Snippets pane shows and does: the application model's snippets
// in their stored order, each edit (a keystroke in a name or a text, an
// added or a deleted snippet) handed to the model as the whole new list,
// which stores it at once. Main thread only; the model must outlive the
// pane (one set later is followed).
class SnippetSettingsModel : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("models/app/AppModel.h")
  Q_PROPERTY(quillmere::AppModel* app READ app WRITE setApp NOTIFY appChanged)
  // Maps of "id", "name", "text", in list order.
  Q_PROPERTY(QVariantList snippets READ snippets NOTIFY snippetsChanged)
  // The snippets' ids: changes only when one is added or removed, so that
  // the fields being typed in stay.
  Q_PROPERTY(QStringList ids READ ids NOTIFY idsChanged)

 public:
  explicit SnippetSettingsModel(QObject* parent = nullptr);

  AppModel* app() const;
  void setApp(AppModel* app);

  QVariantList snippets() const;
  const QStringList& ids() const { return ids_; }
  // One snippet's map; empty when there is none with the id.
  Q_INVOKABLE QVariantMap snippet(const QString& id) const;

  // Texts are stored as typed: no trimming, empty names kept.
  Q_INVOKABLE void setName(const QString& id, const QString& name);
  Q_INVOKABLE void setText(const QString& id, const QString& text);
  // Every snippet with the id goes; no confirmation.
  Q_INVOKABLE void remove(const QString& id);
  // "New snippet" with an empty text, last.
  Q_INVOKABLE void add();

 Q_SIGNALS:
  void appChanged();
  void snippetsChanged();
  void idsChanged();

 private:
  void change(const std::function<void(std::vector<Snippet>&)>& edit);
  void follow();

  QPointer<AppModel> app_;
  QStringList ids_;
};

}  // namespace quillmere
