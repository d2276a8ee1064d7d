/*
 * Holds one contour's surface as recorded drawing calls until a paint can compile them. GenList
 * fills mSurface and raises mNeedsCompile; the next Draw turns the recording into mList and lowers
 * the flag. Colour and wire mode are set around the list call, so changing them needs no new
 * surface, just another Draw.
 */
#include "gui/canvas/UnitCellMapGLList.h"

#include <GL/gl.h>

#include "gui/view3d/UnitCellMapImport.h"

namespace Varnex
{

UnitCellMapGLList::UnitCellMapGLList(bool showWire, float red, float green, float blue, float alpha)
    : mColour{red, green, blue, alpha}, mShowWire(showWire)
{
}

void UnitCellMapGLList::GenList(const UnitCellMapImport& map, float contourValue,
                                const FractionalBox& fourierBox, const FractionalBox& displayBox)
{
   // A fresh sink drops the previous surface, which would otherwise be recorded together with the
   // new one.
   mSurface = RecordingSink();
   mSurface.PushMatrix();
   map.BuildIsosurfaceList(contourValue, fourierBox, displayBox, mSurface);
   mSurface.PopMatrix();
   mNbTriangles = 0;
   // Sums over batches: two Triangles calls of 100 and 50 give 150, and other kinds of call are
   // passed over.
   for (const DrawCall::Any& call : mSurface.GetCalls())
      if (const auto* t = std::get_if<DrawCall::Triangles>(&call))
         mNbTriangles += t->triangles.size();
   mNeedsCompile = true;
}

void UnitCellMapGLList::Draw()
{
   if (mNeedsCompile)
   {
      mList.Compile(mSurface, 0);
      mNeedsCompile = false;
   }
   // GL never gives a list the name 0, so here it means there is nothing to draw.
   if (mList.GetName() == 0)
      return;
   const GLfloat front[4] = {mColour[0], mColour[1], mColour[2], mColour[3]};
   // A red of 0.9 becomes 0.3 on the back; the back's alpha stays 1 whatever the front's is.
   const GLfloat back[4] = {mColour[0] / 3, mColour[1] / 3, mColour[2] / 3, 1.0f};
   const GLfloat none[4] = {0, 0, 0, 0};
   // The crystal's own drawing sets its polygon modes and materials only where it needs them.
   glPushAttrib(GL_POLYGON_BIT | GL_LIGHTING_BIT);
   glPushMatrix();
   glPolygonMode(GL_FRONT_AND_BACK, mShowWire ? GL_LINE : GL_FILL);
   glMaterialfv(GL_FRONT, GL_AMBIENT, front);
   glMaterialfv(GL_FRONT, GL_DIFFUSE, front);
   glMaterialfv(GL_FRONT, GL_SPECULAR, front);
   glMaterialfv(GL_FRONT, GL_EMISSION, none);
   glMaterialf(GL_FRONT, GL_SHININESS, 0.0f);
   glMaterialfv(GL_BACK, GL_AMBIENT, back);
   glMaterialfv(GL_BACK, GL_DIFFUSE, back);
   glMaterialfv(GL_BACK, GL_SPECULAR, back);
   glMaterialfv(GL_BACK, GL_EMISSION, none);
   glMaterialf(GL_BACK, GL_SHININESS, 0.0f);
   mList.Call();
   glPopMatrix();
   glPopAttrib();
}

void UnitCellMapGLList::SetColour(float red, float green, float blue, float alpha)
{
   mColour = {red, green, blue, alpha};
}

} // namespace Varnex
