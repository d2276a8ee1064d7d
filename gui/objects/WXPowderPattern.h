#ifndef VARNEX_GUI_OBJECTS_WXPOWDERPATTERN_H
#define VARNEX_GUI_OBJECTS_WXPOWDERPATTERN_H

#include <array>
#include <mutex>
#include <string>

#include "gui/CommandTable.h"
#include "gui/WXRefinableObj.h"

namespace Varnex
{

class PowderPattern;
class WXPowderPatternGraph;

// The window of a powder pattern: its radiation, 2theta corrections, agreement figures and
// components, with the commands that import observed data, simulate a grid, add components,
// choose the radiation, fit the scale factors, exclude regions and open the graph.
class WXPowderPattern : public WXRefinableObj
{
public:
   WXPowderPattern(wxWindow* parent, PowderPattern* pattern);
   ~WXPowderPattern() override;

   // Commits the pending field first on the main thread.
   void SyncFromModel() override;
   void RefreshControls() override;

   PowderPattern& GetPowderPattern() const { return *mpPattern; }
   // Called by the graph when it goes.
   void ForgetGraph();
   WXPowderPatternGraph* GetGraph() const;

   // The command ids, for tests and the graph.
   enum class Command
   {
      AddBackground,
      AddPhase,
      ShowGraph,
      SaveText,
      Simulate,
      ImportFullprof,
      ImportPSI,
      ImportILL,
      ImportXdd,
      ImportCPI,
      ImportFullprof4,
      ImportLLBG42,
      Import2ThetaObsSigma,
      Import2ThetaObs,
      FitScaleR,
      FitScaleRw,
      Neutron,
      XRays,
      Wavelength,
      TubeFirst, // the ten tubes follow: Ag Mo Cu Fe Cr with both lines, each then Ka1
      ExcludedRegion = TubeFirst + 10,
   };
   static int GetId(Command command);
   // The ids of the menus "Data", "Parameters", "Components", "Radiation" and "Pattern".
   static std::array<int, 5> GetMenuIds();

protected:
   // Computes the figures and hands the data to an open graph; touches no control.
   void ReadModel() override;

private:
   static const CommandTable<WXPowderPattern, Command>& Commands();
   void Import(const char* wildcard, void (*read)(PowderPattern&, const std::string&));
   void Simulate();
   void SaveText();
   void AddComponent(bool crystalline);
   void ShowGraph();
   void AddExcludedRegion();
   void SetRadiation(Command command);
   // Main thread, with the graph open: the scale that minimises R, or Rw.
   void FitScale(bool weighted);
   void PrepareIfUsable();

   PowderPattern* mpPattern;
   WXCrystObjBasic* mpComponentList = nullptr;
   mutable std::mutex mGraphMutex; // guards mpGraph: the worker feeds the graph
   WXPowderPatternGraph* mpGraph = nullptr;
   // Caches, guarded by GuiCacheMutex().
   float mChi2 = 0, mGoF = 0, mRwp = 0, mRp = 0;
   std::string mGraphTitle;
};

} // namespace Varnex

#endif
