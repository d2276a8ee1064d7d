#ifndef VARNEX_VIEW3D_CRYSTALSCENE_H
#define VARNEX_VIEW3D_CRYSTALSCENE_H

#include <array>
#include <memory>
#include <mutex>

#include "gui/view3d/FractionalBox.h"
#include "gui/view3d/RecordingSink.h"

namespace Varnex
{

class Crystal;

// One drawing of a crystal: everything but the names, and the names alone.
struct CrystalSceneSnapshot
{
   RecordingSink crystal;
   RecordingSink labels;
   // The unit cell's conversions at the time of the drawing, row by row: orth = fracToOrth frac.
   std::array<float, 9> fracToOrth{};
   std::array<float, 9> orthToFrac{};
   // Drawn mirrored through x = 0 (the enantiomer): the maps drawn over it must be too.
   bool mirrored = false;
};

// Applies a 3 x 3 matrix, row by row, to a vector in place.
void ApplyMatrix(const std::array<float, 9>& m, float& x, float& y, float& z);

// The hand-over of a crystal's drawing from the thread that may read the crystal to the one that
// owns the OpenGL context. The drawing is recorded where the model is read (the optimisation's
// worker during a run) and only replayed where it is compiled; the two share nothing else. No
// call waits for longer than the copy of a pointer, but a recording on the main thread, which
// excludes the start of a run until it is done.
class CrystalScene
{
public:
   // The box of the next recordings.
   void SetBox(const FractionalBox& box);
   FractionalBox GetBox() const;

   // Draws the crystal into a new snapshot: for the thread that owns the crystal (the run's
   // worker while one goes on).
   void Record(const Crystal& crystal);
   // The same for a thread that does not own the crystal during a run: false, with nothing
   // recorded, while the crystal is in use.
   bool RecordUnlessInUse(const Crystal& crystal);
   // Set by a run when it takes the crystal and cleared when it gives it back.
   void SetInUse(bool inUse);

   // The latest snapshot if it is newer than the generation given, which then becomes its own;
   // null otherwise.
   std::shared_ptr<const CrystalSceneSnapshot> TakeNewer(unsigned long& generation) const;

private:
   void Store(std::shared_ptr<const CrystalSceneSnapshot> snapshot);

   mutable std::mutex mMutex; // box, latest snapshot, generation
   FractionalBox mBox = kStandardDisplayBox;
   std::shared_ptr<const CrystalSceneSnapshot> mpLatest;
   unsigned long mGeneration = 0;

   std::mutex mUseMutex; // in-use flag, and a main-thread recording under way
   bool mInUse = false;
};

} // namespace Varnex

#endif
