#ifndef VARNEX_GUI_OBJECTS_WXRADIATION_H
#define VARNEX_GUI_OBJECTS_WXRADIATION_H

#include "gui/WXCrystObjBasic.h"

class wxBoxSizer;
class wxUpdateUIEvent;

namespace Varnex
{

class Radiation;

// One row that edits a radiation: its type and spectrum, the wavelength parameter, the linear
// polarisation rate and the two numbers of the X-ray tube. No name, menu or collapse button.
class WXRadiation : public WXCrystObjBasic
{
public:
   WXRadiation(wxWindow* parent, Radiation* radiation);
   ~WXRadiation() override;

   void Detach() override;
   void SyncFromModel() override;
   void RefreshControls() override;
   const WXCrystObjBasicList& GetChildren() const { return mList; }

private:
   Radiation* mpRadiation;
   wxBoxSizer* mpSizer;
   WXCrystObjBasicList mList;
};

} // namespace Varnex

#endif
