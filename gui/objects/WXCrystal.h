#ifndef VARNEX_GUI_OBJECTS_WXCRYSTAL_H
#define VARNEX_GUI_OBJECTS_WXCRYSTAL_H

#include <atomic>

#include "gui/CommandTable.h"
#include "gui/WXRefinableObj.h"
#include "gui/canvas/CrystalViewOwner.h"
#include "gui/view3d/CrystalScene.h"

namespace Varnex
{

class Crystal;
class Scatterer;
class WXFieldName;
class WXGLCrystalCanvas;

// The window of a crystal: its name, options, anti-bump cost, lattice, space group and the
// windows of its scattering powers and scatterers, with the "File", "Parameters", "Scatterers"
// and "Display" menus through which a crystal is built and exported (WXCrystalCommands.cpp).
//
// "3D Display" opens the crystal's 3-D view. While the view is open every SyncFromModel draws the
// crystal, on the thread that calls it, into a snapshot that the view compiles at its next paint.
class WXCrystal : public WXRefinableObj, public CrystalViewOwner
{
public:
   WXCrystal(wxWindow* parent, Crystal* crystal);
   // The 3-D view goes first: it detaches itself from this window.
   ~WXCrystal() override;

   void Detach() override;
   void RefreshControls() override;
   // The crystal's name, or the space group: the crystal is re-initialised with its current
   // lattice and name.
   bool OnNameChanged(int fieldId) override;

   // A run takes the crystal: from then on only the run draws it, until it gives it back.
   void RequestEnable(bool enable) override;

   Crystal* GetCrystal() const override { return mpCrystal; }

   // The 3-D view: a frame titled with the crystal's name; nothing when it is open already.
   void Open3DView();
   WXGLCrystalCanvas* GetGLCanvas() const { return mpCanvas; }
   // Called by the view as it goes.
   void DetachGLCanvas() override;
   // Main thread: draws the crystal over the box for the view, unless a run holds the crystal;
   // the run is then asked for a drawing over the box at its next progress step.
   void RebuildDisplayLists(const FractionalBox& box) override;
   CrystalScene& GetScene() override { return mScene; }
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

protected:
   // The anti-bump cost, computed on the calling thread (which may be the worker), the space
   // group and, while the view is open, the drawing.
   void ReadModel() override;

private:
   void AddMenus();
   void AddFields();
   // The view's frame takes the name in the name field.
   void RetitleView();

   // The commands (WXCrystalCommands.cpp). None refreshes the window unless it says so.
   static const CommandTable<WXCrystal, Command>& Commands();
   void OnMenuSaveText(wxCommandEvent& event);
   void OnMenuSaveCIF(wxCommandEvent& event);
   void OnMenuAddScattPowAtom(wxCommandEvent& event);
   void OnMenuAddScattPowSphere(wxCommandEvent& event);
   void OnMenuRemoveScattPow(wxCommandEvent& event);
   // Adds what make builds in the crystal, unless it builds nothing (the user cancelled).
   void AddScatterer(const std::function<Scatterer*(Crystal&)>& make);
   void OnMenuImportFenskeHallZMatrix(wxCommandEvent& event);
   void OnMenuRemoveScatterer(wxCommandEvent& event);
   void OnMenuDuplicateScatterer(wxCommandEvent& event);
   void OnMenuAddAntiBumpDist(wxCommandEvent& event);
   void OnMenuSetRelativeXYZLimits(wxCommandEvent& event);
   void OnMenu3DDisplay(wxCommandEvent& event);

   Crystal* mpCrystal;
   WXFieldName* mpSpaceGroupField = nullptr;
   // The crystal's anti-bump cost as last read; both cost fields show it. Guarded by
   // GuiCacheMutex(), like every window cache.
   float mCacheAntiBumpCost = 0;
   std::string mCacheSpaceGroup;
   CrystalScene mScene;
   // Main thread only.
   WXGLCrystalCanvas* mpCanvas = nullptr;
   // Whether SyncFromModel draws; read by the run.
   std::atomic<bool> mViewOpen{false};
};

} // namespace Varnex

#endif
