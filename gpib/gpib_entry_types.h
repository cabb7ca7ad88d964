// Signatures of the driver library's entries, as this program calls them.
// Every argument and result is a 32-bit signed integer but for the buffers.
// The simulated driver in sim/ defines its exports from the same types, so
// the two cannot drift apart.
#pragma once

#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define GPIB_CALL __stdcall
#else
#define GPIB_CALL
#endif

namespace gpib {

using IbclrEntry = std::int32_t(GPIB_CALL*)(std::int32_t ud);
using IbdevEntry = std::int32_t(GPIB_CALL*)(std::int32_t board, std::int32_t pad,
                                            std::int32_t sad, std::int32_t tmo,
                                            std::int32_t eot, std::int32_t eos);
using IbonlEntry = std::int32_t(GPIB_CALL*)(std::int32_t ud, std::int32_t v);
using IbrdEntry = std::int32_t(GPIB_CALL*)(std::int32_t ud, void* buf, std::int32_t cnt);
using IbrspEntry = std::int32_t(GPIB_CALL*)(std::int32_t ud, char* spr);
using IbtrgEntry = std::int32_t(GPIB_CALL*)(std::int32_t ud);
using IbwaitEntry = std::int32_t(GPIB_CALL*)(std::int32_t ud, std::int32_t mask);
using IbwrtEntry = std::int32_t(GPIB_CALL*)(std::int32_t ud, const void* buf,
                                            std::int32_t cnt);

// Not one of the names the program needs: a driver may export it as
// gpib_failure_advice to explain, in one line of plain words, why its last
// call failed (nullptr when it has nothing to add to the status). The Linux
// adapter libgpib-32.so does, since it can look at the machine.
using FailureAdviceEntry = const char*(GPIB_CALL*)();

}  // namespace gpib
