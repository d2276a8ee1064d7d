#ifndef VARNEX_GUI_OBJECTS_WXZSCATTERER_H
#define VARNEX_GUI_OBJECTS_WXZSCATTERER_H

#include <string>

#include "gui/CommandTable.h"
#include "gui/objects/ParameterFieldSlots.h"
#include "gui/objects/WXPartRow.h"
#include "gui/objects/WXScatterer.h"

namespace Varnex
{

class WXFieldChoice;
class WXFieldString;
class WXRegistryBase;
class ZAtom;
class ZScatterer;

// The row of one Z-matrix row: its name, a button that shows its scattering power ("Dummy"
// without one) and gives it another, the bond length, bond angle and dihedral angle that its
// place in the Z-matrix gives it (labelled with the rows they refer to when the row was shown),
// and its occupancy.
class WXZAtom : public WXPartRow
{
public:
   WXZAtom(wxWindow* parent, ZAtom* row);
   ~WXZAtom() override;

   void Detach() override;
   void SyncFromModel() override;
   void RefreshControls() override;

   WXFieldString* GetNameField() const { return mpNameField; }
   WXFieldChoice* GetTypeField() const { return mpTypeField; }
   const ParameterFieldSlots& GetParameterFields() const { return mFields; }
   static int GetTypeButtonId();

private:
   void OnChangeScattPow(wxCommandEvent& event);

   ZAtom* mpRow;
   WXFieldString* mpNameField;
   WXFieldChoice* mpTypeField;
   ParameterFieldSlots mFields;
   std::string mCacheType;
};

// The window of a Z-matrix scatterer: the scatterer's window with its orientation angles, the
// list of its rows, and the "Import/Export", "Parameters" and "Atom" menus
// (WXZScattererCommands.cpp).
class WXZScatterer : public WXScatterer
{
public:
   WXZScatterer(wxWindow* parent, ZScatterer* scatterer);

   void Detach() override;

   enum class Command
   {
      ImportZMatrix,
      ExportZMatrix,
      ConvertToMolecule,
      LimitBondLengths,
      LimitBondAngles,
      LimitDihedralAngles,
      AddAtom,
      ChangePivotAtom
   };
   static int GetCommandId(Command command);
   static int GetImportExportMenuId();
   static int GetAtomMenuId();
   WXRegistryBase* GetRowList() const { return mpRowList; }

private:
   // The commands and their table (WXZScattererCommands.cpp).
   static const CommandTable<WXZScatterer, Command>& Commands();
   struct LimitCommand;
   void AddMenus();
   void OnMenuImportZMatrix(wxCommandEvent& event);
   void OnMenuExportZMatrix(wxCommandEvent& event);
   void OnMenuConvertToMolecule(wxCommandEvent& event);
   void SetLimits(const LimitCommand& limits);
   void OnMenuAddZAtom(wxCommandEvent& event);
   void OnMenuChangePivotAtom(wxCommandEvent& event);

   ZScatterer* mpZScatterer;
   WXRegistryBase* mpRowList = nullptr;
};

} // namespace Varnex

#endif
