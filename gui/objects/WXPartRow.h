#ifndef VARNEX_GUI_OBJECTS_WXPARTROW_H
#define VARNEX_GUI_OBJECTS_WXPARTROW_H

#include "gui/WXCrystObjBasic.h"

class wxBoxSizer;

namespace Varnex
{

// A one-line window of a part of an object (an atom or a restraint of a molecule, a row of a
// Z-matrix): its controls side by side, no collapse button and no menu.
class WXPartRow : public WXCrystObjBasic
{
public:
   explicit WXPartRow(wxWindow* parent);

   // Fits the row around its controls.
   bool Layout() override;
   // The same, and when that changed the row's size, the enclosing object window fits itself
   // again around it.
   void FitInOwner();

protected:
   // Adds a control at the end of the row.
   void AddToRow(wxWindow* control);

   wxBoxSizer* mpSizer;
};

} // namespace Varnex

#endif
