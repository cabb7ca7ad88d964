#include "gpib/failure_advice.h"

#include <array>

#include "gpib/gpib_status.h"

namespace gpib {

namespace {

constexpr std::int32_t kTmo = kIbstaTmo;

// Linux's errno numbers, whatever the platform this is built for: they are
// what the Linux kernel gives linux-gpib.
constexpr std::int32_t kEperm = 1;
constexpr std::int32_t kEnoent = 2;
constexpr std::int32_t kEnxio = 6;
constexpr std::int32_t kEacces = 13;
constexpr std::int32_t kEnodev = 19;
// "Cannot access a needed shared library": what the adapter libgpib-32.so
// reports when neither linux-gpib nor NI-488.2 can be loaded.
constexpr std::int32_t kElibacc = 79;

constexpr std::int32_t kAnyCount = -1;

struct Advice {
  std::int32_t iberr;
  std::int32_t ibcntl;  // kAnyCount: the count does not matter
  const char* text;
};

// A read time-out is reported as EABO, so it finds the same line as a
// missing listener.
constexpr std::array<Advice, 9> kTable = {{
    {kEdvr, kElibacc, kAdviceNoDriver},
    {kEdvr, kEnoent, kAdviceNoDeviceFile},
    {kEdvr, kEnodev, kAdviceNoDeviceFile},
    {kEdvr, kEnxio, kAdviceNoDeviceFile},
    {kEdvr, kEacces, kAdviceNoPermission},
    {kEdvr, kEperm, kAdviceNoPermission},
    {kEnol, kAnyCount, kAdviceNoListener},
    {kEabo, kAnyCount, kAdviceNoListener},
    {kEneb, kAnyCount, kAdviceNoBoard},
}};

}  // namespace

std::string FailureAdvice(std::int32_t ibsta, std::int32_t iberr, std::int32_t ibcntl) {
  for (const Advice& advice : kTable) {
    if (advice.iberr == iberr && (advice.ibcntl == kAnyCount || advice.ibcntl == ibcntl)) return advice.text;
  }
  // A driver that reports its time-out under another code still timed out
  // waiting for the instrument.
  if ((ibsta & kTmo) != 0) return kAdviceNoListener;
  return {};
}

}  // namespace gpib
