/*
 * Publishes drawings of a crystal as shared snapshots that are not changed after Store. Record
 * draws the crystal twice, adds the conversion matrices and the mirror flag, and Store makes the
 * result the latest under a new generation. TakeNewer compares that generation with the reader's
 * own. Where both mutexes are needed, mUseMutex is taken first.
 */
#include "gui/view3d/CrystalScene.h"

#include "crystal/Crystal.h"
#include "gui/view3d/SceneDrawing.h"

namespace Varnex
{

namespace
{
// Feeds the three unit vectors through convert; each result is a column of the matrix. This
// captures convert fully only if it is linear, with no offset.
template <class Convert> std::array<float, 9> MatrixOf(Convert convert)
{
   std::array<float, 9> m{};
   for (int column = 0; column < 3; ++column)
   {
      float v[3] = {0, 0, 0};
      v[column] = 1;
      convert(v[0], v[1], v[2]);
      for (int row = 0; row < 3; ++row)
         m[std::size_t(3 * row + column)] = v[row];
   }
   return m;
}
} // namespace

void ApplyMatrix(const std::array<float, 9>& m, float& x, float& y, float& z)
{
   const float a = x, b = y, c = z;
   x = m[0] * a + m[1] * b + m[2] * c;
   y = m[3] * a + m[4] * b + m[5] * c;
   z = m[6] * a + m[7] * b + m[8] * c;
}

void CrystalScene::SetBox(const FractionalBox& box)
{
   const std::lock_guard<std::mutex> lock(mMutex);
   mBox = box;
}

FractionalBox CrystalScene::GetBox() const
{
   const std::lock_guard<std::mutex> lock(mMutex);
   return mBox;
}

void CrystalScene::Record(const Crystal& crystal)
{
   // A copy, so mMutex is free during the slow drawing and can be taken again in Store.
   const FractionalBox box = GetBox();
   auto snapshot = std::make_shared<CrystalSceneSnapshot>();
   DrawCrystal(crystal, snapshot->crystal, false, box, false);
   DrawCrystal(crystal, snapshot->labels, false, box, true);
   snapshot->fracToOrth =
      MatrixOf([&crystal](float& x, float& y, float& z) { crystal.FracToOrthCoords(x, y, z); });
   snapshot->orthToFrac =
      MatrixOf([&crystal](float& x, float& y, float& z) { crystal.OrthToFracCoords(x, y, z); });
   snapshot->mirrored = ShowsEnantiomer(crystal);
   Store(std::move(snapshot));
}

bool CrystalScene::RecordUnlessInUse(const Crystal& crystal)
{
   // Held through the whole recording, so SetInUse(true) cannot return while the crystal is still
   // being read here.
   const std::lock_guard<std::mutex> lock(mUseMutex);
   if (mInUse)
      return false;
   Record(crystal);
   return true;
}

void CrystalScene::SetInUse(bool inUse)
{
   const std::lock_guard<std::mutex> lock(mUseMutex);
   mInUse = inUse;
}

void CrystalScene::Store(std::shared_ptr<const CrystalSceneSnapshot> snapshot)
{
   const std::lock_guard<std::mutex> lock(mMutex);
   mpLatest = std::move(snapshot);
   ++mGeneration;
}

std::shared_ptr<const CrystalSceneSnapshot> CrystalScene::TakeNewer(unsigned long& generation) const
{
   const std::lock_guard<std::mutex> lock(mMutex);
   if (mpLatest == nullptr || generation == mGeneration)
      return nullptr;
   generation = mGeneration;
   return mpLatest;
}

} // namespace Varnex
