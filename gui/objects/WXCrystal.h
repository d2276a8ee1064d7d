#ifndef VARNEX_GUI_OBJECTS_WXCRYSTAL_H
#define VARNEX_GUI_OBJECTS_WXCRYSTAL_H

#include "gui/WXRefinableObj.h"

namespace Varnex
{

class Crystal;
class WXFieldName;

// The window of a crystal: its name, options, anti-bump cost, lattice, space group and the
// windows of its scattering powers and scatterers, with the "File", "Parameters", "Scatterers"
// and "Display" menus through which a crystal is built and exported (WXCrystalCommands.cpp).
//
// The 3-D view attaches here: "3D Display" (GetDisplay3DCommandId) stays disabled until the view
// exists, and the view's display lists follow the crystal from the end of SyncFromModel.
class WXCrystal : public WXRefinableObj
{
public:
   WXCrystal(wxWindow* parent, Crystal* crystal);

   void Detach() override;
   // The anti-bump cost is computed on the calling thread, which may be the worker.
   void SyncFromModel() override;
   void RefreshControls() override;
   // The crystal's name, or the space group: the crystal is re-initialised with its current
   // lattice and name.
   bool OnNameChanged(int fieldId) override;

   Crystal* GetCrystal() const { return mpCrystal; }
   WXFieldName* GetSpaceGroupField() const { return mpSpaceGroupField; }

   // The commands' ids, for the menus and for tests.
   enum class Command
   {
      SaveText,
      SaveCIF,
      AddAntiBumpDistance,
      SetRelativeXYZLimits,
      AddScatteringPowerAtom,
      AddScatteringPowerSphere,
      RemoveScatteringPower,
      AddAtom,
      AddMolecule,
      ImportFenskeHallZMatrix,
      RemoveScatterer,
      DuplicateScatterer,
      AddTetrahedron,
      AddOctahedron,
      AddTrianglePlane,
      AddSquarePlane,
      AddCube,
      AddAntiprismTetragonal,
      AddPrismTrigonal,
      AddIcosahedron,
      Display3D
   };
   static int GetCommandId(Command command);
   static int GetSpaceGroupFieldId();
   static int GetScatterersMenuId();
   static int GetDisplayMenuId();

private:
   void AddMenus();
   void AddFields();

   // The commands (WXCrystalCommands.cpp). None refreshes the window unless it says so.
   void OnMenuSaveText(wxCommandEvent& event);
   void OnMenuSaveCIF(wxCommandEvent& event);
   void OnMenuAddScattPowAtom(wxCommandEvent& event);
   void OnMenuAddScattPowSphere(wxCommandEvent& event);
   void OnMenuRemoveScattPow(wxCommandEvent& event);
   void OnMenuAddScatterer(wxCommandEvent& event);
   void OnMenuImportFenskeHallZMatrix(wxCommandEvent& event);
   void OnMenuRemoveScatterer(wxCommandEvent& event);
   void OnMenuDuplicateScatterer(wxCommandEvent& event);
   void OnMenuAddAntiBumpDist(wxCommandEvent& event);
   void OnMenuSetRelativeXYZLimits(wxCommandEvent& event);
   void BindCommands();

   Crystal* mpCrystal;
   WXFieldName* mpSpaceGroupField = nullptr;
   // The crystal's anti-bump cost as last read; both cost fields show it. Guarded by
   // GuiCacheMutex(), like every window cache.
   float mCacheAntiBumpCost = 0;
   std::string mCacheSpaceGroup;
};

} // namespace Varnex

#endif
