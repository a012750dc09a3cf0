#pragma once

#include <QObject>
#include <QString>

#include <string>

#include "models/ai/TextGeneration.h"
#include "models/base/StreamBridge.h"

namespace quillmere {

// One AI text on the main thread, for the features that show what a model
// writes (summaries, drafts, rewrites): it follows a stream of the
// text-generation service through a StreamBridge and keeps its latest
// element, which is the whole text so far. A new request replaces the
// running one, and cancelling or destroying this object stops the generation
// behind it (the local model at its next token). Main thread only; needs a
// QCoreApplication.
class GeneratedText : public QObject {
  Q_OBJECT
  // The whole text so far; kept when the generation ends or fails.
  Q_PROPERTY(QString text READ text NOTIFY textChanged)
  Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)
  // The sentence for the user when the generation failed, else empty.
  Q_PROPERTY(QString error READ error NOTIFY errorChanged)

 public:
  using QObject::QObject;

  // Asks the service for a text, replacing any running one.
  void start(TextGeneration& service, const std::string& instructions, const std::string& prompt, int localBudget);
  // Follows a text stream already started, replacing any running one.
  void follow(Stream<std::string> stream);
  // Stops the running generation; the text so far stays.
  Q_INVOKABLE void cancel();

  QString text() const { return text_; }
  bool isRunning() const { return running_; }
  QString error() const { return error_; }

 Q_SIGNALS:
  void textChanged();
  void runningChanged();
  void errorChanged();
  // The stream ended by itself, completely or with an error; not after cancel().
  void finished();

 private:
  void setText(QString text);
  void setRunning(bool running);
  void setError(QString error);

  StreamBridge<std::string> bridge_;
  QString text_;
  bool running_ = false;
  QString error_;
};

}  // namespace quillmere
