// The decimal mark that the program reads the header's norm fields with and
// writes the scaled values with. Set from the system's regional settings at
// start-up and when the settings change, never during a transfer, so one
// export file uses one mark throughout.
#pragma once

namespace numbers {

extern char DecimalMark;  // '.' until the system settings have been read

// The system's decimal mark, or '.' when it cannot be read or is not one byte.
char ReadSystemDecimalMark();

}  // namespace numbers
