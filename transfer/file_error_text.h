#pragma once

#include <string>

namespace transfer {

// The operator's message for a failed file call, by the error numbers of
// the original platform: 2 file not found, 3 path not found, 4 too many
// open files, 5 access denied; any other number is shown as it is.
std::string FileErrorText(int code);

// The text-file layer's own numbers among them.
inline constexpr int kReadPastTheEnd = 100;
inline constexpr int kDiskFull = 101;

}  // namespace transfer
