#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillmere {

// The ways of leaving a mailing list that a message's stored List-Unsubscribe
// value offers. URLs are kept as the text the header gave. A plain value,
// compared member by member; parse, isAvailable and mailtoParts are pure.
struct Unsubscribe {
  // Appended (after a line feed) to the stored value when the message's
  // List-Unsubscribe-Post header allows the one-click request.
  static constexpr std::string_view oneClickMarker = "#one-click";

  std::optional<std::string> oneClick;  // https target for the one-click POST
  std::optional<std::string> web;       // first http or https target
  std::optional<std::string> mailto;    // first mailto target

  struct MailtoParts {
    std::string address;
    std::string subject;
    bool operator==(const MailtoParts&) const = default;
  };

  // Never fails: a value with nothing usable gives all three absent.
  static Unsubscribe parse(std::string_view stored);

  bool isAvailable() const { return oneClick || web || mailto; }

  // The recipient and subject ("unsubscribe" unless the target names one) of
  // an unsubscribing mail; absent without a mailto target or when its address
  // holds no "@" or a control character.
  std::optional<MailtoParts> mailtoParts() const;

  // Posts "List-Unsubscribe=One-Click" to oneClick over a fresh connection
  // without cookies or credentials, within 20 seconds; redirects are followed
  // to https targets only. Throws HttpError: unsupportedURL without a one-click
  // target, badServerResponse for a status outside 200-299, and Http::send's
  // failures unchanged (TimeoutError after the 20 seconds). Blocks the calling thread; any thread. Defined by the
  // engine layer (engine/OneClickUnsubscribe.cpp), which may do network I/O.
  void performOneClick() const;

  bool operator==(const Unsubscribe&) const = default;
};

}  // namespace quillmere
