#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace quillmere::testing {

// A query as the test DNS server read it.
struct DNSQuery {
  std::uint16_t id = 0;
  std::string name;  // dotted, as asked
  std::uint16_t type = 0;
  std::string question;  // the question section's bytes, to echo back
};

// A UDP DNS responder on 127.0.0.1 and a free port. The handler gives the
// raw reply for each query, or nothing to stay silent; by default every
// query gets NXDOMAIN. The builders below make well-formed replies and the
// pieces for hand-made broken ones. Stops and joins on destruction.
class DNSServer {
 public:
  using Handler = std::function<std::optional<std::string>(const DNSQuery&)>;

  DNSServer();
  ~DNSServer();
  DNSServer(const DNSServer&) = delete;
  DNSServer& operator=(const DNSServer&) = delete;

  std::uint16_t port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  void setHandler(Handler handler);
  int queryCount() const { return queries_.load(); }

  // Header (answer count as given) and the echoed question.
  static std::string replyStart(const DNSQuery& query, int rcode, std::uint16_t answerCount);
  // One answer whose owner is a pointer to the question name.
  static std::string record(std::uint16_t type, std::string_view data, std::uint16_t dataLength);
  static std::string record(std::uint16_t type, std::string_view data) {
    return record(type, data, static_cast<std::uint16_t>(data.size()));
  }
  static std::string u16(std::uint16_t value);
  // Wire form of a dotted name, ending with the root label.
  static std::string name(std::string_view dotted);
  // A label sequence without the root label, to be followed by a pointer.
  static std::string labels(std::string_view dotted);
  static std::string pointer(std::uint16_t offset);
  // TXT data from character-strings.
  static std::string txtData(std::initializer_list<std::string_view> strings);

 private:
  void loop();

  int socket_ = -1;
  int stopPipe_[2] = {-1, -1};
  std::uint16_t port_ = 0;
  std::atomic<int> queries_{0};
  std::mutex lock_;
  Handler handler_;
  std::thread thread_;
};

}  // namespace quillmere::testing
