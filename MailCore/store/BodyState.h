#pragma once

namespace quillmere::BodyState {

// The stored values of message.bodyState: whether a message's body is here.
inline constexpr int notFetched = 0;   // headers only; the prefetch will ask for it
inline constexpr int stored = 1;       // the body table holds it
inline constexpr int unavailable = 2;  // the server could not give it; never asked again

}  // namespace quillmere::BodyState
