#pragma once
// The icon's pixels as PNG, for the tools that draw it (make_icon, make_ico).

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vand::icon {

inline void PutBigEndian32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(v >> shift & 0xFF);
}

inline std::string PngChunk(const char* type, const std::string& data) {
  std::string out;
  PutBigEndian32(out, static_cast<std::uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  out += body;
  PutBigEndian32(out, static_cast<std::uint32_t>(
                          crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
  return out;
}

// An n x n picture of ARGB pixels as a PNG file: 8-bit RGBA, rows unfiltered, packed as
// tightly as zlib packs, the same bytes for the same pixels every time.
inline std::string PngOfPixels(int n, const std::vector<std::uint32_t>& argb) {
  std::string rows;
  for (int y = 0; y < n; ++y) {
    rows += '\0';  // no filter
    for (int x = 0; x < n; ++x) {
      const std::uint32_t p = argb[static_cast<std::size_t>(y) * n + x];
      rows += static_cast<char>(p >> 16 & 0xFF), rows += static_cast<char>(p >> 8 & 0xFF);
      rows += static_cast<char>(p & 0xFF), rows += static_cast<char>(p >> 24);
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(rows.data()),
                static_cast<uLong>(rows.size()), Z_BEST_COMPRESSION) != Z_OK)
    return {};
  packed.resize(packedSize);
  std::string header;
  PutBigEndian32(header, static_cast<std::uint32_t>(n)), PutBigEndian32(header, static_cast<std::uint32_t>(n));
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, not interlaced
  return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", packed) +
         PngChunk("IEND", "");
}

}  // namespace vand::icon
