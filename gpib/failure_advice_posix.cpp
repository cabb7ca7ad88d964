#include "gpib/failure_advice.h"

namespace gpib {

// linux-gpib's words; NI-488.2 for Linux has its own line from the adapter.
const char kAdviceNoBoard[] =
    "There is no GPIB board 0: check that the card is in place and that the GPIB configuration declares it as "
    "board 0 (minor = 0 in gpib.conf), then run sudo gpib_config --minor 0.";

}  // namespace gpib
