/*
 * Keeps a connection in IDLE on one mailbox and turns what the server reports into a queue of
 * events, read through next(). start() makes the first connection on the caller's thread, so a
 * failure there is thrown to the caller; afterwards a worker thread does the reading, renewing and
 * reconnecting. The renewal thread and done() only break into its read. lock_ guards the queue,
 * the state flags and the replacement of client_, and changed_ wakes consumers, the reconnect
 * delay and done().
 */
#include "net/imap/IdleSession.h"

#include <algorithm>
#include <random>

#include "net/imap/ImapClient.h"

namespace quillmere::imap {
namespace {

using Clock = std::chrono::steady_clock;

// Events queued at most; past it an event updates one of its kind waiting.
constexpr size_t kQueuedEvents = 64;

// Scales the delay by a random factor around 1, so that sessions cut off together do not all
// return at once: 1000 ms with a jitter of 0.2 becomes 800 to 1200 ms. Each thread has its own
// generator, so no lock is needed.
std::chrono::milliseconds jittered(std::chrono::milliseconds delay, double jitter) {
  static thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_real_distribution<double> spread(1.0 - jitter, 1.0 + jitter);
  return std::chrono::milliseconds(static_cast<long long>(static_cast<double>(delay.count()) * spread(random)));
}

}  // namespace

// A token source takes precedence over the password and is asked again at each sign-in, reconnects
// included.
void IdleSession::signIn(ImapClient& client, const Credentials& credentials) {
  if (credentials.accessToken) {
    client.authenticateXOAUTH2(credentials.username, credentials.accessToken());
  } else {
    client.login(credentials.username, credentials.password);
  }
}

IdleSession::IdleSession(ConnectionSettings settings, Credentials credentials, std::string mailbox,
                         IdleSettings idleSettings)
    : settings_(std::move(settings)),
      credentials_(std::move(credentials)),
      mailbox_(std::move(mailbox)),
      idleSettings_(idleSettings) {
  // A quiet mailbox is normal here: only the renewal ends a wait.
  auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(idleSettings_.renewInterval) +
               std::chrono::seconds(60);
  // Only ever raised: with renewals every 25 minutes a read may stay silent for at least 26, so
  // the renewal comes before the time limit.
  if (settings_.readTimeout < quiet) settings_.readTimeout = quiet;
}

std::unique_ptr<IdleSession> IdleSession::start(const ConnectionSettings& settings, const Credentials& credentials,
                                                const std::string& mailbox, IdleSettings idleSettings) {
  std::unique_ptr<IdleSession> session(new IdleSession(settings, credentials, mailbox, idleSettings));
  // Runs before the threads exist. If it throws, the destructor finds no worker to wait for.
  session->establish();
  // The threads use this raw pointer; it stays valid because the destructor joins both through
  // done().
  IdleSession* self = session.get();
  session->worker_ = std::jthread([self](std::stop_token stop) { self->run(stop); });
  session->renewer_ = std::jthread([self](std::stop_token stop) { self->renewals(stop); });
  return session;
}

IdleSession::~IdleSession() { done(); }

void IdleSession::establish() {
  auto client = std::make_unique<ImapClient>(settings_);
  // Usable without the lock, because client_ is replaced only here, by the one thread that is
  // establishing.
  ImapClient* raw = client.get();
  {
    std::lock_guard guard(lock_);
    client_ = std::move(client);  // from here done() can reach it
  }
  raw->connect();
  signIn(*raw, credentials_);
  if (!raw->hasCapability("IDLE")) {
    raw->disconnect();
    throw ImapError(ImapError::Kind::unsupported, settings_.host + " does not support IDLE");
  }
  raw->examine(mailbox_);
  enterIdle();
}

// Sends IDLE and reads until the server's continuation. Data that arrives before it still becomes
// events, and a tagged answer to this command means refusal. idling_ is set last, so the renewal
// thread does not interrupt the exchange.
void IdleSession::enterIdle() {
  auto& connection = client_->connection();
  idleTag_ = connection.send("IDLE");
  connection.beginAnswer("IDLE", idleSettings_.answerBounds);
  while (true) {
    Response response = connection.read();
    if (response.kind == Response::Kind::continuation) break;
    if (response.kind == Response::Kind::tagged) {
      if (response.tag == idleTag_) throw connection.refused(ImapError::Kind::commandFailed, "IDLE", response.status);
      continue;
    }
    if (!handle(response)) throw ImapError(ImapError::Kind::bye, "the server closed the connection");
  }
  std::lock_guard guard(lock_);
  idling_ = true;
}

void IdleSession::leaveIdle() {
  {
    std::lock_guard guard(lock_);
    // Cleared before DONE is sent, so that no renewal interrupts the wait for its answer.
    idling_ = false;
  }
  auto& connection = client_->connection();
  connection.writeLine("DONE");
  // Bounds the wait for the tagged answer, since the read timeout was stretched to outlast a quiet
  // mailbox.
  connection.setDeadline(Clock::now() + idleSettings_.doneTimeout);
  while (true) {
    Response response = connection.read();
    if (response.kind == Response::Kind::tagged && response.tag == idleTag_) break;
    if (response.kind == Response::Kind::untagged && !handle(response)) {
      throw ImapError(ImapError::Kind::bye, "the server closed the connection");
    }
  }
  connection.setDeadline(std::nullopt);
}

// Adds an event if its kind differs from the last one waiting and there is room; otherwise it
// replaces the newest of its kind. From an empty queue, exists 5, exists 6, expunge 2, exists 7
// leaves exists 6, expunge 2, exists 7. The kinds bye and failed are appended even to a full
// queue, so they are never merged or dropped.
void IdleSession::push(IdleEvent event) {
  {
    std::lock_guard guard(lock_);
    auto sameKind = [&](const IdleEvent& e) { return e.kind == event.kind; };
    const bool ending = event.kind == IdleEvent::Kind::bye || event.kind == IdleEvent::Kind::failed;
    if (ending || ((events_.empty() || !sameKind(events_.back())) && events_.size() < kQueuedEvents)) {
      events_.push_back(std::move(event));
    } else if (auto same = std::find_if(events_.rbegin(), events_.rend(), sameKind); same != events_.rend()) {
      // A waiting event of the kind says all the consumer needs: something
      // of that kind happened since it last looked.
      *same = std::move(event);
    }  // else a full queue drops it: the events waiting already wake the consumer
  }
  changed_.notify_all();
}

// True means run() must end the session and not reconnect, which holds only for a response past
// the size bounds. The failed event is queued first, so the consumer finds the reason before the
// end.
bool IdleSession::endedByFault(const std::exception& error) {
  auto imapError = dynamic_cast<const ImapError*>(&error);
  if (!imapError || imapError->kind() != ImapError::Kind::responseTooLarge) return false;
  push({IdleEvent::Kind::failed, 0, imapError->what()});
  return true;
}

// Returns false only for BYE, once its event is queued; the callers then throw. Responses that are
// not untagged pass without an event.
bool IdleSession::handle(const Response& response) {
  if (response.kind != Response::Kind::untagged) return true;
  const auto& data = response.data;
  if (auto* number = std::get_if<MessageNumberData>(&data)) {
    switch (number->kind) {
      case MessageNumberData::Kind::exists: push({IdleEvent::Kind::exists, number->number, {}}); break;
      case MessageNumberData::Kind::expunge: push({IdleEvent::Kind::expunge, number->number, {}}); break;
      case MessageNumberData::Kind::recent: push({IdleEvent::Kind::recent, number->number, {}}); break;
    }
  } else if (auto* fetch = std::get_if<FetchData>(&data)) {
    // The number is the sequence number for both kinds; fetchByUID only says that the line carried
    // a UID as well.
    push({fetch->uid ? IdleEvent::Kind::fetchByUID : IdleEvent::Kind::fetch, fetch->sequenceNumber, {}});
  } else if (std::holds_alternative<VanishedData>(data)) {
    push({IdleEvent::Kind::vanished, 0, {}});
  } else if (std::holds_alternative<FlagsData>(data)) {
    push({IdleEvent::Kind::flags, 0, {}});
  } else if (std::holds_alternative<CapabilityData>(data)) {
    push({IdleEvent::Kind::capability, 0, {}});
  } else if (auto* status = std::get_if<StatusResponse>(&data)) {
    if (status->status == ResponseStatus::bye) {
      push({IdleEvent::Kind::bye, 0, status->text});
      return false;
    }
    if (status->code && status->code->name == "ALERT") push({IdleEvent::Kind::alert, 0, status->text});
    if (status->code && status->code->name == "CAPABILITY") push({IdleEvent::Kind::capability, 0, {}});
  }
  return true;
}

void IdleSession::run(std::stop_token stop) {
  auto delay = idleSettings_.reconnectMinDelay;
  auto isStopping = [&] {
    std::lock_guard guard(lock_);
    return stopping_ || stop.stop_requested();
  };
  while (true) {
    try {
      // Read without the lock, since only this thread replaces client_ once it runs.
      auto& connection = client_->connection();
      Response response = connection.read();
      if (response.kind == Response::Kind::tagged && response.tag == idleTag_) {
        enterIdle();  // the server ended IDLE by itself
      } else if (!handle(response)) {
        throw ImapError(ImapError::Kind::bye, "the server closed the connection");
      }
      continue;
    } catch (const Error& error) {
      // A renewal wakes the read; a server flooding the connection ends the
      // session; anything else (a lost connection, a time limit, a cancel)
      // ends this connection.
      if (endedByFault(error)) break;
      auto imapError = dynamic_cast<const ImapError*>(&error);
      if (imapError && imapError->kind() == ImapError::Kind::interrupted) {
        bool fault = false;
        try {
          // The interrupt comes from the renewal thread or from done(). IDLE has to be ended with
          // DONE in both cases before LOGOUT or a new IDLE may be sent.
          leaveIdle();
          if (isStopping()) {
            // A failed logout changes nothing, as the connection is dropped below.
            try {
              client_->connection().setDeadline(Clock::now() + idleSettings_.doneTimeout);
              client_->logout();
            } catch (const Error&) {
            }
            break;
          }
          enterIdle();  // renewal
          continue;
        } catch (const Error& renewal) {
          fault = endedByFault(renewal);  // else fall through to reconnecting
        }
        if (fault) break;
      }
    }
    // An error while stopping, such as the cancel from done(), must not lead to a reconnect.
    if (isStopping()) break;
    {
      std::lock_guard guard(lock_);
      idling_ = false;
    }
    client_->disconnect();
    bool reconnected = false;
    while (!reconnected) {
      {
        std::unique_lock guard(lock_);
        // Waiting on changed_ lets done() cut the delay short, while notifications from push() do
        // not, as the predicate looks only at stopping_.
        changed_.wait_for(guard, jittered(delay, idleSettings_.reconnectJitter), [&] { return stopping_; });
        if (stopping_) break;
      }
      try {
        establish();
        reconnected = true;
        delay = idleSettings_.reconnectMinDelay;
        push({IdleEvent::Kind::exists, 0, {}});  // mail may have come while we were away
      } catch (const std::exception& error) {
        if (client_) client_->disconnect();
        if (endedByFault(error)) break;
        // Doubles up to the maximum: from 1 s with a limit of 30 s the waits are 1, 2, 4, 8, 16
        // and then 30 s, before jitter.
        delay = std::min(delay * 2, idleSettings_.reconnectMaxDelay);
      }
    }
    if (!reconnected) break;
  }
  if (client_) client_->disconnect();
  {
    std::lock_guard guard(lock_);
    ended_ = true;
    idling_ = false;
  }
  changed_.notify_all();
}

void IdleSession::renewals(std::stop_token stop) {
  std::unique_lock guard(lock_);
  while (!stop.stop_requested()) {
    // The predicate is never true, so notifications do not shorten the interval; only a stop
    // request does.
    changed_.wait_for(guard, stop, idleSettings_.renewInterval, [] { return false; });
    if (stop.stop_requested()) break;
    // Holding lock_ keeps client_ from being replaced during the call. The worker itself sends
    // DONE and IDLE, so this thread never writes to the connection.
    if (idling_ && client_) client_->connection().interrupt();
  }
}

// Returns nothing on a timeout or at the end of the stream; hasEnded() tells the two apart. Events
// queued before the end are still handed out first.
std::optional<IdleEvent> IdleSession::next(std::optional<std::chrono::milliseconds> timeout) {
  std::unique_lock guard(lock_);
  auto ready = [&] { return !events_.empty() || ended_; };
  if (timeout) {
    changed_.wait_for(guard, *timeout, ready);
  } else {
    changed_.wait(guard, ready);
  }
  if (events_.empty()) return std::nullopt;
  IdleEvent event = std::move(events_.front());
  events_.pop_front();
  return event;
}

bool IdleSession::hasEnded() const {
  std::lock_guard guard(lock_);
  return ended_;
}

// Lets the worker leave IDLE and log out, cancels the client if that takes too long, then joins
// both threads. A second call finds stopping_ set and nothing left to join.
void IdleSession::done() {
  std::lock_guard ending(doneLock_);  // the threads are joined by one caller
  {
    std::lock_guard guard(lock_);
    if (!stopping_) {
      stopping_ = true;
      if (client_) client_->connection().interrupt();
    }
    // Without a worker (establish() failed) nothing else would end the stream.
    if (!worker_.joinable()) ended_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) {
    std::unique_lock guard(lock_);
    if (!changed_.wait_for(guard, idleSettings_.doneTimeout + std::chrono::seconds(2), [&] { return ended_; })) {
      if (client_) client_->cancel();  // the server does not answer: stop waiting for it
    }
  }
  renewer_.request_stop();
  // Joined without lock_, which the worker needs to set ended_ on its way out.
  if (worker_.joinable()) worker_.join();
  if (renewer_.joinable()) renewer_.join();
}

}  // namespace quillmere::imap
