/*
 * Fetches the system's text for an error number and drops its trailing line breaks and periods.
 * When there is no text, it falls back to "error" and the number.
 */
#include "drivers/prologix/system_message_win32.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace prologix {

std::string SystemMessage(unsigned long error) {
  char text[512] = {};
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                                      MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, sizeof text, nullptr);
  std::string message(text, length);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.')) {
    message.pop_back();
  }
  // A number the system has no text for gives length 0, hence the fallback.
  return message.empty() ? "error " + std::to_string(error) : message;
}

}  // namespace prologix
