#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "engine/MicrosoftOAuth.h"
#include "model/Account.h"

namespace quillmere {

// One Microsoft sign-in as its callers drive it: MicrosoftSignIn, or a fake
// in the callers' tests. Main thread only.
class MicrosoftSignInSession {
 public:
  // The outcome, once, on the main thread and never from inside signIn() or
  // cancel(): tokens, or the error (MicrosoftOAuth::Failure, with `cancelled`
  // for the user's own cancel; CancelledError when `stop` was requested
  // before the code came back).
  using Done = std::function<void(std::optional<MicrosoftOAuth::Tokens> tokens, std::exception_ptr error)>;

  virtual ~MicrosoftSignInSession() = default;
  // Shows Microsoft's page for the address (used as a hint when it has an
  // "@"), exchanges the code it brings back and reports the tokens. One
  // sign-in per object. `stop` is the caller's cancellation: a code that
  // arrives after it is never exchanged.
  virtual void signIn(const std::optional<std::string>& loginHint, std::stop_token stop, Done done) = 0;
  // Closes the window; a waiting caller gets `cancelled`. Harmless when idle.
  virtual void cancel() = 0;
};

// The private browser window the sign-in page runs in, as MicrosoftSignIn
// sees it. The real one is the web engine's (views/signin); tests fake it.
class SignInWebWindow {
 public:
  struct Outcome {
    std::optional<QUrl> callback;  // the redirect to the callback scheme
    bool userCancelled = false;    // the user closed the window
    std::optional<QString> error;  // anything else that ended it
  };
  // Called at most once, on the main thread, when the window ends by itself.
  using Completion = std::function<void(const Outcome& outcome)>;
  // Creates (but does not show) a window for `url` that catches redirects to
  // `callbackScheme`; null when none can be made.
  using Factory = std::function<std::unique_ptr<SignInWebWindow>(const QUrl& url, const QString& callbackScheme,
                                                                 Completion completion)>;

  // Closes the window when it is still open, without a completion.
  virtual ~SignInWebWindow() = default;
  // Shows the window; false when it could not be shown.
  virtual bool start() = 0;
  // Closes the window; no completion follows.
  virtual void cancel() = 0;
};

// Signs a Microsoft account in through Microsoft's own page in a private
// window, so the program never sees the password, then trades the code for
// tokens. A new object per sign-in. Main thread only; the code exchange runs
// on a worker.
class MicrosoftSignIn : public QObject, public MicrosoftSignInSession {
  Q_OBJECT

 public:
  static constexpr const char* kIMAPHost = "outlook.office365.com";
  static constexpr const char* kPersonalSMTPHost = "smtp-mail.outlook.com";
  static constexpr const char* kWorkSMTPHost = "smtp.office365.com";
  static constexpr const char* kCouldNotOpenMessage = "The sign-in window couldn't open.";
  static constexpr const char* kDidNotFinishMessage = "Sign-in didn't finish.";

  struct Environment {
    // MicrosoftOAuth::request; throws Failure.
    std::function<MicrosoftOAuth::Request(const std::optional<std::string>& loginHint)> request;
    // MicrosoftOAuth::finish; blocks; any thread.
    std::function<MicrosoftOAuth::Tokens(const MicrosoftOAuth::Request& request, const std::string& callback,
                                         std::stop_token stop)>
        exchange;
    // Runs `work` off the main thread; nobody waits for it but the
    // application's end.
    std::function<void(std::function<void()> work)> background;
    // Queues `task` on the main thread. Any thread.
    std::function<void(std::function<void()> task)> post;
    SignInWebWindow::Factory openWindow;

    // The protocol with the settings' configuration, Background's threads, the
    // application's event loop and the window installed with
    // setStandardWindow() (none: every sign-in fails to open).
    static Environment standard();
  };

  // The window every standard sign-in opens; the application installs the
  // web engine's at start. Main thread only.
  static void setStandardWindow(SignInWebWindow::Factory factory);

  explicit MicrosoftSignIn(QObject* parent = nullptr);
  explicit MicrosoftSignIn(Environment environment, QObject* parent = nullptr);
  ~MicrosoftSignIn() override;

  void signIn(const std::optional<std::string>& loginHint, std::stop_token stop, Done done) override;
  void cancel() override;

  // Whether a window is open (the sign-in waits for it).
  bool isWaiting() const { return static_cast<bool>(pending_); }

  // The Outlook account for a finished sign-in; trims nothing.
  static Account account(const MicrosoftOAuth::Tokens& tokens, const std::string& address,
                         const std::string& displayName, const std::string& label);

 private:
  // Ends the wait with the callback URL or an error; the first call wins.
  void finish(std::optional<QUrl> callback, std::exception_ptr error);
  void windowEnded(const SignInWebWindow::Outcome& outcome);
  void deliver(Done done, std::optional<MicrosoftOAuth::Tokens> tokens, std::exception_ptr error);

  std::shared_ptr<const Environment> environment_;
  std::unique_ptr<SignInWebWindow> session_;  // while the window is open
  Done pending_;                              // the caller waiting for the window
  std::optional<MicrosoftOAuth::Request> request_;
  std::stop_token stop_;
};

}  // namespace quillmere
