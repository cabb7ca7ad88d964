// XDR, the byte form of every value on a VXI-11 connection (RFC 4506):
// big-endian 4-byte units, variable-length opaque data and strings as a
// 4-byte length, the bytes, then zero padding to a multiple of four.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vxi11 {

class XdrWriter {
 public:
  // RFC 4506 4.2 (unsigned int), 4.1 (int), 4.4 (bool as an enum of 0 and 1).
  void PutUint(std::uint32_t value);
  void PutInt(std::int32_t value) { PutUint(static_cast<std::uint32_t>(value)); }
  void PutBool(bool value) { PutUint(value ? 1 : 0); }
  // RFC 4506 4.10 (opaque<>) and 4.11 (string<>): the same bytes on the wire.
  void PutOpaque(std::string_view bytes);
  // Bytes already in XDR form, such as a call's arguments after its header.
  void PutRaw(std::string_view bytes) { bytes_.append(bytes); }

  const std::string& Bytes() const { return bytes_; }
  std::string Take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

// Reads values in turn from bytes it does not own. A value that does not fit
// in what is left, or padding that is not zero, makes the reader failed:
// every later read gives 0 or nothing, and Failed() tells it once at the end,
// so a decoder checks once rather than at every field.
class XdrReader {
 public:
  explicit XdrReader(std::string_view bytes) : rest_(bytes) {}

  std::uint32_t GetUint();
  std::int32_t GetInt() { return static_cast<std::int32_t>(GetUint()); }
  // Anything but 0 or 1 is malformed (RFC 4506 4.4).
  bool GetBool();
  // An opaque<> of at most `limit` bytes; a longer one is malformed.
  std::string_view GetOpaque(std::uint32_t limit);

  bool Failed() const { return failed_; }
  std::size_t Left() const { return rest_.size(); }
  // What is left, unread: an RPC reply's results after its header.
  std::string_view Rest() const { return rest_; }
  // Reading ended at the last byte and never failed.
  bool AllRead() const { return !failed_ && rest_.empty(); }

 private:
  void Fail() {
    failed_ = true;
    rest_ = {};
  }

  std::string_view rest_;
  bool failed_ = false;
};

}  // namespace vxi11
