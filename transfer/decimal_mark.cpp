#include "transfer/decimal_mark.h"

namespace transfer {

char DecimalMark = '.';

}  // namespace transfer
