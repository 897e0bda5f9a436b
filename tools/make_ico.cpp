// make_ico: draws the Windows program's icon, the picture of make_icon from 16 to 256
// pixels in one .ico, each size drawn afresh from the closing figure's points and smoothed.
// The small sizes are bitmaps, 128 and 256 PNG, as Windows keeps them.
//
//   make_ico OUTPUT.ico

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "icon_drawing.h"

namespace {

using namespace vand::icon;

// The picture in n x n pixels, ARGB, each pixel the mean of 4 x 4 samples, so that the
// small sizes keep the line's shape. The line is at least a pixel wide at every size.
std::vector<std::uint32_t> SmoothPixels(int n) {
  constexpr int kSamples = 4;
  const double step = kSize / n;
  const double halfWidth = std::max(2.5, 0.5 * step);
  const auto points = IconPoints();
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(n) * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      int black = 0, magenta = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          const double px = (x + (sx + 0.5) / kSamples) * step, py = (y + (sy + 0.5) / kSamples) * step;
          if (!InsideSquare(px, py)) continue;
          double nearest = 1e9;
          for (std::size_t i = 1; i < points.size(); ++i)
            nearest = std::min(nearest, DistanceToSegment(px, py, points[i - 1], points[i]));
          ++(nearest <= halfWidth ? magenta : black);
        }
      const int lit = black + magenta;
      if (lit == 0) continue;
      // Magenta FF55FF over black, in the share of the lit samples that the line has.
      const auto channel = [&](int full) { return static_cast<std::uint32_t>((full * magenta + lit / 2) / lit); };
      const std::uint32_t alpha = static_cast<std::uint32_t>((255 * lit + kSamples * kSamples / 2) / (kSamples * kSamples));
      argb[static_cast<std::size_t>(y) * n + x] = alpha << 24 | channel(0xFF) << 16 | channel(0x55) << 8 | channel(0xFF);
    }
  return argb;
}

void Put16(std::string& out, unsigned v) { out += static_cast<char>(v & 0xFF), out += static_cast<char>(v >> 8 & 0xFF); }
void Put32(std::string& out, std::uint32_t v) { Put16(out, v & 0xFFFF), Put16(out, v >> 16); }
void Put32BigEndian(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(v >> shift & 0xFF);
}

// A device-independent bitmap as an icon holds it: the header with the height of colour
// and mask together, the BGRA rows bottom up, then the mask (all shown: alpha decides).
std::string IconBitmap(int n, const std::vector<std::uint32_t>& argb) {
  std::string out;
  const std::uint32_t maskRow = static_cast<std::uint32_t>((n + 31) / 32 * 4);
  Put32(out, 40), Put32(out, n), Put32(out, 2 * n), Put16(out, 1), Put16(out, 32), Put32(out, 0);
  Put32(out, static_cast<std::uint32_t>(n * n * 4) + maskRow * n);
  Put32(out, 0), Put32(out, 0), Put32(out, 0), Put32(out, 0);
  for (int y = n - 1; y >= 0; --y)
    for (int x = 0; x < n; ++x) Put32(out, argb[static_cast<std::size_t>(y) * n + x]);
  out.append(static_cast<std::size_t>(maskRow) * n, '\0');
  return out;
}

std::string PngChunk(const char* type, const std::string& data) {
  std::string out;
  Put32BigEndian(out, static_cast<std::uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  out += body;
  Put32BigEndian(out, static_cast<std::uint32_t>(
                          crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
  return out;
}

// The large sizes as PNG, as Windows keeps them in an icon.
std::string IconPng(int n, const std::vector<std::uint32_t>& argb) {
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
  Put32BigEndian(header, static_cast<std::uint32_t>(n)), Put32BigEndian(header, static_cast<std::uint32_t>(n));
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, not interlaced
  return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", packed) +
         PngChunk("IEND", "");
}

bool WriteIco(const char* path) {
  constexpr int kSizes[] = {16, 20, 24, 32, 40, 48, 64, 128, 256};
  std::vector<std::string> images;
  for (int n : kSizes) images.push_back(n >= 128 ? IconPng(n, SmoothPixels(n)) : IconBitmap(n, SmoothPixels(n)));
  std::string out;
  Put16(out, 0), Put16(out, 1), Put16(out, static_cast<unsigned>(images.size()));
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    if (images[i].empty()) return false;
    out += static_cast<char>(kSizes[i] & 0xFF), out += static_cast<char>(kSizes[i] & 0xFF);  // 256 is told as 0
    out += '\0', out += '\0';
    Put16(out, 1), Put16(out, 32), Put32(out, static_cast<std::uint32_t>(images[i].size())), Put32(out, offset);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const std::string& image : images) out += image;
  std::ofstream file(path, std::ios::binary);
  file << out;
  file.close();
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_ico OUTPUT.ico\n";
    return 2;
  }
  if (WriteIco(argv[1])) return 0;
  std::cerr << "make_ico: cannot write " << argv[1] << "\n";
  return 1;
}
