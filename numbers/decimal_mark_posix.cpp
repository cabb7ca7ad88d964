// The mark comes from the locale that a program started from this
// environment would use for numbers (LC_ALL, else LC_NUMERIC, else LANG).
// It is looked up in a locale object of its own: the process locale stays as
// it is, since the window toolkit sets it for its own needs.
#include <langinfo.h>
#include <locale.h>

#include <cstring>

#include "numbers/decimal_mark.h"

namespace numbers {

char ReadSystemDecimalMark() {
  const locale_t numbers = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (numbers == static_cast<locale_t>(0)) return '.';
  const char* radix = nl_langinfo_l(RADIXCHAR, numbers);
  // A mark of several bytes (some locales use a multibyte UTF-8 character)
  // cannot be the program's one-character mark.
  const char mark = radix != nullptr && std::strlen(radix) == 1 ? radix[0] : '.';
  freelocale(numbers);
  return mark;
}

}  // namespace numbers
