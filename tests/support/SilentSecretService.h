#pragma once

#include <string>

namespace quillmere::testing {

// A Secret Service that takes every call and keeps the caller waiting: it
// owns org.freedesktop.secrets on the session bus at DBUS_SESSION_BUS_ADDRESS
// and answers nothing, the way a keyring daemon that hangs does (callers
// wait out D-Bus's 25 s). answerFromNowOn() answers every held call, and
// every later one, with an error, as a keyring that can't be read does.
// Make it before anything in the process asks the keyring. Throws
// std::runtime_error when the bus or the name can't be had. Any thread.
class SilentSecretService {
 public:
  SilentSecretService();
  ~SilentSecretService();
  SilentSecretService(const SilentSecretService&) = delete;
  SilentSecretService& operator=(const SilentSecretService&) = delete;

  // Calls taken and not answered.
  int heldCalls() const;
  void answerFromNowOn();

  struct State;

 private:
  State* state_;
};

}  // namespace quillmere::testing
