#pragma once
#include <array>
#include <optional>

namespace quillmere {

// The steps of a connection test, in the order they run.
enum class ConnectStage { reaching = 0, signingIn = 1, folders = 2, sending = 3 };

inline constexpr std::array<ConnectStage, 4> kAllConnectStages = {ConnectStage::reaching, ConnectStage::signingIn,
                                                                    ConnectStage::folders, ConnectStage::sending};

// The stage for 0 to 3; absent for any other value.
inline std::optional<ConnectStage> connectStage(int rawValue) {
  if (rawValue < 0 || rawValue > 3) return std::nullopt;
  return static_cast<ConnectStage>(rawValue);
}

}  // namespace quillmere
