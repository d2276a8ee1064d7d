#ifndef VARNEX_VIEW3D_GLDRAWINGSINK_H
#define VARNEX_VIEW3D_GLDRAWINGSINK_H

#include "gui/view3d/DrawingSink.h"

struct GLUquadric;

namespace Varnex
{

class RecordingSink;

// Issues the drawing as immediate-mode OpenGL and GLU calls into the current context, usually
// inside the compilation of a display list. Needs a current context for every call but the
// constructor and the destructor.
class GLDrawingSink : public DrawingSink
{
public:
   // fontListBase: the display list of the font's first glyph (byte 32), 0 while there is no
   // font (texts are then skipped).
   explicit GLDrawingSink(unsigned int fontListBase);
   GLDrawingSink(const GLDrawingSink&) = delete;
   GLDrawingSink& operator=(const GLDrawingSink&) = delete;
   ~GLDrawingSink() override;

   void PushMatrix() override;
   void PopMatrix() override;
   void Translate(float x, float y, float z) override;
   void Rotate(float angleDegrees, float x, float y, float z) override;
   void Material(Face face, MaterialParam param, const Rgba& value) override;
   void PolygonMode(Face face, bool filled) override;
   void Colour(float r, float g, float b) override;
   void Sphere(float radius, int slices, int stacks) override;
   void Cylinder(float baseRadius, float topRadius, float height, int slices,
                 int stacks) override;
   void Lines(const std::vector<LineSegment>& segments) override;
   void RasterPosition(float x, float y, float z) override;
   void Text(const std::string& text) override;
   void Triangles(const std::vector<IsoTriangle>& triangles) override;

private:
   unsigned int mFontListBase;
   GLUquadric* mpQuadric;
};

// One OpenGL display list, named on its first compilation and deleted with the object; the
// context it was made in must be current for every call.
class GLDisplayList
{
public:
   GLDisplayList() = default;
   GLDisplayList(const GLDisplayList&) = delete;
   GLDisplayList& operator=(const GLDisplayList&) = delete;
   ~GLDisplayList();
   // Compiles the recorded drawing into the list (compile only), replacing what it held.
   void Compile(const RecordingSink& scene, unsigned int fontListBase);
   // Does nothing before the first compilation.
   void Call() const;
   unsigned int GetName() const { return mName; }

private:
   unsigned int mName = 0;
};

} // namespace Varnex

#endif
