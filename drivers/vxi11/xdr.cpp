#include "drivers/vxi11/xdr.h"

namespace vxi11 {

namespace {

constexpr std::size_t kUnit = 4;

std::size_t Padding(std::size_t size) { return (kUnit - size % kUnit) % kUnit; }

}  // namespace

void XdrWriter::PutUint(std::uint32_t value) {
  const char bytes[kUnit] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                             static_cast<char>(value >> 8), static_cast<char>(value)};
  bytes_.append(bytes, kUnit);
}

void XdrWriter::PutOpaque(std::string_view bytes) {
  PutUint(static_cast<std::uint32_t>(bytes.size()));
  bytes_.append(bytes);
  bytes_.append(Padding(bytes.size()), '\0');
}

std::uint32_t XdrReader::GetUint() {
  if (rest_.size() < kUnit) {
    Fail();
    return 0;
  }
  const auto byte = [this](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(rest_[k])); };
  const std::uint32_t value = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
  rest_.remove_prefix(kUnit);
  return value;
}

bool XdrReader::GetBool() {
  const std::uint32_t value = GetUint();
  if (value > 1) Fail();
  return value == 1;
}

std::string_view XdrReader::GetOpaque(std::uint32_t limit) {
  const std::uint32_t size = GetUint();
  if (failed_) return {};
  const std::size_t padded = std::size_t{size} + Padding(size);
  if (size > limit || padded > rest_.size()) {
    Fail();
    return {};
  }
  const std::string_view bytes = rest_.substr(0, size);
  for (std::size_t k = size; k < padded; ++k) {
    if (rest_[k] != '\0') {
      Fail();
      return {};
    }
  }
  rest_.remove_prefix(padded);
  return bytes;
}

}  // namespace vxi11
