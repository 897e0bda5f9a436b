#pragma once
// The text of a PDF made by the print system's text filter, read back through the
// embedded TrueType fonts' own character maps. These PDFs draw with Identity-H encoded
// glyph numbers and carry no ToUnicode map, so pdftotext cannot read them.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vand::test {

// One glyph drawn on the page: every character its font maps to it (a font may draw a
// blank and a no-break space, or a Latin and a Cyrillic letter, with the one glyph).
struct PdfGlyph {
  unsigned id = 0;
  std::vector<char32_t> characters;  // ascending; empty when the font maps nothing to it
};

struct PdfLine {
  double y = 0;                 // the baseline, from the foot of the page
  std::vector<PdfGlyph> glyphs;
  // The line as UTF-8, each glyph as its first character ('?' for none), trailing blanks dropped.
  std::string Text() const;
  // Whether the glyphs can be read as the UTF-8 text, trailing blanks on either side not counted.
  bool Shows(std::string_view utf8) const;
};

struct PdfUnreadable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The lines of text of every page, top to bottom; throws PdfUnreadable for a PDF that
// is not of the kind described above.
std::vector<PdfLine> PdfTextLines(std::string_view pdf);

}  // namespace vand::test
