#ifndef VARNEX_GUI_OBJECTS_WXDIFFRACTIONSINGLECRYSTAL_H
#define VARNEX_GUI_OBJECTS_WXDIFFRACTIONSINGLECRYSTAL_H

#include <array>
#include <string>

#include "gui/CommandTable.h"
#include "gui/WXRefinableObj.h"

namespace Varnex
{

class DiffractionDataSingleCrystal;
class WXFieldChoice;

// The window of a single-crystal data set: its radiation, crystal, resolution and agreement
// figures, with text listings, a simulation that generates reflections, imports of observed
// reflections, and the radiation presets.
class WXDiffractionSingleCrystal : public WXRefinableObj
{
public:
   WXDiffractionSingleCrystal(wxWindow* parent, DiffractionDataSingleCrystal* data);

   // Commits the pending field first on the main thread.
   void SyncFromModel() override;
   void RefreshControls() override;

   enum class Command
   {
      SaveIobsIcalc,
      SaveFcalc,
      Simulate,
      ImportIobs,
      ImportIobsSigma,
      ImportJanaM91,
      XRays,
      Neutron,
      Wavelength,
      TubeFirst, // Ag Mo Cu Fe Cr with both lines, each followed by Ka1 alone
      CrystalButton = TubeFirst + 10,
   };
   static int GetId(Command command);
   static int GetRadiationMenuId();
   WXFieldChoice* GetCrystalField() const { return mpCrystalField; }
   // The four figures as last read: Chi^2, GoF, Rwp, Rp.
   std::array<float, 4> GetFigures() const;

protected:
   // Computes the figures.
   void ReadModel() override;

private:
   static const CommandTable<WXDiffractionSingleCrystal, Command>& Commands();
   void Save(bool fcalc);
   void Simulate();
   void Import(bool withSigma);
   void SetRadiation(Command command);
   void ChooseCrystal();

   DiffractionDataSingleCrystal* mpData;
   WXFieldChoice* mpCrystalField;
   // Caches, guarded by GuiCacheMutex().
   float mChi2 = 0, mGoF = 0, mRwp = 0, mRp = 0;
   std::string mCrystalName;
};

} // namespace Varnex

#endif
