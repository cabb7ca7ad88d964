// The status word's bits and the error codes the simulated recorder answers
// with, under the short names the simulator and its tests use.
#pragma once

#include <cstdint>

#include "gpib/gpib_status.h"

namespace gpibsim {

inline constexpr std::int32_t kCmpl = gpib::kIbstaCmpl;
inline constexpr std::int32_t kEnd = gpib::kIbstaEnd;
inline constexpr std::int32_t kTmo = gpib::kIbstaTmo;
inline constexpr std::int32_t kErr = gpib::kIbstaErr;
using gpib::kEabo;
using gpib::kEarg;
using gpib::kEdvr;
using gpib::kEneb;

}  // namespace gpibsim
