// The header's norm fields are kept as doubles, so their extended values are
// rounded once more. Going past the double range there is an error of its
// own, distinct from a text that cannot be read at all.
#include "numbers/number_error.h"
#include "numbers/number_text.h"

namespace numbers {
namespace {

// Halfway between the largest double and 2^1024: from here on, rounding to
// nearest (the tie goes to the even neighbour, 2^1024) leaves the double range.
constexpr long double kDoubleOverflowFrom = 0x1.fffffffffffff8p1023L;

}  // namespace

double RoundToDouble(long double value) {
  if (value >= kDoubleOverflowFrom || value <= -kDoubleOverflowFrom) throw FloatOverflowError();
  return static_cast<double>(value);
}

}  // namespace numbers
