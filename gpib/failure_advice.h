// Plain words for a failed driver call on a real card: the likely cause and
// what to do, told apart by the error code and, for EDVR, the system error
// that linux-gpib leaves in the count. Printed after the four boxes, which
// stay as they are.
#pragma once

#include <cstdint>
#include <string>

namespace gpib {

inline constexpr char kAdviceNoDriver[] =
    "No GPIB driver is installed: install linux-gpib (Debian package libgpib0) or NI-488.2 for "
    "Linux, then try again.";
inline constexpr char kAdviceNoDeviceFile[] =
    "/dev/gpib0 is missing: load the kernel driver of the GPIB card (modprobe) and run gpib_config "
    "as root, then try again.";
inline constexpr char kAdviceNoPermission[] =
    "Permission denied on /dev/gpib0: add your user to the group gpib (sudo adduser $USER gpib), "
    "log out and log in again.";
inline constexpr char kAdviceNoListener[] =
    "No instrument answers at GPIB address 14: check that the Nicolet 2081 is switched on, set to "
    "address 14, and that the GPIB cable is plugged in at both ends.";
inline constexpr char kAdviceNoBoard[] =
    "There is no GPIB board 0: check that the card is in place and that /etc/gpib.conf declares it "
    "as board 0 (minor = 0), then run gpib_config as root.";

// The advice for these status values, or the empty text when the four boxes
// are all that can be said.
std::string FailureAdvice(std::int32_t ibsta, std::int32_t iberr, std::int32_t ibcntl);

}  // namespace gpib
