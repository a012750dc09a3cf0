#include "engine/ConnectFailure.h"

namespace quillmere {
namespace {

std::string describe(ConnectFailure::Kind kind, const std::string& text) {
  switch (kind) {
    case ConnectFailure::Kind::unreachable: return "unreachable(host: \"" + text + "\")";
    case ConnectFailure::Kind::rejected: return "rejected";
    case ConnectFailure::Kind::sendingFailed: return "sendingFailed(detail: \"" + text + "\")";
    case ConnectFailure::Kind::other: return "other(detail: \"" + text + "\")";
  }
  return "other";
}

}  // namespace

ConnectFailure::ConnectFailure(Kind kind, std::string text)
    : Error(describe(kind, text)), kind_(kind), text_(std::move(text)) {}

}  // namespace quillmere
