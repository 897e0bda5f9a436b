/*
 * Turns the bytes of a PDF into lines of glyphs, each glyph with the characters it may stand for.
 * The bytes are first indexed as numbered objects, which lead to the content streams and, through
 * the font dictionaries, to the embedded TrueType programs. A font's character map is inverted, so
 * that it goes from glyph number to characters. Each content stream is then walked operator by
 * operator into positioned runs of glyphs, which are sorted into reading order and joined where
 * they share a baseline. Fonts read for one stream are kept for the next.
 */
#include "support/pdf_text.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <optional>
#include <regex>
#include <set>

#include "text/cp866.h"

namespace vand::test {

namespace {

// One numbered object as the index keeps it. The bytes of a stream are not copied: dataAt is an
// offset into the whole file and means something only when isStream is set.
struct PdfObject {
  std::string dict;         // the text before "stream", or the whole body
  std::size_t dataAt = 0;   // where the stream's bytes begin
  bool isStream = false;
};

// An index of the objects, built by scanning for "N 0 obj" instead of following the
// cross-reference table, so only generation 0 is found. It keeps a view of the PDF, whose bytes
// must outlive it.
class Document {
 public:
  explicit Document(std::string_view pdf) : pdf_(pdf) {
    static const std::regex header(R"((\d+)\s+0\s+obj\b)");
    const std::string text(pdf);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), header); it != std::sregex_iterator(); ++it) {
      const std::size_t start = static_cast<std::size_t>(it->position() + it->length());
      const std::size_t end = text.find("endobj", start);
      const std::size_t stream = text.find("stream", start);
      PdfObject object;
      // The keyword makes this object a stream only if it comes before the object's own endobj;
      // one found further on belongs to a later object.
      if (stream != std::string::npos && (end == std::string::npos || stream < end)) {
        object.isStream = true;
        object.dict = text.substr(start, stream - start);
        std::size_t data = stream + 6;
        // The data begins after the line end that follows the keyword, CR LF or LF alone. Left in,
        // those bytes would stand before the zlib header and the stream would not inflate.
        if (data < text.size() && text[data] == '\r') ++data;
        if (data < text.size() && text[data] == '\n') ++data;
        object.dataAt = data;
      } else {
        object.dict = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
      }
      // The first object found under a number is the one kept; emplace leaves it alone when the
      // number comes again.
      objects_.emplace(std::stoi((*it)[1].str()), std::move(object));
    }
  }

  const PdfObject& Object(int id) const {
    const auto it = objects_.find(id);
    if (it == objects_.end()) throw PdfUnreadable("no object " + std::to_string(id));
    return it->second;
  }
  const std::map<int, PdfObject>& Objects() const { return objects_; }

  // The number of "/Key N" or "/Key N 0 R" in a dictionary, resolved.
  std::optional<long> Number(const std::string& dict, const std::string& key) const {
    // The indirect form must be tried first: "/Length 12 0 R" fits the direct pattern too and
    // would give 12 instead of the number held in object 12. The lookahead ends the key, so that
    // Length does not match /Length1.
    std::smatch m;
    const std::regex indirect("/" + key + R"((?![A-Za-z0-9])\s*(\d+)\s+0\s+R)");
    if (std::regex_search(dict, m, indirect)) return std::stol(Trim(Object(std::stoi(m[1].str())).dict));
    const std::regex direct("/" + key + R"((?![A-Za-z0-9])\s*(-?\d+))");
    if (std::regex_search(dict, m, direct)) return std::stol(m[1].str());
    return std::nullopt;
  }

  // The object a "/Key N 0 R" of the dictionary refers to.
  std::optional<int> Reference(const std::string& dict, const std::string& key) const {
    // The optional bracket admits an array, of which the first reference is taken:
    // "/DescendantFonts [7 0 R]" gives 7.
    std::smatch m;
    if (std::regex_search(dict, m, std::regex("/" + key + R"((?![A-Za-z0-9])\s*\[?\s*(\d+)\s+0\s+R)"))) return std::stoi(m[1].str());
    return std::nullopt;
  }

  // Takes the extent of the data from /Length, not from a search for the closing keyword, which
  // compressed bytes could contain by chance. Without /FlateDecode in the dictionary the bytes
  // come back as they stand.
  std::string StreamBytes(int id) const {
    const PdfObject& object = Object(id);
    if (!object.isStream) throw PdfUnreadable("object " + std::to_string(id) + " is no stream");
    const auto length = Number(object.dict, "Length");
    if (!length || object.dataAt + static_cast<std::size_t>(*length) > pdf_.size())
      throw PdfUnreadable("stream " + std::to_string(id) + " without a fitting length");
    const std::string_view raw = pdf_.substr(object.dataAt, static_cast<std::size_t>(*length));
    if (object.dict.find("/FlateDecode") == std::string::npos) return std::string(raw);
    return Inflate(raw);
  }

 private:
  static std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    return first == std::string::npos ? "" : s.substr(first);
  }

  // Inflates in rounds of at most 16 KB, appending what each round produced. Data that stops
  // before zlib's end mark makes inflate report Z_BUF_ERROR once nothing is left to read; the part
  // inflated so far is then returned, while damaged data throws.
  static std::string Inflate(std::string_view raw) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw PdfUnreadable("zlib");
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    z.avail_in = static_cast<uInt>(raw.size());
    std::string out;
    char buffer[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      rc = inflate(&z, Z_NO_FLUSH);
      out.append(buffer, sizeof buffer - z.avail_out);
      if (rc == Z_BUF_ERROR && z.avail_in == 0) break;
    }
    inflateEnd(&z);
    if (rc != Z_STREAM_END && rc != Z_BUF_ERROR) throw PdfUnreadable("a stream does not inflate");
    return out;
  }

  std::string_view pdf_;
  std::map<int, PdfObject> objects_;
};

// A big-endian number of up to four bytes, as font tables and two-byte glyph codes hold them: 01
// 2C gives 300. The check turns an offset beyond the data into PdfUnreadable instead of a read
// outside it.
std::uint32_t Be(std::string_view b, std::size_t at, int bytes) {
  if (at + static_cast<std::size_t>(bytes) > b.size()) throw PdfUnreadable("a font table runs past its end");
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<std::uint8_t>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

// Glyph number to characters, from the font's own Unicode character map.
std::map<unsigned, std::set<char32_t>> GlyphCharacters(std::string_view font) {
  // The table count stands at byte 4 and the 16-byte directory records begin at byte 12, with the
  // tag first and the table's offset at byte 8 of each. The font's header lies at offset 0, so 0
  // can mean that no table was found.
  const std::uint32_t tables = Be(font, 4, 2);
  std::size_t cmap = 0;
  for (std::uint32_t i = 0; i < tables; ++i)
    if (font.substr(12 + 16 * i, 4) == "cmap") cmap = Be(font, 12 + 16 * i + 8, 4);
  if (cmap == 0) throw PdfUnreadable("the embedded font has no character map");
  std::map<unsigned, std::set<char32_t>> glyphs;
  const std::uint32_t subtables = Be(font, cmap + 2, 2);
  for (std::uint32_t i = 0; i < subtables; ++i) {
    const std::uint32_t platform = Be(font, cmap + 4 + 8 * i, 2);
    const std::uint32_t encoding = Be(font, cmap + 4 + 8 * i + 2, 2);
    const std::size_t at = cmap + Be(font, cmap + 4 + 8 * i + 4, 4);
    // Platform 0 is Unicode; platform 3 is Windows, whose encodings 1 and 10 are Unicode as well.
    // The codes of other subtables are not Unicode characters and would put wrong letters in the
    // map. Accepted subtables add to one map, whose sets absorb repeats.
    const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
    if (!unicode) continue;
    const std::uint32_t format = Be(font, at, 2);
    if (format == 4) {
      // The table stores twice the segment count, followed by parallel arrays of 16-bit values.
      // With 3 segments the end codes start at byte 14, the start codes at 22 (after two bytes of
      // padding), the deltas at 28 and the offsets at 34.
      const std::size_t segments = Be(font, at + 6, 2) / 2;
      const std::size_t ends = at + 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
                        offsets = deltas + 2 * segments;
      for (std::size_t s = 0; s < segments; ++s) {
        const std::uint32_t last = Be(font, ends + 2 * s, 2), first = Be(font, starts + 2 * s, 2);
        const std::uint32_t delta = Be(font, deltas + 2 * s, 2), offset = Be(font, offsets + 2 * s, 2);
        // The closing segment of the table holds 0xFFFF as an end mark, which is no character.
        for (std::uint32_t c = first; c <= last && c != 0xFFFF; ++c) {
          std::uint32_t glyph = 0;
          if (offset == 0) {
            // Deltas work modulo 65536, so a large one counts backwards: character 0x41 with delta
            // 0xFFE3 gives 0x10024, cut to glyph 0x24.
            glyph = (c + delta) & 0xFFFF;
          } else {
            // The offset counts from its own slot in the offsets array, hence the slot's position
            // in the sum. A 0 found there means no glyph, and the delta must not be added to it.
            glyph = Be(font, offsets + 2 * s + offset + 2 * (c - first), 2);
            if (glyph != 0) glyph = (glyph + delta) & 0xFFFF;
          }
          if (glyph != 0) glyphs[glyph].insert(static_cast<char32_t>(c));
        }
      }
    } else if (format == 12) {
      // Each 12-byte group holds the first and last character and the glyph of the first; the
      // others follow on by one. A group of more than 65536 characters is passed over, which
      // bounds the work a damaged table can cause.
      const std::uint32_t groups = Be(font, at + 12, 4);
      for (std::uint32_t g = 0; g < groups; ++g) {
        const std::uint32_t first = Be(font, at + 16 + 12 * g, 4), last = Be(font, at + 20 + 12 * g, 4);
        const std::uint32_t glyph = Be(font, at + 24 + 12 * g, 4);
        for (std::uint32_t c = first; c <= last && last - first < 0x10000; ++c)
          glyphs[glyph + (c - first)].insert(static_cast<char32_t>(c));
      }
    }
  }
  if (glyphs.empty()) throw PdfUnreadable("the embedded font maps no Unicode characters");
  return glyphs;
}

// A Type0 font with Identity-H encoding and an embedded TrueType program: its glyphs.
std::map<unsigned, std::set<char32_t>> FontGlyphs(const Document& doc, int fontId) {
  const std::string& font = doc.Object(fontId).dict;
  // Identity-H makes each two bytes of a string a CID, and the identity glyph map checked below
  // makes that CID the glyph number. Only with both can the numbers in a content stream be looked
  // up in the font's character map.
  if (font.find("/Type0") == std::string::npos || font.find("/Identity-H") == std::string::npos)
    throw PdfUnreadable("font " + std::to_string(fontId) + " is not an Identity-H Type0 font");
  const auto descendant = doc.Reference(font, "DescendantFonts");
  if (!descendant) throw PdfUnreadable("a Type0 font without its descendant");
  const std::string& cid = doc.Object(*descendant).dict;
  // No /CIDToGIDMap at all counts as identity; 22 is the length of the text compared.
  if (const auto pos = cid.find("/CIDToGIDMap"); pos != std::string::npos && cid.compare(pos, 22, "/CIDToGIDMap /Identity") != 0)
    throw PdfUnreadable("a CID font with a glyph map of its own");
  const auto descriptor = doc.Reference(cid, "FontDescriptor");
  if (!descriptor) throw PdfUnreadable("a CID font without its descriptor");
  const auto program = doc.Reference(doc.Object(*descriptor).dict, "FontFile2");
  if (!program) throw PdfUnreadable("a font without an embedded TrueType program");
  return GlyphCharacters(doc.StreamBytes(*program));
}

// The glyphs drawn by one show operator and the point where they start. The order in the stream
// settles the sort between runs at the same point.
struct Run {
  double y, x;
  int order;
  std::vector<PdfGlyph> glyphs;
};

// The PDF string token at text[i] (literal or hexadecimal) as its bytes; i moves past it.
std::string ReadString(const std::string& text, std::size_t& i) {
  std::string bytes;
  if (text[i] == '<') {
    std::string hex;
    for (++i; i < text.size() && text[i] != '>'; ++i)
      if (std::isxdigit(static_cast<unsigned char>(text[i]))) hex += text[i];
    ++i;
    // An odd count of digits is filled up with a 0: <48656> gives the bytes 48 65 60.
    if (hex.size() % 2) hex += '0';
    for (std::size_t k = 0; k < hex.size(); k += 2) bytes += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
    return bytes;
  }
  int depth = 0;
  // Balanced parentheses belong to the string, and only a closing one at depth 0 ends it: (a(b)c)
  // gives a(b)c.
  for (++i; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      const char e = text[++i];
      if (e >= '0' && e <= '7') {
        int v = 0;
        // At most three octal digits make one byte, so \0533 gives a plus sign and then the digit
        // 3. The loop stops one past the last digit; the step back afterwards makes up for the
        // outer loop's own increment.
        for (int k = 0; k < 3 && i < text.size() && text[i] >= '0' && text[i] <= '7'; ++k, ++i) v = v * 8 + (text[i] - '0');
        --i;
        bytes += static_cast<char>(v);
      } else {
        // An escaped character without a meaning of its own stands for itself, as for a
        // parenthesis or a backslash.
        bytes += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e == 'b' ? '\b' : e == 'f' ? '\f' : e;
      }
    } else if (c == '(') {
      ++depth, bytes += c;
    } else if (c == ')') {
      if (depth == 0) break;
      --depth, bytes += c;
    } else {
      bytes += c;
    }
  }
  ++i;
  return bytes;
}

// Operands come before their operator in a content stream, so words and strings gather in a list
// until an operator uses it and clears it. The operators that matter set the font, move the
// position or show text; the rest only clear the list. New runs are added at the end of runs, and
// fonts is filled as names are met.
void ReadContent(const Document& doc, const std::string& text, std::map<std::string, std::map<unsigned, std::set<char32_t>>>& fonts,
                 std::vector<Run>& runs) {
  std::vector<std::string> operands;
  double x = 0, y = 0, lineX = 0, lineY = 0, leading = 0;
  const std::map<unsigned, std::set<char32_t>>* font = nullptr;
  auto show = [&](const std::string& bytes) {
    if (font == nullptr) throw PdfUnreadable("text shown before a font was set");
    Run run{y, x, static_cast<int>(runs.size()), {}};
    // Two bytes make one glyph. A glyph that the font maps to no character is kept with an empty
    // list, so that the glyphs after it hold their places in the line.
    for (std::size_t k = 0; k + 1 < bytes.size(); k += 2) {
      PdfGlyph glyph;
      glyph.id = static_cast<unsigned>(Be(bytes, k, 2));
      if (const auto it = font->find(glyph.id); it != font->end())
        glyph.characters.assign(it->second.begin(), it->second.end());
      run.glyphs.push_back(std::move(glyph));
    }
    runs.push_back(std::move(run));
  };
  // Counts from the end, so number(1) is the last operand; at() throws when there are too few.
  auto number = [&](std::size_t fromEnd) { return std::stod(operands.at(operands.size() - fromEnd)); };
  std::size_t i = 0;
  std::vector<std::string> array;  // the strings of a TJ array
  bool inArray = false;
  while (i < text.size()) {
    const char c = text[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '%') {
      while (i < text.size() && text[i] != '\n' && text[i] != '\r') ++i;
    } else if (c == '(' || (c == '<' && i + 1 < text.size() && text[i + 1] != '<')) {
      (inArray ? array : operands).push_back(ReadString(text, i));
    } else if (c == '[') {
      inArray = true, array.clear(), ++i;
    } else if (c == ']') {
      inArray = false, ++i;
    } else if (c == '<' || c == '>') {
      i += 2;  // a dictionary of an inline image or marked content: not text
    } else {
      std::size_t end = i;
      if (c == '/') ++end;
      while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) &&
             std::string_view("()<>[]{}/%").find(text[end]) == std::string_view::npos)
        ++end;
      const std::string word = text.substr(i, end - i);
      i = end;
      // An empty word means a delimiter that no branch above takes, such as a brace; without this
      // step the loop would stand still on it.
      if (word.empty()) {
        ++i;
      } else if (word[0] == '/' || std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '-' || word[0] == '.') {
        // Numbers inside a TJ array only shift the strings against each other, which does not
        // change the text.
        if (!inArray) operands.push_back(word);
      } else {
        if (word == "BT") {
          x = y = lineX = lineY = 0;
        } else if (word == "Tf") {
          const std::string name = operands.at(operands.size() - 2).substr(1);
          // The name is sought as a key in the objects' dictionaries, in order of object number,
          // not in the page's own resources. A name therefore has to mean the same font throughout
          // the document.
          if (!fonts.count(name)) {
            std::optional<int> id;
            for (const auto& [objectId, object] : doc.Objects())
              if (!id) id = doc.Reference(object.dict, name);
            if (!id) throw PdfUnreadable("no font object for /" + name);
            fonts[name] = FontGlyphs(doc, *id);
          }
          // The pointer holds while more fonts are added, since a std::map does not move its
          // elements.
          font = &fonts[name];
        } else if (word == "Td" || word == "TD") {
          // Moves from the start of the line, not from the end of the text last shown. From (72,
          // 700), "0 -14 TD" goes to (72, 686) and sets a leading of 14, which a following T*
          // takes off again to reach 672.
          lineX += number(2), lineY += number(1);
          if (word == "TD") leading = -number(1);
          x = lineX, y = lineY;
        } else if (word == "Tm") {
          // Of the six operands only the last two, the translation, are used.
          lineX = x = number(2), lineY = y = number(1);
        } else if (word == "TL") {
          leading = number(1);
        } else if (word == "T*") {
          lineY -= leading, x = lineX, y = lineY;
        } else if (word == "Tj" || word == "'") {
          if (word == "'") lineY -= leading, x = lineX, y = lineY;
          show(operands.back());
        } else if (word == "TJ") {
          std::string bytes;
          // The strings of the array make one run, placed where the first begins.
          for (const std::string& s : array) bytes += s;
          show(bytes);
        }
        operands.clear();
      }
    }
  }
}

}  // namespace

std::string PdfLine::Text() const {
  std::string out;
  for (const PdfGlyph& g : glyphs) AppendUtf8(out, g.characters.empty() ? U'?' : g.characters.front());
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Compares glyph by glyph: the expected character has to be among those the font gives for the
// glyph, so a Latin letter passes for a Cyrillic one drawn alike. Text that is not valid UTF-8
// gives false.
bool PdfLine::Shows(std::string_view utf8) const {
  std::u32string expected;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c = 0;
    if (!cp866_detail::DecodeUtf8(utf8, i, c)) return false;
    expected += c;
  }
  while (!expected.empty() && expected.back() == U' ') expected.pop_back();
  std::size_t drawn = glyphs.size();
  // A glyph counts as blank if a space is among its characters, even when another comes first.
  // Blanks are dropped only down to the expected length.
  auto blank = [](const PdfGlyph& g) { return std::find(g.characters.begin(), g.characters.end(), U' ') != g.characters.end(); };
  while (drawn > expected.size() && blank(glyphs[drawn - 1])) --drawn;
  if (drawn != expected.size()) return false;
  for (std::size_t k = 0; k < drawn; ++k)
    if (std::find(glyphs[k].characters.begin(), glyphs[k].characters.end(), expected[k]) == glyphs[k].characters.end())
      return false;
  return true;
}

std::vector<PdfLine> PdfTextLines(std::string_view pdf) {
  const Document doc(pdf);
  // A set, so that a stream referred to twice is read once; the streams are then read in order of
  // object number. Form objects are included because a page can draw its text through them.
  std::set<int> contents;
  for (const auto& [id, object] : doc.Objects()) {
    if (const auto page = doc.Reference(object.dict, "Contents")) contents.insert(*page);
    if (object.isStream && object.dict.find("/Subtype /Form") != std::string::npos) contents.insert(id);
  }
  if (contents.empty()) throw PdfUnreadable("no page content");
  std::map<std::string, std::map<unsigned, std::set<char32_t>>> fonts;
  std::vector<PdfLine> lines;
  for (int id : contents) {
    std::vector<Run> runs;
    ReadContent(doc, doc.StreamBytes(id), fonts, runs);
    // In a PDF y grows upwards, so the larger y comes first; on one baseline the runs go from left
    // to right.
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
      if (a.y != b.y) return a.y > b.y;
      return a.x != b.x ? a.x < b.x : a.order < b.order;
    });
    for (Run& run : runs) {
      // Runs share a line only if their y is exactly equal; a raised or lowered run makes a line
      // of its own.
      if (lines.empty() || lines.back().y != run.y) lines.push_back({run.y, {}});
      for (PdfGlyph& g : run.glyphs) lines.back().glyphs.push_back(std::move(g));
    }
  }
  return lines;
}

}  // namespace vand::test
