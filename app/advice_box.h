// The box that follows the driver's four error boxes in a window: the likely
// cause of the failure and what to do, in the window's language. The core
// and the drivers word it in English for stderr; the window's operator may
// never see stderr, so the same line is shown here, in French when the
// program knows the line, as it is when it does not: a driver may add lines
// the program has never heard of, and an English line beats none.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/window_layout.h"

namespace app {

// The box is of the information kind, captioned as the About box is.
inline constexpr std::string_view kAdviceCaption = kAboutCaption;

// The box's text (UTF-8) for one English advice line, or nothing when there
// is no advice, and then no box. The line's own details (a path, a port, a
// group, the system's reason) are carried over unchanged into the French.
std::optional<std::string> AdviceBoxText(std::string_view advice);

}  // namespace app
