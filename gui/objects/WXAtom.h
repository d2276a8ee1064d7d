#ifndef VARNEX_GUI_OBJECTS_WXATOM_H
#define VARNEX_GUI_OBJECTS_WXATOM_H

#include <optional>
#include <string>

#include "gui/objects/WXScatterer.h"

namespace Varnex
{

class Atom;
class WXFieldChoice;

// The window of an atom: the scatterer's window with a button that shows the atom's scattering
// power (nothing for a dummy atom) and gives it another power of its crystal.
class WXAtom : public WXScatterer
{
public:
   WXAtom(wxWindow* parent, Atom* atom);

   void Detach() override;
   void RefreshControls() override;

   static int GetPowerButtonId();

protected:
   void ReadModel() override;

private:
   void OnChangeScattPow(wxCommandEvent& event);

   Atom* mpAtom;
   WXFieldChoice* mpPowerField;
   // Empty for a dummy atom; none before the first read.
   std::optional<std::string> mCachePowerName;
};

} // namespace Varnex

#endif
