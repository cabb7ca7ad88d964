// The system's own words for an error number of a failed file call, for
// the line that follows the operator's message.
#pragma once

#include <string>

namespace cli {

// `code` as FileError::Code() carries it: errno on Linux, a Windows error
// code on Windows. UTF-8, without a final full stop or line end.
std::string SystemErrorText(int code);

}  // namespace cli
