// The mark of the system default locale, as the regional settings give it.
// A two-byte buffer holds one character and its terminator; a longer mark
// makes the call fail, and then the program uses '.'.
#include <windows.h>

#include "numbers/decimal_mark.h"

namespace numbers {

char ReadSystemDecimalMark() {
  char buffer[2] = {0, 0};
  if (GetLocaleInfoA(GetSystemDefaultLCID(), LOCALE_SDECIMAL, buffer, 2) == 0) return '.';
  return buffer[0] != 0 ? buffer[0] : '.';
}

}  // namespace numbers
