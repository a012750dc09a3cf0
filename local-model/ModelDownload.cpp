/*
 * Downloads a model file on a thread of its own, resuming a partial file, and moves it into place
 * once its digest matches. start() launches run(), which drives libcurl; the Transfer callbacks
 * judge the headers and write the body to the partial file, and finish() verifies and renames it.
 * Events go through send(), which posts them to be reported elsewhere. The threads share stopped_
 * and, under multiLock_, the pointer that lets cancel() wake a waiting transfer.
 */
#include "local-model/ModelDownload.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "base/WholeNumber.h"
#include "platform/Curl.h"

namespace quillmere {
namespace {

constexpr auto kProgressInterval = std::chrono::milliseconds(250);

std::string sentenceOf(int error) { return std::string(std::strerror(error)) + "."; }

// HTTP header names may come in any mix of cases.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// A SHA-256 in an entity tag ("abc…", W/"abc…"), lower-cased; empty when the
// tag is anything else.
std::string digestOfTag(std::string_view tag) {
  // A weak tag such as W/"ab…" loses its prefix and then its quotes; what is left must be exactly
  // 64 hex digits.
  if (tag.starts_with("W/")) tag.remove_prefix(2);
  if (tag.size() >= 2 && tag.front() == '"' && tag.back() == '"') tag = tag.substr(1, tag.size() - 2);
  if (tag.size() != 64) return {};
  std::string digest;
  for (char c : tag) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
    digest += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return digest;
}

// A byte count from a header; -1 when absent or not a count.
std::int64_t byteCount(std::string_view text) {
  const auto value = wholeNumber(text);
  return value && *value >= 0 ? *value : -1;
}

}  // namespace

// What the transfer thread knows; touched by that thread alone.
struct ModelDownload::Transfer {
  ModelDownload& owner;
  CURL* curl = nullptr;
  int file = -1;
  // Bytes of the file held on disk, those of an earlier run included, so it serves as resume
  // offset and as progress.
  std::int64_t received = 0;
  // Starts as the catalog's size and gives way to the server's figure once a response states one.
  std::int64_t expected = 0;
  std::chrono::steady_clock::time_point lastReport{};
  bool ended = false;        // a final event was sent or is being sent
  bool rangeSatisfied = false;  // a 416 answer says the partial file is whole
  std::string hostDigest;    // from the host's X-Linked-Etag
  // Headers of the response being read.
  std::int64_t contentLength = -1;
  // The whole file's size as given after the slash in Content-Range, or -1.
  std::int64_t rangeTotal = -1;

  // Only the first failure is sent. A full disk therefore keeps its own sentence, although the
  // aborted transfer then ends in a curl error as well.
  void fail(std::string sentence) {
    if (ended) return;
    ended = true;
    owner.send(Event::failed(std::move(sentence)));
  }

  // The status and headers of a final (non-redirect) response are in: decide
  // whether to take its body. False aborts the transfer.
  bool respond(long status) {
    if (status == 416) {
      // The range starts at or beyond the end: the partial file is whole only
      // when the server's total agrees with it.
      if (rangeTotal >= 0 && rangeTotal == received) {
        rangeSatisfied = true;
      } else {
        std::error_code ignored;
        std::filesystem::remove(owner.partial_, ignored);
        fail("The download server answered 416. Try again later.");
      }
      return false;
    }
    if (status != 200 && status != 206) {
      fail("The download server answered " + std::to_string(status) + ". Try again later.");
      return false;
    }
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
    if (status == 206) {
      // A 206 states only the length of the rest: 1000 bytes on disk and 500 to come make 1500.
      if (contentLength >= 1) expected = received + contentLength;
      flags |= O_APPEND;
    } else {
      // The whole file comes: what was on disk goes.
      received = 0;
      flags |= O_TRUNC;
      if (contentLength > 0) expected = contentLength;
    }
    file = ::open(owner.partial_.c_str(), flags, 0600);
    if (file >= 0 && status == 206) ::lseek(file, 0, SEEK_END);
    return file >= 0;
  }

  // libcurl passes one header line per call and aborts the transfer when the return value differs
  // from the size it passed.
  static size_t onHeader(char* data, size_t size, size_t count, void* context) {
    auto& self = *static_cast<Transfer*>(context);
    const size_t bytes = size * count;
    const std::string_view line = trimmed(std::string_view(data, bytes));
    // A new response begins, perhaps after a redirect, so the lengths of the previous one must not
    // linger. hostDigest stays, as it may come from an earlier response of the chain.
    if (line.starts_with("HTTP/")) {
      self.contentLength = -1;
      self.rangeTotal = -1;
    } else if (line.empty()) {
      // Trimming removes the line ending, so an empty line marks the end of the headers, the first
      // moment when status and lengths are all known.
      long status = 0;
      curl_easy_getinfo(self.curl, CURLINFO_RESPONSE_CODE, &status);
      if (status >= 300 && status < 400) return bytes;  // curl follows redirects itself
      return self.respond(status) ? bytes : 0;
    } else if (startsWithIgnoringCase(line, "content-length:")) {
      self.contentLength = byteCount(trimmed(line.substr(15)));
    } else if (startsWithIgnoringCase(line, "content-range:")) {
      const std::string_view value = line.substr(14);
      // "bytes 1000-1499/1500" yields 1500.
      const auto slash = value.rfind('/');
      if (slash != std::string_view::npos) self.rangeTotal = byteCount(trimmed(value.substr(slash + 1)));
    } else if (startsWithIgnoringCase(line, "x-linked-etag:")) {
      // The host names the file's SHA-256 on the first response of the chain.
      if (auto digest = digestOfTag(trimmed(line.substr(14))); !digest.empty()) self.hostDigest = digest;
    }
    return bytes;
  }

  static size_t onData(char* data, size_t size, size_t count, void* context) {
    auto& self = *static_cast<Transfer*>(context);
    const size_t bytes = size * count;
    // Returning 0 for a non-empty block makes libcurl end the transfer.
    if (self.owner.stopped_ || self.file < 0) return 0;
    for (size_t written = 0; written < bytes;) {
      // write() may take only part of the block or be interrupted by a signal, so it goes on from
      // where it got to. A result of 0 is treated as a full disk.
      const ssize_t n = ::write(self.file, data + written, bytes - written);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        const int error = n < 0 ? errno : ENOSPC;
        self.fail("Couldn't save " + self.owner.model_.name + ": " + sentenceOf(error) + " Is the disk full?");
        return 0;
      }
      written += static_cast<size_t>(n);
    }
    self.received += static_cast<std::int64_t>(bytes);
    const auto now = self.owner.options_.now();
    if (now - self.lastReport > kProgressInterval) {
      self.lastReport = now;
      if (!self.owner.stopped_ && !self.ended) self.owner.send(Event::progress(fraction(self.received, self.expected)));
    }
    return bytes;
  }
};

// send() relies on weak_from_this(), which needs an object already owned by a shared_ptr.
std::shared_ptr<ModelDownload> ModelDownload::make(LocalModelSpec model, std::filesystem::path partial,
                                                   std::filesystem::path destination, Post post, Report report,
                                                   Options options) {
  return std::shared_ptr<ModelDownload>(new ModelDownload(std::move(model), std::move(partial), std::move(destination),
                                                          std::move(post), std::move(report), std::move(options)));
}

// A missing or unreadable file counts as 0 bytes, which means starting from the beginning.
static std::int64_t sizeOnDisk(const std::filesystem::path& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  return error ? 0 : static_cast<std::int64_t>(size);
}

ModelDownload::ModelDownload(LocalModelSpec model, std::filesystem::path partial, std::filesystem::path destination,
                             Post post, Report report, Options options)
    : model_(std::move(model)),
      partial_(std::move(partial)),
      destination_(std::move(destination)),
      post_(std::move(post)),
      report_(std::move(report)),
      options_(std::move(options)),
      initialReceived_(sizeOnDisk(partial_)) {}

// The thread uses this object, so it has to be joined before the members go.
ModelDownload::~ModelDownload() { cancel(); }

void ModelDownload::start() {
  // The thread stays joinable until cancel() joins it, so a second start() does nothing, even
  // after the transfer has ended; nor does one after cancel().
  if (thread_.joinable() || stopped_) return;
  if (!std::filesystem::exists(partial_)) {
    const int file = ::open(partial_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (file >= 0) ::close(file);
  }
  thread_ = std::jthread([this] { run(); });
}

void ModelDownload::cancel() {
  // Set before the wake-up, so that the loop in run() finds it when it leaves its wait.
  stopped_ = true;
  {
    // run() clears multi_ under this lock before it frees the handle, so the handle can't vanish
    // between the check and the wake-up.
    std::lock_guard guard(multiLock_);
    if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
  }
  // A thread can't join itself, so a call made on the transfer thread only sets the flag.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void ModelDownload::send(Event event) {
  // The task holds the download weakly and looks at stopped_ on the owning
  // thread, so nothing reaches report after cancel() or destruction.
  post_([weak = weak_from_this(), event = std::move(event)] {
    auto self = weak.lock();
    if (self && !self->stopped_) self->report_(*self, event);
  });
}

void ModelDownload::run() {
  Transfer transfer{.owner = *this, .received = sizeOnDisk(partial_), .expected = model_.bytes};
  Curl::Handle handle = Curl::makeHandle();
  std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(curl_multi_init(), curl_multi_cleanup);
  if (!handle || !multi) {
    // Without libcurl no later Download can do better until the process
    // starts again with it installed, so the text offers no retry.
    if (auto why = Curl::whyUnavailable()) {
      transfer.fail("The download couldn't start: " + *why + ". Install libcurl and open Quillmere again.");
      return;
    }
    transfer.fail("The download stopped: " + sentenceOf(ENOMEM) + " Click Download to carry on where it left off.");
    return;
  }
  CURL* curl = transfer.curl = handle.get();
  char errorText[CURL_ERROR_SIZE] = {};
  const long idle = static_cast<long>(options_.idleTimeout.count());
  curl_easy_setopt(curl, CURLOPT_URL, model_.url.c_str());
  // Set for the first request and, below, for redirects too: no step of the chain may leave HTTPS.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  // Keeps libcurl from using signals for its timeouts, which is needed in a process with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, idle);
  // Together with the next option this ends a transfer that stays below 1 byte per second for the
  // idle time. There is no limit on the total time, so a slow download may go on.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, idle);
  curl_easy_setopt(curl, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, Transfer::onHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Transfer::onData);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  const std::string range = std::to_string(transfer.received) + "-";
  // Without bytes on disk no range is asked for, and a plain 200 is the expected answer.
  if (transfer.received > 0) curl_easy_setopt(curl, CURLOPT_RANGE, range.c_str());

  curl_multi_add_handle(multi.get(), curl);
  {
    std::lock_guard guard(multiLock_);
    multi_ = multi.get();
  }
  CURLcode result = CURLE_OK;
  for (int running = 1; running && !stopped_;) {
    curl_multi_perform(multi.get(), &running);
    // Sleeps until there is network activity, for at most a second, or until cancel() wakes it;
    // stopped_ is then looked at again.
    if (running) curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
  }
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
    if (message->msg == CURLMSG_DONE) result = message->data.result;
  }
  {
    std::lock_guard guard(multiLock_);
    multi_ = nullptr;
  }
  curl_multi_remove_handle(multi.get(), curl);
  // Closed before finish() reads the file back and renames it.
  if (transfer.file >= 0) ::close(transfer.file);
  transfer.file = -1;

  // A cancelled download ends silently and its partial file stays for the next run to resume; an
  // ended one has already sent its event.
  if (stopped_ || transfer.ended) return;
  if (transfer.rangeSatisfied) {
    finish(transfer);
  } else if (result != CURLE_OK) {
    transfer.fail("The download stopped: " + std::string(curl_easy_strerror(result)) +
                  ". Click Download to carry on where it left off.");
  } else if (transfer.received < transfer.expected) {
    transfer.fail("The download stopped early. Click Download to carry on where it left off.");
  } else {
    finish(transfer);
  }
}

void ModelDownload::finish(Transfer& transfer) {
  if (transfer.ended) return;
  // A file that is not the one published never becomes a model: its digest
  // must match the pinned one or, when none is pinned, the host's.
  const std::string& wanted = model_.sha256.empty() ? transfer.hostDigest : model_.sha256;
  const std::string actual = LocalModels::sha256OfFile(partial_, &stopped_);
  // This has to come before the comparison: a stopped hash is empty and would look like a
  // mismatch, which deletes the partial file.
  if (stopped_) return;
  // Having no digest to compare with counts as a mismatch too. The partial file is removed so that
  // the next attempt starts afresh instead of appending to wrong bytes.
  if (wanted.empty() || actual != wanted) {
    std::error_code ignored;
    std::filesystem::remove(partial_, ignored);
    transfer.fail(model_.name + " didn't download completely. Click Download to try again.");
    return;
  }
  std::error_code error;
  // The model appears under its final name only here, after the check. A failed rename leaves the
  // partial file where it is.
  std::filesystem::rename(partial_, destination_, error);
  if (error) {
    transfer.fail("Couldn't finish " + model_.name + ": " + sentenceOf(error.value()));
    return;
  }
  transfer.ended = true;
  send(Event::finished());
}

}  // namespace quillmere
