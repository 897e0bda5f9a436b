// make_ico: draws the Windows program's icon, the picture of make_icon from 16 to 256
// pixels in one .ico, each size drawn afresh from the closing figure's points and smoothed.
// The small sizes are bitmaps, 128 and 256 PNG, as Windows keeps them.
//
//   make_ico OUTPUT.ico

#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "icon_drawing.h"
#include "icon_png.h"

namespace {

using namespace vand::icon;

void Put16(std::string& out, unsigned v) { out += static_cast<char>(v & 0xFF), out += static_cast<char>(v >> 8 & 0xFF); }
void Put32(std::string& out, std::uint32_t v) { Put16(out, v & 0xFFFF), Put16(out, v >> 16); }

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

bool WriteIco(const char* path) {
  constexpr int kSizes[] = {16, 20, 24, 32, 40, 48, 64, 128, 256};
  std::vector<std::string> images;
  for (int n : kSizes) images.push_back(n >= 128 ? PngOfPixels(n, SmoothPixels(n)) : IconBitmap(n, SmoothPixels(n)));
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
