// XDR, the data representation of ONC RPC (RFC 4506), for the few types the
// VXI-11 and portmapper messages use: 32-bit integers (4.1, 4.2), booleans
// (4.4), variable-length opaque data and strings (4.10, 4.11). Every item
// takes a multiple of four bytes, big-endian, padded with zero bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vxi11_emulator {

class XdrWriter {
 public:
  void PutUint(std::uint32_t value);
  void PutInt(std::int32_t value) { PutUint(static_cast<std::uint32_t>(value)); }
  void PutBool(bool value) { PutUint(value ? 1 : 0); }
  // Length, bytes, then zero bytes up to a multiple of four (RFC 4506 4.10).
  void PutOpaque(std::string_view bytes);
  const std::string& Bytes() const { return bytes_; }
  std::string Take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

// Reads items from a message; any item that runs past the end, a boolean
// other than 0 or 1, or an opaque longer than its bound makes the reader
// fail, and every later read fails too (the message is garbage: RFC 1831
// answers GARBAGE_ARGS).
class XdrReader {
 public:
  explicit XdrReader(std::string_view bytes) : bytes_(bytes) {}
  std::uint32_t GetUint();
  std::int32_t GetInt() { return static_cast<std::int32_t>(GetUint()); }
  bool GetBool();
  // A variable-length opaque or string of at most `bound` bytes.
  std::string GetOpaque(std::uint32_t bound = 0xFFFFFFFFu);
  void Skip(std::size_t count);
  bool Ok() const { return ok_; }
  std::size_t Remaining() const { return ok_ ? bytes_.size() - position_ : 0; }
  std::size_t Position() const { return position_; }

 private:
  std::string_view bytes_;
  std::size_t position_ = 0;
  bool ok_ = true;
};

}  // namespace vxi11_emulator
