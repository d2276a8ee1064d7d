#ifndef VARNEX_GUI_CANVAS_UNITCELLMAPGLLIST_H
#define VARNEX_GUI_CANVAS_UNITCELLMAPGLLIST_H

#include <array>
#include <string>

#include "gui/view3d/FractionalBox.h"
#include "gui/view3d/GLDrawingSink.h"
#include "gui/view3d/RecordingSink.h"

namespace Varnex
{

class UnitCellMapImport;

// One contour of a Fourier map in the 3-D view: its iso-surface, colour and style. The surface
// is computed by GenList and compiled into its display list at the next Draw, in the view's
// context.
class UnitCellMapGLList
{
public:
   UnitCellMapGLList(bool showWire, float red, float green, float blue, float alpha);

   void GenList(const UnitCellMapImport& map, float contourValue, const FractionalBox& fourierBox,
                const FractionalBox& displayBox);
   // Front faces in the colour, back faces (the inside of a closed surface) a third as bright.
   void Draw();
   // See GLDisplayList::Forget.
   void Forget() { mList.Forget(); }

   void SetColour(float red, float green, float blue, float alpha);
   const std::array<float, 4>& GetColour() const { return mColour; }
   void ToggleShowWire() { mShowWire = !mShowWire; }
   bool IsShowingWire() const { return mShowWire; }
   void SetName(const std::string& name) { mName = name; }
   const std::string& GetName() const { return mName; }
   // Triangles of the last surface built.
   std::size_t GetNbTriangles() const { return mNbTriangles; }

private:
   GLDisplayList mList;
   RecordingSink mSurface;
   bool mNeedsCompile = false;
   std::size_t mNbTriangles = 0;
   std::array<float, 4> mColour;
   bool mShowWire;
   std::string mName;
};

} // namespace Varnex

#endif
