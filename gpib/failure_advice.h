// Plain words for a failed driver call on a real card, printed after the
// four boxes, which stay as they are, and handed to the front end, whose
// window shows them in French (app/advice_box.cpp, which must know a new
// line here): the likely cause and what to do. This
// table holds only what the status values tell with any driver of the
// platform; a driver that can tell more exports gpib_failure_advice (the
// Linux adapter does, after looking at the machine), and its line is
// printed instead.
#pragma once

#include <cstdint>
#include <string>

namespace gpib {

inline constexpr char kAdviceNoListener[] =
    "No instrument answers at GPIB address 14: check that the Nicolet 2081 is switched on, set to "
    "address 14, and that the GPIB cable is plugged in at both ends.";
// Each platform's words: its own configuration tools (failure_advice_posix.cpp,
// failure_advice_win32.cpp).
extern const char kAdviceNoBoard[];

// The advice for these status values, or the empty text when the four boxes
// are all that can be said.
std::string FailureAdvice(std::int32_t ibsta, std::int32_t iberr);

}  // namespace gpib
