#pragma once

#include <QJSValue>
#include <QJsonValue>
#include <QObject>
#include <QString>

namespace quillmere {

// Receives the page's reports from the application's script world: its
// height, and where the keyboard is among its links.
class MessageHeightBridge : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  // `page` is the URL of the page that reports.
  Q_INVOKABLE void postMessage(const QJsonValue& message, const QString& page) { Q_EMIT posted(message, page); }
  // Where the keyboard is in the page (MessageWebPage::keyboardScript).
  Q_INVOKABLE void postFocus(const QJsonValue& message, const QString& page) { Q_EMIT focusPosted(message, page); }
  // The answer of the fallback measurement (a number, or anything else when
  // it failed), called from C++ through the engine.
  Q_INVOKABLE void measured(const QJSValue& value) { Q_EMIT measuredValue(value); }

 Q_SIGNALS:
  void posted(const QJsonValue& message, const QString& page);
  void focusPosted(const QJsonValue& message, const QString& page);
  void measuredValue(const QJSValue& value);
};

}  // namespace quillmere
