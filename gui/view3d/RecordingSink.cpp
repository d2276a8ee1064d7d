/*
 * Turns each drawing call into a value appended to one list, and later plays that list back into
 * another sink. Arguments are stored by value, so the caller's vectors and strings may change or
 * go away once a call returns. Replay walks the list in order and lets ReplayTo map each value
 * back to the method it came from.
 */
#include "gui/view3d/RecordingSink.h"

namespace Varnex
{

// The DrawCall:: qualifier is needed: inside the class, the bare name PushMatrix means this
// method, not the struct.
void RecordingSink::PushMatrix() { mCalls.emplace_back(DrawCall::PushMatrix{}); }

void RecordingSink::PopMatrix() { mCalls.emplace_back(DrawCall::PopMatrix{}); }

void RecordingSink::Translate(float x, float y, float z)
{
   mCalls.emplace_back(DrawCall::Translate{x, y, z});
}

void RecordingSink::Rotate(float angleDegrees, float x, float y, float z)
{
   mCalls.emplace_back(DrawCall::Rotate{angleDegrees, x, y, z});
}

void RecordingSink::Material(Face face, MaterialParam param, const Rgba& value)
{
   mCalls.emplace_back(DrawCall::Material{face, param, value});
}

void RecordingSink::PolygonMode(Face face, bool filled)
{
   mCalls.emplace_back(DrawCall::PolygonMode{face, filled});
}

void RecordingSink::Colour(float r, float g, float b)
{
   mCalls.emplace_back(DrawCall::Colour{r, g, b});
}

void RecordingSink::Sphere(float radius, int slices, int stacks)
{
   mCalls.emplace_back(DrawCall::Sphere{radius, slices, stacks});
}

void RecordingSink::Cylinder(float baseRadius, float topRadius, float height, int slices,
                             int stacks)
{
   mCalls.emplace_back(DrawCall::Cylinder{baseRadius, topRadius, height, slices, stacks});
}

void RecordingSink::Lines(const std::vector<LineSegment>& segments)
{
   mCalls.emplace_back(DrawCall::Lines{segments});
}

void RecordingSink::RasterPosition(float x, float y, float z)
{
   mCalls.emplace_back(DrawCall::RasterPosition{x, y, z});
}

void RecordingSink::Text(const std::string& text)
{
   // The text is converted by FontText now, so the list holds the converted string and Replay
   // passes that on.
   mCalls.emplace_back(DrawCall::Text{FontText(text)});
}

void RecordingSink::Triangles(const std::vector<IsoTriangle>& triangles)
{
   mCalls.emplace_back(DrawCall::Triangles{triangles});
}

namespace
{
// Needs one overload for each alternative of DrawCall::Any: std::visit does not compile when a
// kind of call is added to the variant without one here.
struct ReplayTo
{
   DrawingSink& sink;
   void operator()(const DrawCall::PushMatrix&) const { sink.PushMatrix(); }
   void operator()(const DrawCall::PopMatrix&) const { sink.PopMatrix(); }
   void operator()(const DrawCall::Translate& c) const { sink.Translate(c.x, c.y, c.z); }
   void operator()(const DrawCall::Rotate& c) const { sink.Rotate(c.angle, c.x, c.y, c.z); }
   void operator()(const DrawCall::Material& c) const { sink.Material(c.face, c.param, c.value); }
   void operator()(const DrawCall::PolygonMode& c) const { sink.PolygonMode(c.face, c.filled); }
   void operator()(const DrawCall::Colour& c) const { sink.Colour(c.r, c.g, c.b); }
   void operator()(const DrawCall::Sphere& c) const { sink.Sphere(c.radius, c.slices, c.stacks); }
   void operator()(const DrawCall::Cylinder& c) const
   {
      sink.Cylinder(c.baseRadius, c.topRadius, c.height, c.slices, c.stacks);
   }
   void operator()(const DrawCall::Lines& c) const { sink.Lines(c.segments); }
   void operator()(const DrawCall::RasterPosition& c) const
   {
      sink.RasterPosition(c.x, c.y, c.z);
   }
   void operator()(const DrawCall::Text& c) const { sink.Text(c.text); }
   void operator()(const DrawCall::Triangles& c) const { sink.Triangles(c.triangles); }
};
} // namespace

// Leaves the list as it is, so one recording can be replayed many times. The target must not be
// this same object: its calls would append to mCalls while the loop runs over it and invalidate
// the iteration.
void RecordingSink::Replay(DrawingSink& sink) const
{
   for (const DrawCall::Any& call : mCalls)
      std::visit(ReplayTo{sink}, call);
}

} // namespace Varnex
