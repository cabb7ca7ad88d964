/*
 * Encodes and decodes XDR items: the writer appends big-endian words and zero-padded opaques to
 * its own buffer, and the reader walks a view, failing for good on the first short or out-of-rule
 * item.
 */
#include "tests/drivers/vxi11/emulator/xdr.h"

namespace vxi11_emulator {

void XdrWriter::PutUint(std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes_.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void XdrWriter::PutOpaque(std::string_view bytes) {
  PutUint(static_cast<std::uint32_t>(bytes.size()));
  bytes_.append(bytes);
  // Pads with (4 - size % 4) % 4 zero bytes: 5 bytes get 3, 8 bytes get none.
  bytes_.append((4 - bytes.size() % 4) % 4, '\0');
}

std::uint32_t XdrReader::GetUint() {
  if (!ok_ || bytes_.size() - position_ < 4) {
    ok_ = false;
    return 0;
  }
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes_[position_ + i]);
  position_ += 4;
  return value;
}

bool XdrReader::GetBool() {
  const std::uint32_t value = GetUint();
  if (value > 1) ok_ = false;
  return value == 1;
}

std::string XdrReader::GetOpaque(std::uint32_t bound) {
  const std::uint32_t length = GetUint();
  if (!ok_) return {};
  const std::size_t padded = (static_cast<std::size_t>(length) + 3) / 4 * 4;
  // A length over the bound fails before any data is taken, and the padding must be present too: a
  // 5-byte opaque needs 8 bytes left.
  if (length > bound || bytes_.size() - position_ < padded) {
    ok_ = false;
    return {};
  }
  std::string value(bytes_.substr(position_, length));
  position_ += padded;
  return value;
}

void XdrReader::Skip(std::size_t count) {
  if (!ok_ || bytes_.size() - position_ < count) {
    ok_ = false;
    return;
  }
  position_ += count;
}

}  // namespace vxi11_emulator
