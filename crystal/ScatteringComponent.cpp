/*
 * Prints scattering components and implements the growing, listing and index failure of their
 * list. The index test itself sits inline in the header and comes here only to throw.
 */
#include "crystal/ScatteringComponent.h"

#include <cstddef>
#include <iostream>

#include "core/VarnexException.h"
#include "crystal/ScatteringPower.h"

namespace Varnex
{

void ScatteringComponent::Print() const
{
   std::cout << mX << " " << mY << " " << mZ << " " << mOccupancy << " " << mDynPopCorr << " "
             << static_cast<const void*>(mpScattPow);
   if (mpScattPow != nullptr)
      std::cout << " " << mpScattPow->GetGlobalIndex() << " " << mpScattPow->GetName();
   std::cout << std::endl;
}

// A negative count gives an empty list; converted to the vector's unsigned size it would ask for a
// huge one.
ScatteringComponentList::ScatteringComponentList(long nbComponent)
    : mvScattComp(nbComponent > 0 ? nbComponent : 0)
{
}

// The header's unsigned comparison sends negative indices here too. In a list of 3, index -1
// throws at once, while index 3 lists the components first.
void ScatteringComponentList::ThrowBadIndex(long i, bool writable) const
{
   if (i < 0)
      throw VarnexException(writable ? "ScatteringComponentList::operator()&(i):: i<0!!"
                                     : "ScatteringComponentList::operator()&(i)::i<0!!");
   Print();
   throw VarnexException(writable ? "ScatteringComponentList::operator()&(i)::i>mNbComponent!!"
                                  : "ScatteringComponentList::operator()(i)::i>mNbComponent!!");
}

ScatteringComponentList& ScatteringComponentList::operator+=(const ScatteringComponentList& other)
{
   if (&other == this)
   {
      // By index: appending a list to itself must not read from storage that is being grown.
      const std::size_t n = mvScattComp.size();
      mvScattComp.reserve(2 * n);
      // n was taken before the loop, so it stops at the old end: 3 components become 6.
      for (std::size_t i = 0; i < n; ++i)
         mvScattComp.push_back(mvScattComp[i]);
   }
   else
      mvScattComp.insert(mvScattComp.end(), other.mvScattComp.begin(), other.mvScattComp.end());
   return *this;
}

void ScatteringComponentList::Print() const
{
   std::cout << "Number of Scattering components:" << GetNbComponent() << std::endl;
   for (long i = 0; i < GetNbComponent(); ++i)
   {
      std::cout << i << ":";
      mvScattComp[i].Print();
   }
}

} // namespace Varnex
