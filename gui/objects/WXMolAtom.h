#ifndef VARNEX_GUI_OBJECTS_WXMOLATOM_H
#define VARNEX_GUI_OBJECTS_WXMOLATOM_H

#include <string>

#include "gui/objects/ParameterFieldSlots.h"
#include "gui/objects/WXPartRow.h"

namespace Varnex
{

class MolAtom;
class WXFieldChoice;
class WXFieldString;

// The row of one atom of a molecule: its name, a button that shows its scattering power
// ("Dummy" without one) and gives it another power of the crystal, and its Cartesian
// coordinates.
class WXMolAtom : public WXPartRow
{
public:
   WXMolAtom(wxWindow* parent, MolAtom* atom);
   ~WXMolAtom() override;

   // The atom was deleted.
   void Detach() override;
   void SyncFromModel() override;
   void RefreshControls() override;

   // Null once the atom is gone.
   MolAtom* GetAtom() const;
   WXFieldString* GetNameField() const { return mpNameField; }
   WXFieldChoice* GetTypeField() const { return mpTypeField; }
   const ParameterFieldSlots& GetCoordinateFields() const { return mCoordinates; }

private:
   void OnChangeScattPow(wxCommandEvent& event);

   MolAtom* mpAtom;
   WXFieldString* mpNameField;
   WXFieldChoice* mpTypeField;
   ParameterFieldSlots mCoordinates;
   std::string mCacheType;
};

} // namespace Varnex

#endif
