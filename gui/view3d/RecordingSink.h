#ifndef VARNEX_VIEW3D_RECORDINGSINK_H
#define VARNEX_VIEW3D_RECORDINGSINK_H

#include <string>
#include <variant>
#include <vector>

#include "gui/view3d/DrawingSink.h"

namespace Varnex
{

// The calls of DrawingSink as plain values.
namespace DrawCall
{
struct PushMatrix
{
};
struct PopMatrix
{
};
struct Translate
{
   float x, y, z;
};
struct Rotate
{
   float angle, x, y, z;
};
struct Material
{
   Face face;
   MaterialParam param;
   Rgba value;
};
struct PolygonMode
{
   Face face;
   bool filled;
};
struct Colour
{
   float r, g, b;
};
struct Sphere
{
   float radius;
   int slices, stacks;
};
struct Cylinder
{
   float baseRadius, topRadius, height;
   int slices, stacks;
};
struct Lines
{
   std::vector<LineSegment> segments;
};
struct RasterPosition
{
   float x, y, z;
};
struct Text
{
   std::string text; // as the font draws it (FontText)
};
struct Triangles
{
   std::vector<IsoTriangle> triangles;
};
using Any = std::variant<PushMatrix, PopMatrix, Translate, Rotate, Material, PolygonMode, Colour,
                         Sphere, Cylinder, Lines, RasterPosition, Text, Triangles>;
} // namespace DrawCall

// Keeps every call, in order. The recording reads no model object, so it can be made on the
// thread that owns the model and replayed on the one that owns the OpenGL context.
class RecordingSink : public DrawingSink
{
public:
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

   const std::vector<DrawCall::Any>& GetCalls() const { return mCalls; }
   // Issues the recorded calls, in order, to another sink.
   void Replay(DrawingSink& sink) const;

private:
   std::vector<DrawCall::Any> mCalls;
};

} // namespace Varnex

#endif
