#include "numbers/decimal_mark.h"

namespace numbers {

char DecimalMark = '.';

}  // namespace numbers
