#ifndef VARNEX_GUI_CANVAS_GLBITMAPFONT_H
#define VARNEX_GUI_CANVAS_GLBITMAPFONT_H

namespace Varnex
{

// The 3-D view's label font: 96 consecutive display lists for the bytes 32 to 127 of a bold sans
// font 12 pixels high, list base + (c - 32) drawing byte c at the raster position and moving it
// on. The glyphs are rendered once by the toolkit into bitmaps, so no X core font is needed and
// the labels look the same on every display. Both calls need a current OpenGL context.
unsigned int BuildBitmapFontLists();
void DeleteBitmapFontLists(unsigned int base);

} // namespace Varnex

#endif
