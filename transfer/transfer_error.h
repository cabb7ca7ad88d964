// Failures that end one transfer but not the program: the export file could
// not be written, or a number in the instrument's text could not be read.
// Each carries the French message the operator sees; the front end appends
// the full stop when it reports it.
#pragma once

#include <stdexcept>
#include <string>

namespace transfer {

class TransferError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file call failed. `Code()` is the operating system's own error number.
class FileError : public TransferError {
 public:
  FileError(const std::string& message, int code) : TransferError(message), code_(code) {}
  int Code() const { return code_; }

 private:
  int code_;
};

// A text is not a valid integer or decimal number.
class ConversionError : public TransferError {
 public:
  using TransferError::TransferError;
};

// A value fits the extended range but not the range of a double.
class FloatOverflowError : public TransferError {
 public:
  FloatOverflowError() : TransferError("Débordement flottant") {}
};

}  // namespace transfer
