/*
 * Lists candidate folders in order of preference, then drops those that are not absolute or repeat
 * an earlier one.
 */
#include "platform/windows/windows_places.h"

#include <algorithm>

namespace vand::win {

namespace {

bool Absolute(const std::string& p) {
  return (p.size() >= 3 && p[1] == ':' && (p[2] == '\\' || p[2] == '/')) || p.starts_with("\\\\");
}

// Makes the key for comparing paths: C:/Data/ and c:\data both give c:\data. The length limit
// keeps the backslash of a root such as c:\.
std::string Folded(std::string s) {
  for (char& ch : s) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    if (ch == '/') ch = '\\';
  }
  while (s.size() > 3 && s.back() == '\\') s.pop_back();
  return s;
}

}  // namespace

std::vector<std::string> WindowsDataDirectories(const WindowsPlaces& places) {
  std::vector<std::string> candidates;
  if (places.appData) candidates.push_back(*places.appData + "\\Vandorisema");
  if (places.programData) candidates.push_back(*places.programData + "\\Vandorisema");
  if (places.executable) {
    const std::size_t slash = places.executable->find_last_of("\\/");
    if (slash != std::string::npos) candidates.push_back(places.executable->substr(0, slash));
  }
  std::vector<std::string> out, seen;
  for (const std::string& c : candidates) {
    // An empty variable gives \Vandorisema, with neither drive nor double backslash, so it is
    // dropped here.
    if (!Absolute(c)) continue;
    const std::string key = Folded(c);
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
    seen.push_back(key);
    out.push_back(c);
  }
  return out;
}

}  // namespace vand::win
