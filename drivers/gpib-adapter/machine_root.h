// Where the adapter looks at this machine's files when it explains a failure
// (the GPIB configuration, /dev, /proc/devices, /etc/group).
#pragma once

#include <string>

namespace gpib_adapter {

// `absolutePath` on this machine. The adapter that is installed always reads
// the machine's own files; the build for the tests reads them under a folder
// named by GPIB_ADAPTER_TEST_ROOT, so that a test can lay out a machine of
// its own.
std::string OnThisMachine(const std::string& absolutePath);

}  // namespace gpib_adapter
