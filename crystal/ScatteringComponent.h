#ifndef VARNEX_CRYSTAL_SCATTERINGCOMPONENT_H
#define VARNEX_CRYSTAL_SCATTERINGCOMPONENT_H

#include <vector>

namespace Varnex
{

class ScatteringPower;

// One scattering point: what a scatterer hands to its crystal, and the crystal to the
// structure-factor code. A plain value, copied freely.
struct ScatteringComponent
{
   // Fractional coordinates.
   float mX = 0, mY = 0, mZ = 0;
   float mOccupancy = 0;
   // Not owned; null for a dummy atom.
   const ScatteringPower* mpScattPow = nullptr;
   // Set by the crystal: below 1 for an atom on a special position or overlapping identical
   // atoms, so that such an atom is counted once.
   float mDynPopCorr = 0;

   void Print() const;
};

// The ordered list of the components of a scatterer, or of a whole crystal. Element access is
// checked: a bad index raises VarnexException (after listing the components when it is too
// large).
class ScatteringComponentList
{
public:
   ScatteringComponentList() = default;
   explicit ScatteringComponentList(long nbComponent);

   void Reset() { mvScattComp.clear(); }
   long GetNbComponent() const { return static_cast<long>(mvScattComp.size()); }
   // Inline, with the failure out of line: the structure-factor and distance loops of every
   // trial go through these.
   const ScatteringComponent& operator()(long i) const
   {
      if (static_cast<unsigned long>(i) >= mvScattComp.size()) [[unlikely]]
         ThrowBadIndex(i, false);
      return mvScattComp[i];
   }
   ScatteringComponent& operator()(long i)
   {
      if (static_cast<unsigned long>(i) >= mvScattComp.size()) [[unlikely]]
         ThrowBadIndex(i, true);
      return mvScattComp[i];
   }
   ScatteringComponentList& operator+=(const ScatteringComponentList& other);
   void AddComponent() { mvScattComp.emplace_back(); }
   void Print() const;

private:
   // The VarnexException of a bad index, after listing the components when it is too large.
   [[noreturn]] void ThrowBadIndex(long i, bool writable) const;

   std::vector<ScatteringComponent> mvScattComp;
};

} // namespace Varnex

#endif
