/*
 * Mirrors a text stream into properties, with setters that signal only real changes.
 */
#include "models/ai/GeneratedText.h"

#include "engine/UserMessage.h"

namespace quillmere {

void GeneratedText::start(TextGeneration& service, const std::string& instructions, const std::string& prompt,
                          int localBudget) {
  follow(service.generate(instructions, prompt, localBudget));
}

void GeneratedText::follow(Stream<std::string> stream) {
  // Cleared first, so a new request never shows the previous text or error beside its running
  // state.
  setText({});
  setError({});
  setRunning(true);
  bridge_.follow(
      this, std::move(stream), [this](std::string text) { setText(QString::fromStdString(text)); },
      [this](std::exception_ptr failure) {
        // A null failure means the stream ended normally.
        if (failure) setError(QString::fromStdString(userMessage(failure)));
        // Set before finished() is emitted, so its listeners see the final state.
        setRunning(false);
        Q_EMIT finished();
      });
}

void GeneratedText::cancel() {
  bridge_.cancel();
  setRunning(false);
}

void GeneratedText::setText(QString text) {
  if (text == text_) return;
  text_ = std::move(text);
  Q_EMIT textChanged();
}

void GeneratedText::setRunning(bool running) {
  if (running == running_) return;
  running_ = running;
  Q_EMIT runningChanged();
}

void GeneratedText::setError(QString error) {
  if (error == error_) return;
  error_ = std::move(error);
  Q_EMIT errorChanged();
}

}  // namespace quillmere
