/*
 * Turns the calls of a DrawingSink into OpenGL and GLU calls, and keeps their result in a display
 * list. GLDisplayList::Compile creates a sink for one compilation, opens the list, replays the
 * recording into the sink and closes the list; Call then draws it without the recording. Spheres
 * and cylinders share the sink's one quadric, which lives as long as the sink.
 */
#include "gui/view3d/GLDrawingSink.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "gui/view3d/RecordingSink.h"

namespace Varnex
{

namespace
{
GLenum GLFace(Face face)
{
   switch (face)
   {
   case Face::Front:
      return GL_FRONT;
   case Face::Back:
      return GL_BACK;
   case Face::FrontAndBack:
      break;
   }
   // The switch leaves FrontAndBack to this return, which also gives the function a result on
   // every path.
   return GL_FRONT_AND_BACK;
}

GLenum GLMaterialParam(MaterialParam param)
{
   switch (param)
   {
   case MaterialParam::Ambient:
      return GL_AMBIENT;
   case MaterialParam::Diffuse:
      return GL_DIFFUSE;
   case MaterialParam::AmbientAndDiffuse:
      return GL_AMBIENT_AND_DIFFUSE;
   case MaterialParam::Specular:
      return GL_SPECULAR;
   case MaterialParam::Emission:
      return GL_EMISSION;
   case MaterialParam::Shininess:
      break;
   }
   return GL_SHININESS;
}
} // namespace

GLDrawingSink::GLDrawingSink(unsigned int fontListBase)
    : mFontListBase(fontListBase), mpQuadric(gluNewQuadric())
{
}

GLDrawingSink::~GLDrawingSink()
{
   // gluNewQuadric returns null when memory runs out; spheres and cylinders are then left out and
   // the rest is still drawn.
   if (mpQuadric != nullptr)
      gluDeleteQuadric(mpQuadric);
}

void GLDrawingSink::PushMatrix() { glPushMatrix(); }

void GLDrawingSink::PopMatrix() { glPopMatrix(); }

void GLDrawingSink::Translate(float x, float y, float z) { glTranslatef(x, y, z); }

void GLDrawingSink::Rotate(float angleDegrees, float x, float y, float z)
{
   glRotatef(angleDegrees, x, y, z);
}

void GLDrawingSink::Material(Face face, MaterialParam param, const Rgba& value)
{
   // OpenGL reads four floats for a colour but only the first for GL_SHININESS, so one Rgba serves
   // both.
   glMaterialfv(GLFace(face), GLMaterialParam(param), value.data());
}

void GLDrawingSink::PolygonMode(Face face, bool filled)
{
   glPolygonMode(GLFace(face), filled ? GL_FILL : GL_LINE);
}

void GLDrawingSink::Colour(float r, float g, float b) { glColor3f(r, g, b); }

void GLDrawingSink::Sphere(float radius, int slices, int stacks)
{
   if (mpQuadric != nullptr)
      gluSphere(mpQuadric, radius, slices, stacks);
}

void GLDrawingSink::Cylinder(float baseRadius, float topRadius, float height, int slices,
                             int stacks)
{
   if (mpQuadric != nullptr)
      gluCylinder(mpQuadric, baseRadius, topRadius, height, slices, stacks);
}

void GLDrawingSink::Lines(const std::vector<LineSegment>& segments)
{
   glBegin(GL_LINES);
   for (const LineSegment& s : segments)
   {
      // OpenGL gives each vertex the normal current at that moment, so it must come first; both
      // ends of the line share it.
      glNormal3fv(s.normal);
      glVertex3fv(s.from);
      glVertex3fv(s.to);
   }
   glEnd();
}

void GLDrawingSink::RasterPosition(float x, float y, float z) { glRasterPos3f(x, y, z); }

void GLDrawingSink::Text(const std::string& text)
{
   if (mFontListBase == 0 || text.empty())
      return;
   // One glyph list per byte, the first for byte 32.
   const std::string drawn = FontText(text);
   // glCallLists adds each byte to this base: 'A' is byte 65 and calls list mFontListBase + 33.
   // FontText leaves no byte below 32, so no call falls before the first glyph.
   glListBase(mFontListBase - 32);
   glCallLists(static_cast<GLsizei>(drawn.size()), GL_UNSIGNED_BYTE, drawn.data());
}

void GLDrawingSink::Triangles(const std::vector<IsoTriangle>& triangles)
{
   glBegin(GL_TRIANGLES);
   for (const IsoTriangle& t : triangles)
      for (int v = 0; v < 3; ++v)
      {
         glNormal3fv(t.normal[v]);
         glVertex3fv(t.vertex[v]);
      }
   glEnd();
}

GLDisplayList::~GLDisplayList()
{
   if (mName != 0)
      glDeleteLists(mName, 1);
}

void GLDisplayList::Compile(const RecordingSink& scene, unsigned int fontListBase)
{
   // The name is made once and kept, so compiling again refills the same list and GetName stays
   // valid.
   if (mName == 0)
      mName = glGenLists(1);
   if (mName == 0)
      return; // no current context
   GLDrawingSink sink(fontListBase);
   // GL_COMPILE stores the commands without running them; nothing is drawn until Call.
   glNewList(mName, GL_COMPILE);
   scene.Replay(sink);
   glEndList();
}

void GLDisplayList::Call() const
{
   if (mName != 0)
      glCallList(mName);
}

} // namespace Varnex
