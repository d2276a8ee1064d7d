#ifndef VARNEX_GUI_CANVAS_CRYSTALVIEWOWNER_H
#define VARNEX_GUI_CANVAS_CRYSTALVIEWOWNER_H

#include "gui/view3d/FractionalBox.h"

namespace Varnex
{

class Crystal;
class CrystalScene;

// What the 3-D view needs of the window that opened it: the view sits below the windows of the
// model's objects and reaches the crystal's window only through this. Main thread only.
class CrystalViewOwner
{
public:
   // The crystal shown, for the maps computed on its cell; null once the window let it go.
   virtual Crystal* GetCrystal() const = 0;
   // The drawing the view compiles at its paints.
   virtual CrystalScene& GetScene() = 0;
   // Draws the crystal over the box into the scene, unless a run holds the crystal.
   virtual void RebuildDisplayLists(const FractionalBox& box) = 0;
   // Called by the view as it goes.
   virtual void DetachGLCanvas() = 0;

protected:
   ~CrystalViewOwner() = default;
};

} // namespace Varnex

#endif
