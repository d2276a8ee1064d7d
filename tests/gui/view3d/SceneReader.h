/*
 * Replays the calls of a RecordingSink and gathers the spheres, labels, cylinders and lines they
 * draw, so that tests can check world positions and colours rather than raw calls. ReadScene
 * builds a SceneReader, whose constructor visits the calls in recorded order and hands each to the
 * Read overload for its type. Some overloads change the running state (matrix stack, materials,
 * raster position); others combine that state with the call and append to the scene. Order
 * therefore matters: a shape sees only the state set before it.
 */
#ifndef VARNEX_TESTS_VIEW3D_SCENEREADER_H
#define VARNEX_TESTS_VIEW3D_SCENEREADER_H

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "gui/view3d/RecordingSink.h"

namespace VarnexTest
{

using Vec3 = std::array<double, 3>;

// What a recorded drawing shows, in world coordinates: the recording replayed through a
// model-view matrix stack, with the current front material.
struct DrawnSphere
{
   Vec3 centre;
   float radius;
   Varnex::Rgba colour; // front diffuse
};
struct DrawnLabel
{
   Vec3 position;
   std::string text;
   Varnex::Rgba emission;
};
struct DrawnCylinder
{
   Vec3 from, to;
};
struct DrawnScene
{
   std::vector<DrawnSphere> spheres;
   std::vector<DrawnLabel> labels;
   std::vector<DrawnCylinder> cylinders;
   std::vector<std::array<Vec3, 3>> lines; // normal, from, to
   int depth = 0;                          // pushes not popped (never below 0)
   bool popBelowZero = false;
};

class SceneReader
{
public:
   explicit SceneReader(const Varnex::RecordingSink& sink)
   {
      // The base matrix is never popped, so mStack.back() is valid throughout; depth leaves it
      // out.
      mStack.push_back(Identity());
      for (const auto& call : sink.GetCalls())
         std::visit([this](const auto& c) { Read(c); }, call);
      mScene.depth = static_cast<int>(mStack.size()) - 1;
   }
   const DrawnScene& Scene() const { return mScene; }

private:
   using Matrix = std::array<double, 16>; // column-major, as OpenGL

   static Matrix Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }
   static Matrix Multiply(const Matrix& a, const Matrix& b)
   {
      // Must start at zero, because the loops accumulate into it.
      Matrix m{};
      for (int r = 0; r < 4; ++r)
         for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
               m[r + 4 * c] += a[r + 4 * k] * b[k + 4 * c];
      return m;
   }
   // Skips the fourth coordinate: translations and rotations keep the bottom row at 0 0 0 1.
   Vec3 Point(double x, double y, double z) const
   {
      const Matrix& m = mStack.back();
      return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
              m[2] * x + m[6] * y + m[10] * z + m[14]};
   }
   static bool Front(Varnex::Face f) { return f != Varnex::Face::Back; }

   void Read(const Varnex::DrawCall::PushMatrix&) { mStack.push_back(mStack.back()); }
   void Read(const Varnex::DrawCall::PopMatrix&)
   {
      // An unmatched pop is recorded and otherwise ignored, so the replay continues with the base
      // matrix.
      if (mStack.size() == 1)
         mScene.popBelowZero = true;
      else
         mStack.pop_back();
   }
   void Read(const Varnex::DrawCall::Translate& t)
   {
      Matrix m = Identity();
      m[12] = t.x;
      m[13] = t.y;
      m[14] = t.z;
      // Multiplying on the right makes the latest transformation act on a point first, as OpenGL
      // does.
      mStack.back() = Multiply(mStack.back(), m);
   }
   // glRotate's matrix.
   void Read(const Varnex::DrawCall::Rotate& r)
   {
      // The axis need not have unit length, but must not be zero. For 90 degrees about (0, 0, 2),
      // c = 0 and s = 1, so m[1] = 1 and m[4] = -1: x turns onto y.
      const double l = std::sqrt(double(r.x) * r.x + double(r.y) * r.y + double(r.z) * r.z);
      const double x = r.x / l, y = r.y / l, z = r.z / l;
      const double a = r.angle * 3.14159265358979323846 / 180, c = std::cos(a), s = std::sin(a);
      Matrix m = Identity();
      m[0] = x * x * (1 - c) + c;
      m[4] = x * y * (1 - c) - z * s;
      m[8] = x * z * (1 - c) + y * s;
      m[1] = y * x * (1 - c) + z * s;
      m[5] = y * y * (1 - c) + c;
      m[9] = y * z * (1 - c) - x * s;
      m[2] = x * z * (1 - c) - y * s;
      m[6] = y * z * (1 - c) + x * s;
      m[10] = z * z * (1 - c) + c;
      mStack.back() = Multiply(mStack.back(), m);
   }
   void Read(const Varnex::DrawCall::Material& m)
   {
      if (!Front(m.face))
         return;
      if (m.param == Varnex::MaterialParam::Diffuse ||
          m.param == Varnex::MaterialParam::AmbientAndDiffuse)
         mDiffuse = m.value;
      if (m.param == Varnex::MaterialParam::Emission)
         mEmission = m.value;
   }
   void Read(const Varnex::DrawCall::PolygonMode&) {}
   void Read(const Varnex::DrawCall::Colour&) {}
   void Read(const Varnex::DrawCall::Sphere& s)
   {
      mScene.spheres.push_back({Point(0, 0, 0), s.radius, mDiffuse});
   }
   void Read(const Varnex::DrawCall::Cylinder& c)
   {
      mScene.cylinders.push_back({Point(0, 0, 0), Point(0, 0, c.height)});
   }
   void Read(const Varnex::DrawCall::Lines& l)
   {
      for (const auto& s : l.segments)
      {
         // A normal is a direction, so the transformed origin is subtracted to cancel the
         // translation. After a translation by (5, 0, 0), normal (0, 0, 1) gives (5, 0, 1) - (5,
         // 0, 0) = (0, 0, 1).
         const Vec3 origin = Point(0, 0, 0), n = Point(s.normal[0], s.normal[1], s.normal[2]);
         mScene.lines.push_back({Vec3{n[0] - origin[0], n[1] - origin[1], n[2] - origin[2]},
                                 Point(s.from[0], s.from[1], s.from[2]),
                                 Point(s.to[0], s.to[1], s.to[2])});
      }
   }
   // Transformed now, so later matrix changes do not move the label.
   void Read(const Varnex::DrawCall::RasterPosition& p) { mRaster = Point(p.x, p.y, p.z); }
   void Read(const Varnex::DrawCall::Text& t)
   {
      mScene.labels.push_back({mRaster, t.text, mEmission});
   }
   void Read(const Varnex::DrawCall::Triangles&) {}

   std::vector<Matrix> mStack;
   // Pushes and pops leave the materials alone.
   Varnex::Rgba mDiffuse{}, mEmission{};
   Vec3 mRaster{};
   DrawnScene mScene;
};

// Returning by value copies the scene before the temporary reader is destroyed.
inline DrawnScene ReadScene(const Varnex::RecordingSink& sink) { return SceneReader(sink).Scene(); }

} // namespace VarnexTest

#endif
