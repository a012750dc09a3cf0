// The composer, full and docked: its fields, dialogs and marks, its bottom
// bar with its menus, panel and chips, the quote, and the AI writer in
// each of its states.
#include "app/tour/Tour.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QQuickWindow>

#include <filesystem>

#include "app/QuillmereApp.h"
#include "local-model/LocalModelError.h"
#include "models/ai/TextGeneration.h"
#include "models/composer/ComposerHost.h"

namespace quillmere::tour {

namespace {

// Can be null, so each caller tests it before use and otherwise leaves the window as it is.
ComposerView* composerOf(QuillmereApp& app) { return ComposerHost::of(&app.model())->composer(); }

// A language model for the writer's screens: every request writes `pieces`
// one after the other and then finishes, fails, or (writing) stays open.
class WriterGeneration : public TextGeneration {
 public:
  enum class Ending { finish, fail, stayOpen };
  WriterGeneration(Ending ending, std::vector<std::string> pieces) : ending_(ending), pieces_(std::move(pieces)) {}
  std::optional<std::string> unavailableMessage() const override { return std::nullopt; }
  std::string engineName() const override { return catalogModelName(); }
  Stream<std::string> generate(const std::string&, const std::string&, int) override {
    auto [stream, producer] = Stream<std::string>::make();
    // Grows across the loop, so each yield carries everything written so far and not just the new
    // piece. The second yield, for example, holds the subject, the greeting and "Here are the
    // numbers ".
    std::string text;
    // A failing model fails before it writes anything.
    for (const auto& piece : pieces_)
      if (ending_ != Ending::fail) producer.yield(text += piece);
    if (ending_ == Ending::finish) producer.finish();
    if (ending_ == Ending::fail)
      producer.fail(std::make_exception_ptr(LocalModelError(LocalModelError::Kind::contextFailed)));
    if (ending_ == Ending::stayOpen) open_.push_back(producer);
    return std::move(stream);
  }

 private:
  Ending ending_;
  std::vector<std::string> pieces_;
  // Producers of the runs left open, kept as long as this object lives. Such a stream is neither
  // finished nor failed.
  std::vector<Stream<std::string>::Producer> open_;
};

// The pieces are the same for each ending. With `fail` none of them is written, and with
// `stayOpen` all four are, without the end that would follow.
std::shared_ptr<WriterGeneration> writerGeneration(WriterGeneration::Ending ending) {
  return std::make_shared<WriterGeneration>(
      ending, std::vector<std::string>{"Subject: Quarterly numbers\n\nHi Priya,\n\n", "Here are the numbers ",
                                       "for Thursday's call. Revenue came in at $4.2M, ",
                                       "up 8% on last quarter.\n\nBest,\nAlex"});
}

// The writer asked by `ask`, its window once the run has written or ended.
std::function<QQuickWindow*(QuillmereApp&)> writerAsked(std::function<void(AIWriter&)> ask,
                                                        bool writing = false) {
  // The wait processes events itself, since it blocks the thread that would otherwise do so. With
  // `writing` it stops at the first text in the body; without, it needs the run to be over and an
  // entry in the history. A run that leaves no entry therefore waits out the full 5 seconds, and
  // the window is returned all the same.
  return [ask = std::move(ask), writing](QuillmereApp& app) {
    settle(20);
    if (auto* view = composerOf(app)) {
      ask(*view->writer());
      for (QDeadlineTimer deadline(5000);
           !deadline.hasExpired() && (writing ? view->body().isEmpty() : view->isWriting() || view->writer()->history().count() == 0);)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    settle(30);
    return app.mainWindow();
  };
}

// Runs the writer twice, then steps back in its history, so that the screen shows an earlier entry
// with a later one after it. The second wait asks for three entries because the first run has
// already left at least one: a test for a non-empty history would pass before the polish had added
// anything.
QQuickWindow* writtenThenChanged(QuillmereApp& app) {
  writerAsked([](AIWriter& writer) { writer.writeWithAI(QStringLiteral("send Priya the quarterly numbers")); })(app);
  auto* view = composerOf(app);
  if (!view) return app.mainWindow();
  view->writer()->polishWithAI();
  for (QDeadlineTimer deadline(5000); !deadline.hasExpired() && (view->isWriting() || view->writer()->history().count() < 3);)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  view->writer()->stepAIHistory(-1);
  settle(30);
  return app.mainWindow();
}

QQuickWindow* fromMenuOpen(QuillmereApp& app) { return clickNamed("fromPicker")(app); }

QQuickWindow* narrowWindow(QuillmereApp& app) {
  app.mainWindow()->resize(1000, app.mainWindow()->height());
  settle(40);
  return app.mainWindow();
}

// A netbook's 1024x600 screen, whose room the window's minimum gives way
// to (as WindowPlacement makes it there).
QQuickWindow* netbookWindow(QuillmereApp& app) {
  QQuickWindow* window = app.mainWindow();
  // boundedTo takes the smaller of each dimension, so a minimum of 1100x580 would become 1024x580.
  // This comes before the resize so that a larger minimum can't hold the window above the
  // netbook's size.
  window->setMinimumSize(window->minimumSize().boundedTo(QSize(1024, 600)));
  window->resize(1024, 600);
  settle(40);
  return window;
}

}  // namespace

// Settles before asking for the composer, which the new message has yet to open. Other setups here
// build on this one and add files or a follow-up.
void newMessageWriting(AppModel& model) {
  model.newMessage();
  settle();
  if (auto* view = ComposerHost::of(&model)->composer()) {
    view->setTo(QStringLiteral("Priya Shah <priya@northwindlabs.com>"));
    view->setSubject(QStringLiteral("Quarterly numbers for Thursday"));
  }
}

// A reply to all of the newest conversation, docked, with Cc and Bcc shown.
void dockedReply(AppModel& model) {
  if (model.threads().empty()) return;
  model.setSelectedThreadID(model.threads().front().id());
  // The messages arrive some time after the selection, so wait for them before replying. After 5
  // seconds the reply goes ahead without them.
  for (QDeadlineTimer deadline(5000); !deadline.hasExpired() && model.messages().empty();)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  model.reply(true);
  settle();
  if (auto* view = ComposerHost::of(&model)->composer()) {
    // Added to the recipients the reply already has, not put in their place. The three new ones
    // mix named addresses with a bare one and make the field long.
    view->setTo(view->to() + QStringLiteral(", Marcus Lee <marcus@northwindlabs.com>, dana@studio.example, "
                                            "Sam Ortiz <sam@example.com>"));
    view->showCcAndBcc();
  }
}

// Settles once so that the composer is there to change, and again so that the change is drawn
// before the window is captured.
QQuickWindow* withComposer(QuillmereApp& app, const std::function<void(ComposerView&)>& change) {
  settle(20);
  if (auto* view = composerOf(app)) change(*view);
  settle(20);
  return app.mainWindow();
}

// A new message with two attachments (small files written for the tour).
void newMessageWithFiles(AppModel& model) {
  newMessageWriting(model);
  QDir dir(QDir::temp().filePath(QStringLiteral("quillmere-tour-files")));
  dir.mkpath(QStringLiteral("."));
  std::vector<std::filesystem::path> paths;
  // The elements must all deduce to the same pair type for this list to compile, here a C string
  // and an int. The sizes are in bytes: 184'320 is 180 KiB, 2'411'724 about 2.3 MiB, and "notes"
  // is an empty file with no extension.
  for (auto [name, size] : {std::pair{"Q3 revenue.pdf", 184'320}, std::pair{"Site photo.jpg", 2'411'724},
                            std::pair{"notes", 0}}) {
    // Closed at the end of each pass, so the files have their full size on disk before they are
    // attached.
    QFile file(dir.filePath(QString::fromUtf8(name)));
    if (file.open(QIODevice::WriteOnly)) file.write(QByteArray(size, 'x'));
    paths.emplace_back(file.fileName().toStdString());
  }
  if (auto* view = ComposerHost::of(&model)->composer()) view->attachPaths(paths);
  // Whatever the composer needs from the files' contents, it must have taken by the time
  // attachPaths returns.
  dir.removeRecursively();
}

// In each entry the first function prepares the model and the second, where there is one, works on
// the composer the first has opened, so it has to run after it. The last value, where given, is
// the model that answers the AI writer.
Screens composerScreens() {
  Screens screens;
  // The composer, full and docked, and its dialogs and marks.
  screens.push_back({"composer-new", true, 0, newMessageWriting});
  screens.push_back({"composer-docked-reply", true, 0, dockedReply});
  screens.push_back({"composer-recipient-error", true, 0, newMessageWriting, [](QuillmereApp& app) {
                       return withComposer(app, [](ComposerView& view) {
                         view.setTo(QStringLiteral("priya"));
                         // Set directly, without trying to send, so the wording has to match the
                         // recipient typed above.
                         view.setRecipientError(QStringLiteral("\u201Cpriya\u201D isn't a complete email address."));
                       });
                     }});
  screens.push_back({"composer-from-menu", true, 0, newMessageWriting, fromMenuOpen});
  screens.push_back({"composer-discard", true, 0, newMessageWriting, [](QuillmereApp& app) {
                       return withComposer(app, [](ComposerView& view) {
                         view.setBody(QStringLiteral("Here are the numbers."));
                         view.setConfirmsDiscard(true);
                       });
                     }});
  screens.push_back({"composer-ai-draft", true, 0, dockedReply, [](QuillmereApp& app) {
                       return withComposer(app, [](ComposerView& view) {
                         const QString text = QStringLiteral(
                             "Hi Priya,\n\nThanks for the reminder. I'll send the revenue figure by Wednesday noon "
                             "so you have it before Thursday's call.\n\nBest,\nAlex");
                         // Body and draft get the same string, so the draft counts as unedited
                         // text.
                         view.setBody(text);
                         view.setAIDraft(text);
                       });
                     }, cannedGeneration(true)});
  // The composer's bottom bar, its menus and panel, the quote and the chips.
  screens.push_back({"composer-bar-wide", true, 0, [](AppModel& model) {
                       newMessageWithFiles(model);
                       if (auto* view = ComposerHost::of(&model)->composer())
                         view->chooseFollowUp(QStringLiteral("threeDays"));
                     }});
  screens.push_back({"composer-bar-narrow", true, 0, newMessageWriting, narrowWindow});
  screens.push_back({"composer-netbook", true, 0, newMessageWriting, netbookWindow});
  screens.push_back({"composer-later-menu", true, 0, newMessageWriting, clickNamed("laterMenu")});
  screens.push_back({"composer-schedule-panel", true, 0, newMessageWriting, [](QuillmereApp& app) {
                       return withComposer(app, [](ComposerView& view) { view.chooseSendTime(); });
                     }});
  screens.push_back({"composer-chips", true, 0, newMessageWithFiles});
  screens.push_back({"composer-quote-open", true, 0, dockedReply, [](QuillmereApp& app) {
                       return withComposer(app, [](ComposerView& view) { view.setShowsQuote(true); });
                     }});
  screens.push_back({"composer-snippet-menu", true, 0, newMessageWriting, clickNamed("snippetMenu")});
  screens.push_back({"composer-follow-up-menu", true, 0, [](AppModel& model) {
                       newMessageWriting(model);
                       if (auto* view = ComposerHost::of(&model)->composer())
                         view->chooseFollowUp(QStringLiteral("oneWeek"));
                     }, clickNamed("followUpMenu")});
  // The message is set by hand: the attached files come to about 2.6 million bytes, far below the
  // limit it speaks of.
  screens.push_back({"composer-attachment-error", true, 0, newMessageWithFiles, [](QuillmereApp& app) {
                       return withComposer(app, [](ComposerView& view) {
                         view.setAttachmentError(
                             QStringLiteral("Attachments are limited to 25 MB in total. Site video.mov wasn't added."));
                       });
                     }});
  // The composer's AI writer, each state reached through the writer.
  {
    using Ending = WriterGeneration::Ending;
    // Unlike newMessageWriting, this leaves the subject empty; the generated text brings a
    // "Subject:" line of its own.
    auto newMessage = [](AppModel& model) {
      model.newMessage();
      settle();
      if (auto* view = ComposerHost::of(&model)->composer())
        view->setTo(QStringLiteral("Priya Shah <priya@northwindlabs.com>"));
    };
    // Shared by the writing, written and failed screens, which differ in how their generator ends.
    auto write = [](AIWriter& writer) { writer.writeWithAI(QStringLiteral("send Priya the quarterly numbers")); };
    screens.push_back({"composer-ai-unavailable", true, 0, newMessage, [](QuillmereApp& app) { return app.mainWindow(); },
                       cannedGeneration(false)});
    // Only empties the reply's body; the writer isn't asked for anything.
    screens.push_back({"composer-ai-reply-chips", true, 0, dockedReply, [](QuillmereApp& app) {
                         return withComposer(app, [](ComposerView& view) { view.setBody({}); });
                       }, writerGeneration(Ending::finish)});
    screens.push_back({"composer-ai-new-chips", true, 0, newMessage, [](QuillmereApp& app) { return app.mainWindow(); },
                       writerGeneration(Ending::finish)});
    // `true` belongs with `stayOpen`: this run never ends, so waiting for its end would only use
    // up the 5 seconds.
    screens.push_back({"composer-ai-writing", true, 0, newMessage, writerAsked(write, true),
                       writerGeneration(Ending::stayOpen)});
    screens.push_back({"composer-ai-written", true, 0, newMessage, writerAsked(write), writerGeneration(Ending::finish)});
    screens.push_back({"composer-ai-failed", true, 0, newMessage, writerAsked(write), writerGeneration(Ending::fail)});
    screens.push_back({"composer-ai-history", true, 0, newMessage, writtenThenChanged, writerGeneration(Ending::finish)});
  }
  return screens;
}

}  // namespace quillmere::tour
