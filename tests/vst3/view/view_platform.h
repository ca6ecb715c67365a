#pragma once
// What the view tests' platform answers when a format asks whether a view
// can be opened (child_view_obstacle): empty for yes.

#include <string>

namespace zumbak::testing {

extern std::string view_obstacle;

}  // namespace zumbak::testing
