#include "gpib/failure_advice.h"

namespace gpib {

const char kAdviceNoBoard[] =
    "There is no GPIB board 0: check that the card is in place and that the configuration utility of its driver "
    "(NI MAX for a National Instruments card) lists it as GPIB0, then try again.";

}  // namespace gpib
