// Failures of the number rules: a text that is not a valid number, or a
// value beyond the range it must fit. Each carries the French message the
// operator sees, without the full stop that the front end appends.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace numbers {

class NumberError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A text is not a valid integer or decimal number. The message names the
// text between quotes; Text() is that text alone, the instrument's bytes,
// for a front end that shows them in the characters of their platform.
class ConversionError : public NumberError {
 public:
  explicit ConversionError(const std::string& message, std::string text = {})
      : NumberError(message), text_(std::move(text)) {}
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

// A value fits the extended range but not the range of a double.
class FloatOverflowError : public NumberError {
 public:
  FloatOverflowError() : NumberError("Débordement flottant") {}
};

}  // namespace numbers
