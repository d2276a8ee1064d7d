#ifndef VARNEX_VIEW3D_DRAWINGSINK_H
#define VARNEX_VIEW3D_DRAWINGSINK_H

#include <array>
#include <string>
#include <vector>

#include "gui/view3d/MarchingCubes.h"

namespace Varnex
{

using Rgba = std::array<float, 4>;

enum class Face
{
   Front,
   Back,
   FrontAndBack
};

enum class MaterialParam
{
   Ambient,
   Diffuse,
   AmbientAndDiffuse,
   Specular,
   Emission,
   Shininess // the first component
};

// One line of a batch: the normal given before it, then its two ends.
struct LineSegment
{
   float normal[3];
   float from[3];
   float to[3];
};

// What the drawing of the 3-D view needs of OpenGL, and nothing more: the model is drawn through
// this interface, either straight into OpenGL display lists (GLDrawingSink) or into a recording
// that tests read and that a worker thread hands to the main thread as a snapshot
// (RecordingSink). Angles in degrees, lengths in the units of the vertices.
class DrawingSink
{
public:
   virtual ~DrawingSink() = default;
   virtual void PushMatrix() = 0;
   virtual void PopMatrix() = 0;
   virtual void Translate(float x, float y, float z) = 0;
   virtual void Rotate(float angleDegrees, float x, float y, float z) = 0;
   virtual void Material(Face face, MaterialParam param, const Rgba& value) = 0;
   virtual void PolygonMode(Face face, bool filled) = 0;
   virtual void Colour(float r, float g, float b) = 0;
   // Centred on the current origin.
   virtual void Sphere(float radius, int slices, int stacks) = 0;
   // Along +z from the current origin.
   virtual void Cylinder(float baseRadius, float topRadius, float height, int slices,
                         int stacks) = 0;
   virtual void Lines(const std::vector<LineSegment>& segments) = 0;
   virtual void RasterPosition(float x, float y, float z) = 0;
   // At the current raster position, with the view's bitmap font.
   virtual void Text(const std::string& text) = 0;
   virtual void Triangles(const std::vector<IsoTriangle>& triangles) = 0;
};

// The text as the bitmap font draws it: the font covers the bytes 32 to 127 only, so every other
// byte (UTF-8 of a name, control characters) becomes '?'.
std::string FontText(const std::string& text);

} // namespace Varnex

#endif
