// Failures that end one transfer but not the program: the export file could
// not be written, or a number in the instrument's text could not be read.
// Each carries the French message the operator sees; the front end appends
// the full stop when it reports it.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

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

// A text is not a valid integer or decimal number. The message names the
// text between quotes; Text() is that text alone, the instrument's bytes,
// for a front end that shows them in the characters of their platform.
class ConversionError : public TransferError {
 public:
  explicit ConversionError(const std::string& message, std::string text = {})
      : TransferError(message), text_(std::move(text)) {}
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

// A norm of the header is beyond the range of a double.
class FloatOverflowError : public TransferError {
 public:
  using TransferError::TransferError;
};

}  // namespace transfer
