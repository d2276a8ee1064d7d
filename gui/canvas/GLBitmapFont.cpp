/*
 * Renders 96 characters with wxWidgets into off-screen bitmaps and stores each as a glBitmap call
 * in a display list of its own. BuildBitmapFontLists reserves the list names as one block and
 * lends a single memory DC and font to CompileGlyph, which has GlyphBits pack the pixels. The
 * returned base is needed again to free the block.
 */
#include "gui/canvas/GLBitmapFont.h"

#include <algorithm>
#include <vector>

#include <GL/gl.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/image.h>

namespace Varnex
{

namespace
{
constexpr int kFirstByte = 32;
constexpr int kNbGlyphs = 96;

// The glyph as glBitmap takes it: rows from the bottom up, each padded to whole bytes, the
// leftmost pixel in the highest bit.
std::vector<GLubyte> GlyphBits(const wxImage& image)
{
   const int w = image.GetWidth();
   const int h = image.GetHeight();
   // Rounds up to whole bytes: a glyph 9 pixels wide takes 2 bytes a row, and its pixel x = 9 is
   // bit 0x40 of the second.
   const int rowBytes = (w + 7) / 8;
   std::vector<GLubyte> bits(static_cast<std::size_t>(rowBytes * h), 0);
   for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
         if (image.GetGreen(x, y) > 96)
            bits[static_cast<std::size_t>((h - 1 - y) * rowBytes + x / 8)] |=
               static_cast<GLubyte>(0x80 >> (x % 8));
   return bits;
}

void CompileGlyph(unsigned int list, wxMemoryDC& dc, const wxFont& font, char c)
{
   const wxString text(c);
   wxCoord w = 0, h = 0, descent = 0;
   {
      // The text has to be measured before the real bitmap can be sized, and the DC needs some
      // bitmap selected to measure on.
      wxBitmap scratch(32, 32, 24);
      dc.SelectObject(scratch);
      dc.SetFont(font);
      dc.GetTextExtent(text, &w, &h, &descent);
      dc.SelectObject(wxNullBitmap);
   }
   // A bitmap cannot have a zero side, so an empty extent becomes one pixel.
   w = std::max<wxCoord>(w, 1);
   h = std::max<wxCoord>(h, 1);
   wxBitmap bitmap(w, h, 24);
   dc.SelectObject(bitmap);
   dc.SetFont(font);
   dc.SetTextForeground(*wxWHITE);
   dc.SetBackground(*wxBLACK_BRUSH);
   dc.Clear();
   dc.DrawText(text, 0, 0);
   // Deselecting releases the bitmap from the DC before its pixels are read.
   dc.SelectObject(wxNullBitmap);
   const std::vector<GLubyte> bits = GlyphBits(bitmap.ConvertToImage());
   glNewList(list, GL_COMPILE);
   // The descent as y origin puts the baseline at the raster position; the width is the advance to
   // the next character.
   glBitmap(w, h, 0.0f, static_cast<GLfloat>(descent), static_cast<GLfloat>(w), 0.0f, bits.data());
   glEndList();
}
} // namespace

unsigned int BuildBitmapFontLists()
{
   const unsigned int base = glGenLists(kNbGlyphs);
   if (base == 0)
      return 0;
   wxMemoryDC dc;
   const wxFont font(wxFontInfo(wxSize(0, 12)).Bold().Family(wxFONTFAMILY_SWISS));
   // Rows are padded to single bytes, while GL assumes 4-byte alignment by default; the push and
   // pop keep the caller's setting.
   glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
   glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
   for (int i = 0; i < kNbGlyphs; ++i)
      CompileGlyph(base + static_cast<unsigned int>(i), dc, font, static_cast<char>(kFirstByte + i));
   glPopClientAttrib();
   return base;
}

void DeleteBitmapFontLists(unsigned int base)
{
   if (base != 0)
      glDeleteLists(base, kNbGlyphs);
}

} // namespace Varnex
