/*
 * Speaks the client side of IMAP over one ImapConnection, turning method calls into commands and
 * the server's lines into values. A typical method builds a Command, hands it to run() with a
 * callback that collects the untagged data, and passes the final status to expectOK, which throws
 * unless it is OK. connect() comes first, then a sign-in; both refresh the shared capability set
 * that later decides which form of a command is sent, or whether it is sent at all. Part fetches
 * and XOAUTH2 read responses themselves instead of using run(). Part fetches keep their state in a
 * queue of bursts, where each answer is matched to its burst by tag or UID.
 */
#include "net/imap/ImapClient.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "base/ASCII.h"
#include "base/WholeNumber.h"
#include "net/SignInForms.h"
#include "net/imap/Decoders.h"
#include "net/imap/MailDate.h"
#include "net/imap/Syntax.h"

namespace quillmere::imap {
namespace {

// A single attachment may be large; allow it a generous whole-fetch limit.
constexpr std::chrono::seconds kSinglePartTimeLimit{600};

// Reads the number out of a response code: for a status with the code UIDNEXT 42, asking for
// UIDNEXT gives 42. A missing code, another code or an argument that is no number gives absent,
// not 0, so open() leaves its field alone.
std::optional<uint32_t> codeNumber(const StatusResponse& status, std::string_view name) {
  if (!status.code || status.code->name != name) return std::nullopt;
  auto value = decimalDigits(status.code->argument, UINT32_MAX);
  if (!value) return std::nullopt;
  return static_cast<uint32_t>(*value);
}

// A BYE that says the credentials were refused (RFC 5530), as some servers
// answer a failed sign-in instead of NO.
bool refusesCredentials(const StatusResponse& status) {
  // Without a code the reason for the BYE is unknown, so it is not taken as a refusal and
  // throwIfBye reports a plain bye.
  if (!status.code) return false;
  const std::string& code = status.code->name;
  return code == "AUTHENTICATIONFAILED" || code == "AUTHORIZATIONFAILED" || code == "EXPIRED";
}

// Splits at spaces, and runs of spaces give no empty words: "7  21:23 " becomes "7" and "21:23".
// copyPairs and appendReporting rely on this when they check the number of words.
std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) out.push_back(text.substr(start, end - start));
    // After the last word this steps past the end of the text, which ends the loop.
    start = end + 1;
  }
  return out;
}

// Builds a parenthesized list such as (\Seen \Flagged), and () for no flags. Nothing is quoted or
// escaped here, so callers pass the flags through safeFlags first.
std::string flagList(const std::vector<std::string>& flags) {
  std::string out = "(";
  for (size_t i = 0; i < flags.size(); ++i) {
    if (i) out += ' ';
    out += flags[i];
  }
  return out + ")";
}

// Flags go out as atoms; anything that could break the command line is
// dropped rather than sent.
std::vector<std::string> safeFlags(const std::vector<std::string>& flags) {
  std::vector<std::string> out;
  for (const auto& flag : flags) {
    bool ok = !flag.empty();
    for (size_t i = 0; i < flag.size(); ++i) {
      auto c = static_cast<unsigned char>(flag[i]);
      // A backslash may only lead, as in \Seen; "a\b" is dropped. Spaces, control characters and
      // bytes beyond ASCII fail as well, so a flag cannot end the list or the line early.
      if (c <= 0x20 || c >= 0x7f || c == '(' || c == ')' || c == '{' || c == '"' || c == ']' || c == '%' ||
          c == '*' || (c == '\\' && i != 0))
        ok = false;
    }
    if (ok) out.push_back(flag);
  }
  return out;
}

}  // namespace

bool Mailbox::hasAttribute(std::string_view attribute) const {
  for (const auto& a : attributes) {
    if (equalsIgnoringASCIICase(a, attribute)) return true;
  }
  return false;
}

bool Mailbox::isSelectable() const { return !hasAttribute("\\Noselect") && !hasAttribute("\\NonExistent"); }

ImapClient::ImapClient(ConnectionSettings settings)
    : connection_(std::make_unique<ImapConnection>(std::move(settings))) {}

ImapClient::~ImapClient() = default;

bool ImapClient::isConnected() const { return connection_->isOpen(); }

// captureCapabilities stores its words in upper case, so the name is brought to the same form
// before the exact lookup.
bool ImapClient::hasCapability(std::string_view name) const { return capabilities_.count(asciiUppercased(name)) > 0; }

void ImapClient::cancel() { connection_->cancel(); }

void ImapClient::captureCapabilities(const StatusResponse& status) {
  // A CAPABILITY code replaces the whole set instead of adding to it, so a capability the server
  // no longer names is gone. A status without that code leaves the set as it was.
  if (status.code && status.code->name == "CAPABILITY") {
    capabilities_.clear();
    for (auto& word : words(status.code->argument)) capabilities_.insert(asciiUppercased(word));
  }
}

void ImapClient::expectOK(const StatusResponse& status, ImapError::Kind kind, std::string_view what) {
  if (status.status != ResponseStatus::ok) throw connection_->refused(kind, what, status);
}

void ImapClient::throwIfBye(const Response& response, std::optional<ImapError::Kind> refusal) {
  if (auto* status = std::get_if<StatusResponse>(&response.data); status && status->status == ResponseStatus::bye) {
    // Closing comes before either throw, so isConnected() is already false when the caller sees
    // the error.
    connection_->close();
    if (refusal && refusesCredentials(*status)) throw connection_->refused(*refusal, "sign-in", *status);
    // The server's own words go into the message, and they could repeat what was sent at sign-in,
    // hence redacted().
    throw ImapError(ImapError::Kind::bye, connection_->redacted("the server closed the connection: " + status->text));
  }
}

void ImapClient::unexpectedTag() {
  // Once a tag matches no command, later answers cannot be matched to their commands either, so
  // the connection is given up.
  connection_->close();
  throw ImapError(ImapError::Kind::protocol, "the server answered a command it was not sent");
}

void ImapClient::refreshCapabilities() {
  // Collected apart and moved in only after the OK: a refused CAPABILITY leaves the known set
  // untouched.
  std::set<std::string> fresh;
  auto status = connection_->run(Command("CAPABILITY"), [&](const Response& response) {
    if (auto* data = std::get_if<CapabilityData>(&response.data)) fresh.insert(data->capabilities.begin(), data->capabilities.end());
  });
  expectOK(status, ImapError::Kind::commandFailed, "CAPABILITY");
  capabilities_ = std::move(fresh);
  // The connection keeps its own setting for literals, so it has to be told whenever the set
  // changes.
  connection_->setLiteralPlus(hasCapability("LITERAL+"));
}

void ImapClient::connect() {
  // Bursts left from an earlier connection carry tags that the new one will never answer.
  bursts_.clear();
  auto greeting = connection_->open();
  captureCapabilities(greeting);
  if (connection_->settings().security == TransportSecurity::startTLS) {
    // The STARTTLS check below needs a list, so the server is asked only when none is at hand yet.
    if (capabilities_.empty()) refreshCapabilities();
    if (!hasCapability("STARTTLS")) {
      connection_->close();
      throw ImapError(ImapError::Kind::connectionFailed,
                      connection_->settings().host + " does not offer STARTTLS; not continuing without encryption");
    }
    connection_->startTLS();
    capabilities_.clear();  // what was said in the clear is not trusted
  }
  // After STARTTLS the set was just emptied, so the list is asked for again, this time over TLS.
  if (capabilities_.empty()) refreshCapabilities();
  connection_->setLiteralPlus(hasCapability("LITERAL+"));
}

void ImapClient::signedIn(const StatusResponse& status) {
  captureCapabilities(status);
  // The login answer carries the full list on most servers; otherwise ask.
  if (!(status.code && status.code->name == "CAPABILITY")) refreshCapabilities();
  // refreshCapabilities() already told the connection, but captureCapabilities() does not, so this
  // covers the case where the list came with the sign-in answer.
  connection_->setLiteralPlus(hasCapability("LITERAL+"));
}

void ImapClient::login(const std::string& username, const std::string& password) {
  // The forms in which the password may appear are registered before anything is sent, so that the
  // errors of this very sign-in are redacted too.
  for (auto& form : SignInForms::ofPassword(username, password)) connection_->addSecret(std::move(form));
  // Kept for idle(), which signs in a second connection with them. The provider is cleared so that
  // only the password remains as the way to sign in.
  credentials_.username = username;
  credentials_.password = password;
  credentials_.accessToken = nullptr;
  // Checked before the command is built, so the password never goes out to a server that has ruled
  // out LOGIN.
  if (hasCapability("LOGINDISABLED")) {
    throw ImapError(ImapError::Kind::loginFailed, "the server does not allow LOGIN on this connection");
  }
  // The callback looks at the untagged lines for a BYE: one with a code such as
  // AUTHENTICATIONFAILED becomes loginFailed, another becomes bye. A plain NO is left to expectOK.
  auto status = connection_->run(
      Command("LOGIN").string(username).string(password),
      [this](const Response& response) { throwIfBye(response, ImapError::Kind::loginFailed); }, true);
  expectOK(status, ImapError::Kind::loginFailed, "LOGIN");
  signedIn(status);
}

// Runs the exchange by hand, because the server may ask for further lines before its tagged
// answer. The token is not stored in credentials_; for idle() the caller installs a provider with
// setAccessTokenProvider().
void ImapClient::authenticateXOAUTH2(const std::string& email, const std::string& accessToken) {
  for (auto& form : SignInForms::ofAccessToken(email, accessToken)) connection_->addSecret(std::move(form));
  const std::string initial = SignInForms::xoauth2(email, accessToken);
  std::string tag;
  // SASL-IR allows the token on the command line itself, which saves one round trip. Without it
  // the token waits for the server's go-ahead.
  if (hasCapability("SASL-IR")) {
    tag = connection_->send("AUTHENTICATE XOAUTH2 " + initial);
  } else {
    tag = connection_->send("AUTHENTICATE XOAUTH2");
  }
  // With SASL-IR the token is already out, so even the first continuation is an error challenge
  // and gets the empty line.
  bool sentInitial = hasCapability("SASL-IR");
  while (true) {
    Response response = connection_->read();
    if (response.kind == Response::Kind::continuation) {
      // First go-ahead: the token. After it, a challenge carries the
      // server's error details and wants an empty answer.
      connection_->writeLine(sentInitial ? "" : initial);
      // From here on a continuation is answered with an empty line, after which the server can
      // send its tagged NO and the loop ends in expectOK.
      sentInitial = true;
      continue;
    }
    if (response.kind == Response::Kind::untagged) {
      throwIfBye(response, ImapError::Kind::authenticationFailed);
      // Other untagged lines do not decide the sign-in; the capabilities are settled in signedIn()
      // after the tagged OK.
      continue;
    }
    if (response.tag != tag) unexpectedTag();
    expectOK(response.status, ImapError::Kind::authenticationFailed, "AUTHENTICATE XOAUTH2");
    signedIn(response.status);
    return;
  }
}

void ImapClient::setAccessTokenProvider(const std::string& email, AccessTokenProvider provider) {
  credentials_.username = email;
  // The reverse of login(): the stored password goes, so the provider is the one way left to sign
  // in.
  credentials_.password.clear();
  credentials_.accessToken = std::move(provider);
}

std::vector<Mailbox> ImapClient::listMailboxes(const std::string& pattern) {
  // A server may answer LIST with lines that never end; the read time-out
  // never fires while they keep coming, so the listing has bounds of its own.
  const auto& limits = connection_->settings().listLimits;
  const auto earlier = connection_->deadline();
  const auto deadline = std::chrono::steady_clock::now() + limits.time;
  // The sooner deadline wins: with 10 seconds left from the caller and a listing limit of 60, the
  // listing gets 10.
  connection_->setDeadline(earlier && *earlier < deadline ? *earlier : deadline);
  // Puts the caller's deadline back on every way out, including a throw from the callback or from
  // expectOK.
  struct Restore {
    ImapConnection& connection;
    std::optional<std::chrono::steady_clock::time_point> deadline;
    ~Restore() { connection.setDeadline(deadline); }
  } restore{*connection_, earlier};

  std::vector<Mailbox> mailboxes;
  uint64_t bytes = 0;
  Command command("LIST");
  command.string("").string(pattern);
  // RETURN is syntax of LIST-EXTENDED and the option belongs to SPECIAL-USE, so a server must
  // offer both to be sent this.
  if (hasCapability("SPECIAL-USE") && hasCapability("LIST-EXTENDED")) command.atom("RETURN (SPECIAL-USE)");
  auto status = connection_->run(command, [&](Response& response) {
    auto* list = std::get_if<ListData>(&response.data);
    if (!list) return;
    // The extra 1 makes even empty strings count. INBOX with the attribute \HasNoChildren adds 6 +
    // 15 = 21.
    bytes += list->name.size() + 1;
    for (const auto& attribute : list->attributes) bytes += attribute.size() + 1;
    // Tested before the push, so a list of exactly the limit passes and the next folder goes past
    // it.
    if (mailboxes.size() == limits.mailboxes) {
      connection_->giveUp(ImapError::Kind::responseTooLarge,
                          "the server listed more than " + std::to_string(limits.mailboxes) + " folders");
    }
    if (bytes > limits.bytes) {
      connection_->giveUp(ImapError::Kind::responseTooLarge,
                          "the server's folder list went past " + std::to_string(limits.bytes >> 20) + " MB");
    }
    // Moves the strings out of the response, so their sizes have to be counted before this point.
    mailboxes.push_back({std::move(list->name), std::move(list->attributes), list->delimiter});
  });
  expectOK(status, ImapError::Kind::commandFailed, "LIST");
  return mailboxes;
}

// Shared by select() and examine(). What the server does not report keeps the default of 0, and a
// value reported twice ends as the later one.
SelectedMailbox ImapClient::open(const std::string& verb, const std::string& path) {
  SelectedMailbox selected;
  selected.name = path;
  auto status = connection_->run(Command(verb).string(path), [&](const Response& response) {
    if (auto* number = std::get_if<MessageNumberData>(&response.data)) {
      // The same type also carries other counts, and only EXISTS is the number of messages.
      if (number->kind == MessageNumberData::Kind::exists) selected.messageCount = number->number;
    } else if (auto* status = std::get_if<StatusResponse>(&response.data)) {
      if (auto v = codeNumber(*status, "UIDVALIDITY")) selected.uidValidity = *v;
      if (auto n = codeNumber(*status, "UIDNEXT")) selected.uidNext = *n;
    }
  });
  expectOK(status, ImapError::Kind::selectFailed, verb);
  // EXAMINE is read-only by definition. A SELECT can also end read-only, which the server says in
  // the code of its tagged OK.
  selected.readOnly = verb == "EXAMINE" || (status.code && status.code->name == "READ-ONLY");
  return selected;
}

SelectedMailbox ImapClient::select(const std::string& path) { return open("SELECT", path); }
SelectedMailbox ImapClient::examine(const std::string& path) { return open("EXAMINE", path); }

namespace {

// For flags alone this gives (UID FLAGS). The header is asked for with BODY.PEEK, since a plain
// BODY fetch would set \Seen on the message.
std::string fetchItemList(const FetchItems& items) {
  std::string list = "(UID";
  if (items.flags) list += " FLAGS";
  if (items.envelope) list += " ENVELOPE";
  if (items.internalDate) list += " INTERNALDATE";
  if (items.size) list += " RFC822.SIZE";
  if (items.bodyStructure) list += " BODYSTRUCTURE";
  if (items.fullHeader) list += " BODY.PEEK[HEADER]";
  list += ")";
  return list;
}

// Whether a summary holds everything asked for, so no later line of the
// server's can add to it. A message read only in part stays open.
bool holdsAll(const MessageSummary& summary, const FetchItems& items) {
  // An empty header cannot be told from one that has not arrived, so such a message stays open
  // until the command ends when the full header was asked for.
  return summary.uid && summary.unreadable.empty() && (!items.flags || summary.flags) &&
         (!items.envelope || summary.envelope) && (!items.internalDate || summary.internalDate) &&
         (!items.size || summary.size) && (!items.bodyStructure || summary.bodyStructure) &&
         (!items.fullHeader || !summary.headers.fields().empty());
}

// A later line overrides only what it carries: flags followed by a line with just a size leave the
// flags in place.
void mergeInto(MessageSummary& summary, MessageSummary more) {
  if (more.uid) summary.uid = more.uid;
  if (more.flags) summary.flags = std::move(more.flags);
  if (more.internalDate) summary.internalDate = more.internalDate;
  if (more.size) summary.size = more.size;
  if (more.envelope) summary.envelope = std::move(more.envelope);
  if (more.bodyStructure) {
    // The parts go with the structure they came with, so the two are replaced together.
    summary.bodyStructure = std::move(more.bodyStructure);
    summary.parts = std::move(more.parts);
  }
  if (!more.headers.fields().empty()) summary.headers = std::move(more.headers);
  // Reasons pile up, joined as "a; b", and are not removed, so holdsAll stays false for this
  // message from here on.
  if (!more.unreadable.empty()) {
    summary.unreadable += summary.unreadable.empty() ? "" : "; ";
    summary.unreadable += more.unreadable;
  }
}

}  // namespace

std::vector<MessageSummary> ImapClient::fetch(const std::string& verb, const std::string& set, const FetchItems& items) {
  std::vector<MessageSummary> summaries;
  // No list reaches this group size, so `take` runs once, at the end of the command, and the
  // assignment loses nothing.
  fetchInGroups(verb, set, items, std::numeric_limits<size_t>::max(),
                [&](std::vector<MessageSummary> group) { summaries = std::move(group); });
  return summaries;
}

void ImapClient::fetchInGroups(const std::string& verb, const std::string& set, const FetchItems& items,
                               size_t groupSize, const SummaryGroup& take) {
  // The summaries not handed out yet; a server may split one message over
  // several FETCH lines, so each sequence number maps to its summary here,
  // or to none once it went out.
  std::vector<MessageSummary> open;
  std::map<uint32_t, std::optional<size_t>> bySequence;
  // Hands out only the unbroken run of finished summaries at the front, which keeps the server's
  // order. With a group size of 2 and A finished, B lacking an item and C finished, the run is 1
  // long and nothing goes out yet.
  auto handOutFinished = [&] {
    size_t finished = 0;
    while (finished < open.size() && holdsAll(open[finished], items)) ++finished;
    if (finished < groupSize) return;
    std::vector<MessageSummary> group(std::make_move_iterator(open.begin()),
                                      std::make_move_iterator(open.begin() + static_cast<std::ptrdiff_t>(finished)));
    open.erase(open.begin(), open.begin() + static_cast<std::ptrdiff_t>(finished));
    // The positions have to follow the erase. After a group of 2, entries at 0 and 1 become absent
    // and the one at 2 moves to 0.
    for (auto& [sequence, at] : bySequence) {
      if (!at) continue;
      if (*at < finished) at.reset();
      else *at -= finished;
    }
    // Runs in the middle of the FETCH answer, so `take` must not send a command on this
    // connection.
    take(std::move(group));
  };
  auto status = connection_->run(Command(verb).atom(set).atom(fetchItemList(items)), [&](Response& response) {
    auto* data = std::get_if<FetchData>(&response.data);
    if (!data) return;
    // Keyed by sequence number because each FETCH line has one, while the UID may be missing from
    // a line.
    auto [found, isNew] = bySequence.try_emplace(data->sequenceNumber, std::nullopt);
    if (!isNew && found->second) {
      mergeInto(open[*found->second], MessageSummary::from(std::move(*data)));
    } else {
      // The size before the push is the position the new summary gets. A message already handed
      // out also lands here and starts a fresh summary.
      found->second = open.size();
      open.push_back(MessageSummary::from(std::move(*data)));
    }
    if (open.size() >= groupSize) handOutFinished();
  });
  expectOK(status, ImapError::Kind::fetchFailed, "FETCH");
  // Reached only after an OK, with whatever is still open, finished or not, and possibly with an
  // empty group. When the FETCH is refused, groups handed out earlier stay with the caller and
  // this last one does not come.
  take(std::move(open));
}

void ImapClient::fetchByUID(uint32_t first, uint32_t last, const FetchItems& items, size_t groupSize,
                            const SummaryGroup& take) {
  fetchInGroups("UID FETCH", std::to_string(first) + ":" + std::to_string(last), items, groupSize, take);
}

std::vector<MessageSummary> ImapClient::fetchBySequence(uint32_t first, uint32_t last, const FetchItems& items) {
  return fetch("FETCH", std::to_string(first) + ":" + std::to_string(last), items);
}

std::vector<MessageSummary> ImapClient::fetchByUID(uint32_t first, uint32_t last, const FetchItems& items) {
  return fetch("UID FETCH", std::to_string(first) + ":" + std::to_string(last), items);
}

std::vector<MessageSummary> ImapClient::fetchFromUID(uint32_t first, const FetchItems& items) {
  // "50:*" also matches the highest UID when that is below 50, as IMAP takes a range in either
  // order. The caller may therefore get one message older than it asked for.
  return fetch("UID FETCH", std::to_string(first) + ":*", items);
}

std::map<uint32_t, std::vector<FetchedPart>> ImapClient::fetchParts(const std::vector<PartRequest>& requests,
                                                                    Duration timeLimit) {
  if (requests.empty()) return {};
  sendParts(requests, timeLimit);
  // Returns the oldest burst, so the result belongs to these requests only if no other burst was
  // in flight.
  return receiveParts();
}

void ImapClient::sendParts(const std::vector<PartRequest>& requests, Duration timeLimit) {
  // One command per message, every section of it in that command.
  std::vector<std::pair<uint32_t, std::vector<std::string>>> perMessage;
  // Finds a UID's place in perMessage, which keeps the order of first mention. Requests for 7 "1",
  // 9 "1" and 7 "2" give one command for 7 with both sections, then one for 9.
  std::map<uint32_t, size_t> index;
  for (const auto& request : requests) {
    // Sections go into the command text as they are, so a bracket, space or line break must not
    // get in. All are checked before the first send, so a bad one throws with nothing on the wire.
    for (char c : request.section) {
      if (!((c >= '0' && c <= '9') || c == '.' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
        throw ImapError(ImapError::Kind::fetchFailed, "not a body section: " + request.section);
      }
    }
    auto [found, inserted] = index.emplace(request.uid, perMessage.size());
    if (inserted) perMessage.push_back({request.uid, {}});
    perMessage[found->second].second.push_back(request.section);
  }
  PartBurst burst;
  // One moment for the whole burst: the time spent sending counts, and receiveParts() sets the
  // same deadline again for reading.
  burst.deadline = std::chrono::steady_clock::now() + timeLimit;
  connection_->setDeadline(burst.deadline);
  struct Restore {
    ImapConnection& connection;
    ~Restore() { connection.setDeadline(std::nullopt); }
  } restore{*connection_};
  try {
    for (const auto& [uid, sections] : perMessage) {
      std::string items;
      for (const auto& section : sections) items += (items.empty() ? "BODY.PEEK[" : " BODY.PEEK[") + section + "]";
      // send() gives back the tag without the answer being read, which is what lets the commands
      // follow each other at once.
      burst.waiting.insert(connection_->send("UID FETCH " + std::to_string(uid) + " (UID " + items + ")"));
      burst.uids.insert(uid);
    }
  } catch (...) {
    bursts_.clear();  // the connection is gone
    throw;
  }
  // Queued at the back once all its commands are out, so the front is the oldest burst, the one
  // receiveParts() answers for.
  bursts_.push_back(std::move(burst));
}

std::map<uint32_t, std::vector<FetchedPart>> ImapClient::receiveParts() {
  if (bursts_.empty()) return {};
  connection_->setDeadline(bursts_.front().deadline);
  struct Restore {
    ImapConnection& connection;
    ~Restore() { connection.setDeadline(std::nullopt); }
  } restore{*connection_};
  try {
    while (!bursts_.front().waiting.empty()) readPartResponse();
  } catch (...) {
    bursts_.clear();  // the connection is gone
    throw;
  }
  // Taken off the queue before a refusal is thrown, so the next call goes on with the next burst.
  PartBurst burst = std::move(bursts_.front());
  bursts_.pop_front();
  // One refused command makes the whole burst throw, and the parts that came for its other
  // messages go with it.
  if (burst.refusal) throw *burst.refusal;
  return std::move(burst.fetched);
}

void ImapClient::readPartResponse() {
  Response response = connection_->read();
  if (response.kind == Response::Kind::tagged) {
    auto burst = std::find_if(bursts_.begin(), bursts_.end(), [&](const PartBurst& b) { return b.waiting.count(response.tag); });
    if (burst == bursts_.end()) unexpectedTag();
    burst->waiting.erase(response.tag);
    // Only noted, and only the first one: the burst's remaining answers must still be read to keep
    // the connection in step for later commands.
    if (response.status.status != ResponseStatus::ok && !burst->refusal) {
      burst->refusal = connection_->refused(ImapError::Kind::fetchFailed, "FETCH", response.status);
    }
    return;
  }
  if (response.kind != Response::Kind::untagged) return;
  throwIfBye(response);
  auto* data = std::get_if<FetchData>(&response.data);
  // Without a UID the line cannot be tied to a request; a flag change the server reports unasked
  // can look like this.
  if (!data || !data->uid) return;
  // A server answers in order, so the oldest burst still waiting for this
  // UID is the one it answers.
  auto burst = std::find_if(bursts_.begin(), bursts_.end(),
                            [&](const PartBurst& b) { return !b.waiting.empty() && b.uids.count(*data->uid); });
  if (burst == bursts_.end()) return;
  for (auto& section : data->sections) {
    // A section without data is passed over, so a UID with no data at all does not appear in the
    // result.
    if (!section.data) continue;
    burst->fetched[*data->uid].push_back({std::move(section.section), std::move(*section.data)});
  }
}

std::string ImapClient::fetchPart(uint32_t uid, const std::string& section) {
  auto parts = fetchParts({{uid, section}}, kSinglePartTimeLimit);
  // Indexing adds an empty list when the UID did not come back, so the loop is skipped and the
  // result is empty.
  for (auto& part : parts[uid]) {
    if (part.section == section) return std::move(part.bytes);
  }
  return {};
}

void ImapClient::storeFlags(const std::vector<std::string>& flags, const UIDSet& uids, StoreMode mode) {
  // A command with an empty UID set would not be valid IMAP, so there is nothing to send.
  if (uids.empty()) return;
  auto status = connection_->run(Command("UID STORE")
                                     .atom(uids.text())
                                     .atom(mode == StoreMode::add ? "+FLAGS.SILENT" : "-FLAGS.SILENT")
                                     .atom(flagList(safeFlags(flags))));
  expectOK(status, ImapError::Kind::commandFailed, "STORE");
}

// Pairs the two sets of a COPYUID by position: "5 4,6:7 21:23" gives (4,21), (6,22) and (7,23).
// The first word, the UIDVALIDITY, is not used.
std::vector<std::pair<uint32_t, uint32_t>> ImapClient::copyPairs(const std::optional<ResponseCode>& code,
                                                                 size_t count) const {
  std::vector<std::pair<uint32_t, uint32_t>> pairs;
  if (!code || code->name != "COPYUID") return pairs;
  auto parts = words(code->argument);
  if (parts.size() != 3) return pairs;
  auto sources = UIDSet::expand(parts[1], count);
  auto targets = UIDSet::expand(parts[2], count);
  // Sets of unequal length cannot be paired by position, so none are reported. The copy itself has
  // succeeded all the same.
  if (!sources || !targets || sources->size() != targets->size()) return pairs;
  for (size_t i = 0; i < sources->size(); ++i) pairs.emplace_back((*sources)[i], (*targets)[i]);
  return pairs;
}

std::vector<std::pair<uint32_t, uint32_t>> ImapClient::copy(const UIDSet& uids, const std::string& destination) {
  if (uids.empty()) return {};
  auto status = connection_->run(Command("UID COPY").atom(uids.text()).string(destination));
  expectOK(status, ImapError::Kind::commandFailed, "COPY");
  return copyPairs(status.code, uids.size());
}

std::vector<std::pair<uint32_t, uint32_t>> ImapClient::move(const UIDSet& uids, const std::string& destination) {
  if (uids.empty()) return {};
  if (!hasCapability("MOVE")) {
    // Checked before the copy: expunge() would refuse only at the end, when the messages already
    // exist in both folders.
    if (!hasCapability("UIDPLUS")) {
      throw ImapError(ImapError::Kind::unsupported, "the server can neither MOVE nor expunge by UID");
    }
    // The order protects the messages: a failed copy throws before anything is marked, and the
    // copies are made before \Deleted is set, so they do not carry it.
    auto pairs = copy(uids, destination);
    storeFlags({"\\Deleted"}, uids, StoreMode::add);
    expunge(uids);
    return pairs;
  }
  std::optional<ResponseCode> copyUID;
  // A server normally sends the COPYUID of a MOVE in an untagged OK ahead of the tagged answer, so
  // it is caught here; the tagged status is the fallback below.
  auto status = connection_->run(Command("UID MOVE").atom(uids.text()).string(destination), [&](const Response& r) {
    if (auto* s = std::get_if<StatusResponse>(&r.data); s && s->code && s->code->name == "COPYUID") copyUID = s->code;
  });
  expectOK(status, ImapError::Kind::commandFailed, "MOVE");
  if (!copyUID && status.code && status.code->name == "COPYUID") copyUID = status.code;
  return copyPairs(copyUID, uids.size());
}

std::vector<uint32_t> ImapClient::searchHeader(const std::string& name, const std::string& value) {
  std::vector<uint32_t> uids;
  // A value beyond ASCII needs the charset named; ASCII needs none, and some
  // servers refuse one they do not know.
  bool ascii = std::all_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  Command command(ascii ? "UID SEARCH" : "UID SEARCH CHARSET UTF-8");
  command.atom("HEADER").string(name).string(value);
  auto status = connection_->run(command, [&](const Response& response) {
    // Appended, since the result may be spread over several lines. Order and duplicates stay as
    // the server sent them, unlike in search().
    if (auto data = std::get_if<SearchData>(&response.data)) uids.insert(uids.end(), data->numbers.begin(), data->numbers.end());
  });
  expectOK(status, ImapError::Kind::commandFailed, "SEARCH");
  return uids;
}

std::vector<uint32_t> ImapClient::search(const SearchKeys& keys) {
  auto ascii = [](const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  };
  // One value beyond ASCII is enough to name the charset, which then holds for the whole command.
  const bool plain = ascii(keys.messageID) && ascii(keys.from) && ascii(keys.subject);
  Command command(plain ? "UID SEARCH" : "UID SEARCH CHARSET UTF-8");
  const bool any = keys.fromUID || !keys.messageID.empty() || !keys.from.empty() || !keys.subject.empty() ||
                   keys.sentOn || keys.size;
  if (!any) throw ImapError(ImapError::Kind::commandFailed, "a search needs at least one key");
  // "n:*" also matches the highest UID when that is below n; such a UID is
  // left out of the answer below.
  if (keys.fromUID) command.atom("UID").atom(std::to_string(*keys.fromUID) + ":*");
  if (!keys.messageID.empty()) command.atom("HEADER").string("Message-ID").string(keys.messageID);
  if (!keys.from.empty()) command.atom("FROM").string(keys.from);
  if (!keys.subject.empty()) command.atom("SUBJECT").string(keys.subject);
  if (keys.sentOn) {
    constexpr double kTwoDays = 2 * 24 * 3600;
    // The first 11 characters are the day, as in 08-Mar-2024. For noon on 10 March this asks for
    // since the 8th and before the 12th, and SENTBEFORE leaves out its own day. The margin absorbs
    // time zones, as servers compare only the date.
    command.atom("SENTSINCE").atom(formatInternalDate(keys.sentOn->adding(-kTwoDays)).substr(0, 11));
    command.atom("SENTBEFORE").atom(formatInternalDate(keys.sentOn->adding(kTwoDays)).substr(0, 11));
  }
  if (keys.size) {
    // IMAP has no key for an exact size, and both of these are strict: 1000 is asked for as larger
    // than 999 and smaller than 1001.
    command.atom("LARGER").atom(std::to_string(*keys.size > 0 ? *keys.size - 1 : 0));
    // Widened first, so the largest 32-bit size gives 4294967296 instead of wrapping to 0.
    command.atom("SMALLER").atom(std::to_string(static_cast<uint64_t>(*keys.size) + 1));
  }
  std::vector<uint32_t> uids;
  auto status = connection_->run(command, [&](const Response& response) {
    if (auto data = std::get_if<SearchData>(&response.data)) {
      for (auto uid : data->numbers) {
        if (!keys.fromUID || uid >= *keys.fromUID) uids.push_back(uid);
      }
    }
  });
  expectOK(status, ImapError::Kind::commandFailed, "SEARCH");
  // std::unique removes only neighbours that are equal, so the sort has to come first.
  std::sort(uids.begin(), uids.end());
  uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
  return uids;
}

void ImapClient::expunge(const UIDSet& uids) {
  if (uids.empty()) return;
  if (!hasCapability("UIDPLUS")) {
    throw ImapError(ImapError::Kind::unsupported, "the server cannot expunge by UID (no UIDPLUS)");
  }
  // Even among these UIDs the server removes only messages marked \Deleted, so the flag has to be
  // stored beforehand, as move() does.
  auto status = connection_->run(Command("UID EXPUNGE").atom(uids.text()));
  expectOK(status, ImapError::Kind::commandFailed, "EXPUNGE");
}

std::vector<uint32_t> ImapClient::append(const std::string& path, const std::string& message,
                                         const std::vector<std::string>& flags, std::optional<Date> internalDate) {
  return appendReporting(path, message, flags, internalDate).uids;
}

ImapClient::Appended ImapClient::appendReporting(const std::string& path, const std::string& message,
                                                 const std::vector<std::string>& flags,
                                                 std::optional<Date> internalDate) {
  Command command("APPEND");
  command.string(path).atom(flagList(safeFlags(flags)));
  // Without a date the server gives the message the time of its arrival.
  if (internalDate) command.string(formatInternalDate(*internalDate));
  command.literal(message);
  auto status = connection_->run(command);
  expectOK(status, ImapError::Kind::commandFailed, "APPEND");
  // From here on the message is stored, so a missing or unreadable APPENDUID gives an empty result
  // and not an error.
  if (!status.code || status.code->name != "APPENDUID") return {};
  auto parts = words(status.code->argument);
  if (parts.size() != 2) return {};
  auto uids = UIDSet::expand(parts[1], 1000);
  // The UIDVALIDITY is read as a set of one: "5 120" gives validity 5 and the UID 120. A range in
  // its place is turned down below.
  auto validity = UIDSet::expand(parts[0], 1);
  if (!uids || !validity || validity->size() != 1) return {};
  return {validity->front(), std::move(*uids)};
}

void ImapClient::createMailbox(const std::string& path) {
  expectOK(connection_->run(Command("CREATE").string(path)), ImapError::Kind::commandFailed, "CREATE");
}

void ImapClient::renameMailbox(const std::string& from, const std::string& to) {
  expectOK(connection_->run(Command("RENAME").string(from).string(to)), ImapError::Kind::commandFailed, "RENAME");
}

void ImapClient::deleteMailbox(const std::string& path) {
  expectOK(connection_->run(Command("DELETE").string(path)), ImapError::Kind::commandFailed, "DELETE");
}

std::unique_ptr<IdleSession> ImapClient::idle(const std::string& path, IdleSettings settings) {
  // The credentials are those last stored by login() or setAccessTokenProvider(), so one of the
  // two has to come before this.
  return IdleSession::start(connection_->settings(), credentials_, path, settings);
}

void ImapClient::logout() {
  if (!connection_->isOpen()) return;
  auto status = connection_->run(Command("LOGOUT"), {}, true);
  // Closed before the status is checked, so even a refused LOGOUT leaves the connection closed
  // when it throws.
  connection_->close();
  expectOK(status, ImapError::Kind::commandFailed, "LOGOUT");
}

void ImapClient::disconnect() { connection_->close(); }

}  // namespace quillmere::imap
