/*
 * Keeps named snapshots of an object's parameter values under numeric ids, and lists the
 * parameters that are free to vary. Creating a set stores an empty entry and then saves into it;
 * saving, restoring and reading share one lookup, which throws on an unknown id. Values are
 * matched to parameters by position, so a set fits only while the earlier parameters keep their
 * order.
 */
#include <algorithm>
#include <iostream>
#include <utility>

#include "core/RefinableObj.h"
#include "core/VarnexException.h"

namespace Varnex
{

void RefinableObj::UpdateFreeParIndex()
{
   // Sized for the case that every parameter is free; just the first mNbRefParNotFixed entries are
   // filled here.
   mRefparNotFixedIndex.Resize(GetNbPar());
   mNbRefParNotFixed = 0;
   for (long i = 0; i < GetNbPar(); ++i)
      if (!mvpRefPar[i]->IsFixed() && mvpRefPar[i]->IsUsed())
         mRefparNotFixedIndex(mNbRefParNotFixed++) = i;
}

const RefinableObj::ParamSet& RefinableObj::FindParamSet(unsigned long id) const
{
   const auto pos = mvpSavedValuesSet.find(id);
   if (pos == mvpSavedValuesSet.end())
   {
      const std::string message = "RefinableObj::FindParamSet(long): Unknown saved set !";
      std::cout << message << std::endl;
      throw VarnexException(message);
   }
   return pos->second;
}

RefinableObj::ParamSet& RefinableObj::FindParamSet(unsigned long id)
{
   return const_cast<ParamSet&>(std::as_const(*this).FindParamSet(id));
}

unsigned long RefinableObj::CreateParamSet(const std::string& name)
{
   unsigned long id = 0;
   // Of size + 1 candidate ids at least one is free, so the search ends on the lowest gap: with
   // ids 0 and 2 taken it gives 1.
   while (id <= mvpSavedValuesSet.size() && mvpSavedValuesSet.count(id) != 0)
      ++id;
   mvpSavedValuesSet.emplace(id, ParamSet(CrystVector<float>(), name));
   SaveParamSet(id);
   return id;
}

void RefinableObj::SaveParamSet(unsigned long id)
{
   CrystVector<float>& values = FindParamSet(id).first;
   values.Resize(GetNbPar());
   for (long i = 0; i < GetNbPar(); ++i)
      values(i) = mvpRefPar[i]->GetValue();
}

// A set saved before parameters were added covers only the first ones.
void RefinableObj::RestoreParamSet(unsigned long id)
{
   const CrystVector<float>& values = FindParamSet(id).first;
   const long nb = std::min(GetNbPar(), values.GetNbElement());
   for (long i = 0; i < nb; ++i)
   {
      RefinablePar& par = *mvpRefPar[i];
      // What counts is the state now: a parameter fixed since the save keeps its current value.
      if (!par.IsFixed() && par.IsUsed())
         par.SetValue(values(i));
   }
}

const CrystVector<float>& RefinableObj::GetParamSetValues(unsigned long id) const
{
   return FindParamSet(id).first;
}

void RefinableObj::EraseAllParamSets()
{
   mvpSavedValuesSet.clear();
}

} // namespace Varnex
