#pragma once
// The names of the WebKit user messages between the panel program and the
// page extension in its web process: the state block (with its descriptor,
// or without one while the program has none) and the extension's request
// for it.

namespace zumbak::page_messages {

inline constexpr char kStateBlock[] = "zumbak.state-block";
inline constexpr char kStateBlockWanted[] = "zumbak.state-block-wanted";

}  // namespace zumbak::page_messages
