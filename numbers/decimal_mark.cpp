#include "numbers/decimal_mark.h"

namespace transfer {

char DecimalMark = '.';

}  // namespace transfer
