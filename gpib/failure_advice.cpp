#include "gpib/failure_advice.h"

#include "gpib/gpib_status.h"

namespace gpib {

std::string FailureAdvice(std::int32_t ibsta, std::int32_t iberr) {
  // A read time-out is reported as EABO; a driver that reports its
  // time-out under another code still timed out waiting for the instrument.
  if (iberr == kEnol || iberr == kEabo || (ibsta & kIbstaTmo) != 0) return kAdviceNoListener;
  if (iberr == kEneb) return kAdviceNoBoard;
  // EDVR's count is a system error number whose meaning depends on the
  // driver, and on Linux the adapter explains it: nothing is guessed here.
  return {};
}

}  // namespace gpib
