// AccountEditorModel: the form, its derived texts and the identity saving.
// The operations behind its buttons are in AccountEditorChecks.cpp.
#include "models/settings/AccountEditorModel.h"

#include <QLocale>

#include "model/Provider.h"
#include "models/app/AppModel.h"

namespace quillmere {
namespace {

// The separator goes before each part but the first: two parts "a" and "b" with ", " give "a, b",
// and no parts give an empty text.
std::string joined(const std::vector<std::string>& parts, const char* separator) {
  std::string text;
  for (size_t i = 0; i < parts.size(); ++i) text += (i ? separator : "") + parts[i];
  return text;
}

// Ports are written and read without grouping: 1143 is shown as "1143" even where the locale would
// write "1,143", and a typed "1,143" is refused rather than read as a number.
QLocale portLocale() {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
  return locale;
}

// Assigns and reports whether the value changed.
template <class T>
bool change(T& field, T value) {
  // The setters announce an edit when this returns true, so a field that writes back the text it
  // was given sets off neither a signal nor a save.
  if (field == value) return false;
  field = std::move(value);
  return true;
}

}  // namespace

// Members are initialised in the order the class declares them. original_ has to copy the account
// before account_ moves it away, and aliasInput_ reads account_ after that. The environment is
// shared because background work holds on to it and may finish after the editor is gone.
AccountEditorModel::AccountEditorModel(AppModel* app, Account account, std::shared_ptr<TimerSource> timers,
                                       Environment environment, QObject* parent)
    : QObject(parent),
      app_(app),
      timers_(std::move(timers)),
      environment_(std::make_shared<const Environment>(std::move(environment))),
      original_(account),
      account_(std::move(account)),
      aliasInput_(QString::fromStdString(joined(account_.aliases, ", "))) {
  if (app_) {
    connect(app_, &AppModel::statusesChanged, this, &AccountEditorModel::changed);
    connect(app_, &AppModel::isDemoChanged, this, &AccountEditorModel::changed);
  }
}

std::vector<std::string> AccountEditorModel::parseAliases(const std::string& input) {
  std::vector<std::string> aliases;
  std::string piece;
  auto finish = [&] {
    if (piece.find('@') != std::string::npos) aliases.push_back(piece);
    piece.clear();
  };
  for (char c : input) {
    if (c == ',' || c == ' ' || c == '\n') {
      finish();
    } else {
      piece += c;
    }
  }
  // The last piece has no separator after it to end it.
  finish();
  return aliases;
}

// The fields that are saved by themselves after a pause. Their positions are also the bit numbers
// in unsaved_, so the order here and kIdentityFields must stay in step. The aliases count as one
// field, and a new order of them is a change.
std::array<std::string, 4> AccountEditorModel::identityKey(const Account& account) {
  return {account.name, account.displayName, account.signature, joined(account.aliases, ",")};
}

bool AccountEditorModel::serversDiffer(const Account& a, const Account& b) {
  return a.imapHost != b.imapHost || a.imapPort != b.imapPort || a.smtpHost != b.smtpHost ||
         a.smtpPort != b.smtpPort || a.username != b.username;
}

// Takes over what is now stored without touching account_, so text typed in the meantime stays in
// the form.
void AccountEditorModel::setOriginal(const Account& account) {
  if (account == original_) return;
  original_ = account;
  // The stored values caught up with the form: nothing is left to save.
  if (identityKey(account_) == identityKey(original_)) identitySave_.reset();
  forgetStoredFields();
  Q_EMIT changed();
}

void AccountEditorModel::appeared() {
  if (appeared_) return;
  appeared_ = true;
  // Starts a save if the identity fields already differ from the stored ones, since edits made
  // before this point did not schedule any.
  scheduleIdentitySave();
}

QString AccountEditorModel::provider() const { return QString::fromUtf8(rawValue(account_.provider).data()); }

// A problem with the account comes before the demo text, and "connected" is what remains when
// neither applies.
QString AccountEditorModel::statusText() const {
  if (app_) {
    if (auto problem = app_->problem(account_.id)) return QString::fromStdString(*problem);
  }
  return QString::fromLatin1(isDemo() ? kSampleAccount : kConnected);
}

bool AccountEditorModel::statusIsProblem() const { return app_ && app_->problem(account_.id).has_value(); }

QString AccountEditorModel::passwordTitle() const {
  return account_.provider == Provider::imap ? QStringLiteral("New password") : QStringLiteral("New app password");
}

QString AccountEditorModel::signInFooter() const {
  return isMicrosoft() ? QStringLiteral("Signed in through Microsoft. Only a sign-in token is kept, in your keyring. "
                                        "Sign in again if Microsoft asks you to.")
                       : QStringLiteral("Use this if you changed or revoked the app password. It's stored only in "
                                        "your keyring.");
}

QString AccountEditorModel::removalTitle() const {
  return QStringLiteral("Remove ") + address() + QStringLiteral("?");
}

QString AccountEditorModel::checkStateName() const {
  switch (check_.kind) {
    case CheckState::Kind::idle: return QStringLiteral("idle");
    case CheckState::Kind::checking: return QStringLiteral("checking");
    case CheckState::Kind::ok: return QStringLiteral("ok");
    case CheckState::Kind::failed: return QStringLiteral("failed");
  }
  return {};
}

QString AccountEditorModel::portText(int port) { return portLocale().toString(port); }

void AccountEditorModel::setName(const QString& value) {
  if (change(account_.name, value.toStdString())) edited();
}

void AccountEditorModel::setDisplayName(const QString& value) {
  if (change(account_.displayName, value.toStdString())) edited();
}

void AccountEditorModel::setAliasInput(const QString& value) {
  if (value == aliasInput_) return;
  aliasInput_ = value;
  // The text is kept exactly as typed and the aliases are read from it separately, so a trailing
  // comma is not taken away while typing. Before the form has appeared the account's aliases stay
  // as they were stored.
  if (appeared_) account_.aliases = parseAliases(value.toStdString());
  edited();
}

void AccountEditorModel::setSignature(const QString& value) {
  if (change(account_.signature, value.toStdString())) edited();
}

void AccountEditorModel::setUsername(const QString& value) {
  // Server fields are not in identityKey, so an edit from here down to the ports does not start
  // the delayed save of a changed form; they are stored after a connection test.
  if (change(account_.username, value.toStdString())) edited();
}

void AccountEditorModel::setImapHost(const QString& value) {
  if (change(account_.imapHost, value.toStdString())) edited();
}

void AccountEditorModel::setSmtpHost(const QString& value) {
  if (change(account_.smtpHost, value.toStdString())) edited();
}

void AccountEditorModel::setImapPort(int port) {
  if (change(account_.imapPort, port)) edited();
}

void AccountEditorModel::setSmtpPort(int port) {
  if (change(account_.smtpPort, port)) edited();
}

void AccountEditorModel::setImapPortText(const QString& text) {
  bool ok = false;
  const int port = portLocale().toInt(text.trimmed(), &ok);
  // Text that is not a number, such as an empty field or "99x", leaves the port as it was. Spaces
  // around the number are allowed.
  if (ok) setImapPort(port);
}

void AccountEditorModel::setSmtpPortText(const QString& text) {
  bool ok = false;
  const int port = portLocale().toInt(text.trimmed(), &ok);
  if (ok) setSmtpPort(port);
}

void AccountEditorModel::setShowsPassword(bool shows) {
  if (shows && isMicrosoft()) return;
  // Hiding the field also discards the typed password. This is noted separately because the field
  // may be hidden already while text is left, and that still has to be announced.
  const bool emptied = !shows && !newPassword_.isEmpty();
  if (emptied) newPassword_.clear();
  // change comes first because || would otherwise skip it, and with it the assignment, when a
  // password was cleared.
  if (change(showsPassword_, shows) || emptied) Q_EMIT changed();
}

void AccountEditorModel::setNewPassword(const QString& value) {
  if (value == newPassword_) return;
  newPassword_ = value;
  Q_EMIT changed();
}

void AccountEditorModel::setConfirmsRemoval(bool confirms) {
  if (confirms == confirmsRemoval_) return;
  confirmsRemoval_ = confirms;
  Q_EMIT changed();
}

void AccountEditorModel::edited() {
  // Compares with the key last scheduled, not with the stored one. Typing a name back to its
  // stored form therefore gets through too, and scheduleIdentitySave then drops the wait without
  // starting another.
  if (appeared_ && identityKey(account_) != scheduledKey_) scheduleIdentitySave();
  // Comes before the signal, so that whoever reads the marks on changed sees them up to date.
  forgetStoredFields();
  Q_EMIT changed();
}

// A successful save clears all marks; a refused one marks each identity field whose text differs
// from the stored account.
void AccountEditorModel::identitySaved(bool stored) {
  std::bitset<kIdentityFields> unsaved;
  if (!stored) {
    const auto shown = identityKey(account_), kept = identityKey(original_);
    for (size_t field = 0; field < unsaved.size(); ++field) unsaved[field] = shown[field] != kept[field];
  }
  if (change(unsaved_, unsaved)) Q_EMIT changed();
}

// Clears marks but never sets them: a field put back to its stored value has nothing unsaved. It
// sends no signal itself, as both callers send changed right after.
void AccountEditorModel::forgetStoredFields() {
  if (unsaved_.none()) return;
  const auto shown = identityKey(account_), kept = identityKey(original_);
  for (size_t field = 0; field < unsaved_.size(); ++field)
    if (shown[field] == kept[field]) unsaved_.reset(field);
}

// Keyed by the identity fields: a change of them restarts the wait, a
// change of anything else leaves it running.
void AccountEditorModel::scheduleIdentitySave() {
  // Noted even when no wait is started below, because edited measures the next change against it.
  scheduledKey_ = identityKey(account_);
  identitySave_.reset();
  if (scheduledKey_ == identityKey(original_) || closed_) return;
  // kIdentityDelay is in seconds, so 0.5 would wait 500 milliseconds. The callback saves account_
  // as it is when the wait ends, including server fields edited in the meantime.
  identitySave_ = timers_->start(std::chrono::milliseconds(static_cast<int>(kIdentityDelay * 1000)), [this] {
    identitySave_.reset();
    if (!app_) return;
    // Refused: the form keeps the text, marked as not saved, and the next
    // edit tries again.
    const bool stored = app_->saveAccount(account_);
    // With the key emptied, a form with any identity text no longer matches it, so even an edit of
    // a port schedules the save again.
    if (!stored) scheduledKey_ = {};
    identitySaved(stored);
  });
}

bool AccountEditorModel::isDemo() const { return app_ && app_->isDemo(); }

}  // namespace quillmere
