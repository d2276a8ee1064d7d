#ifndef VARNEX_GUI_OBJECTS_WXTEXTUREMARCHDOLLASE_H
#define VARNEX_GUI_OBJECTS_WXTEXTUREMARCHDOLLASE_H

#include "gui/CommandTable.h"
#include "gui/WXRefinableObj.h"

class wxBoxSizer;

namespace Varnex
{

class TextureMarchDollase;
class TexturePhaseMarchDollase;

// The March-Dollase texture of a crystalline phase: the list of its texture phases and the
// command that adds one.
class WXTextureMarchDollase : public WXRefinableObj
{
public:
   WXTextureMarchDollase(wxWindow* parent, TextureMarchDollase* texture);
   static int GetAddPhaseId();

private:
   enum class Command
   {
      AddPhase
   };
   static const CommandTable<WXTextureMarchDollase, Command>& Commands();
   void OnAddPhase(wxCommandEvent& event);

   TextureMarchDollase* mpTexture;
};

// One texture phase in a row: fraction, March coefficient and the h, k, l of its direction.
class WXTexturePhaseMarchDollase : public WXCrystObjBasic
{
public:
   WXTexturePhaseMarchDollase(wxWindow* parent, TexturePhaseMarchDollase* phase,
                              TextureMarchDollase* texture);
   ~WXTexturePhaseMarchDollase() override;

   void Detach() override;
   bool Layout() override;
   void SyncFromModel() override { mList.SyncAllFromModel(); }
   void RefreshControls() override { mList.RefreshAllControls(); }
   const WXCrystObjBasicList& GetChildren() const { return mList; }

private:
   wxBoxSizer* mpSizer;
   WXCrystObjBasicList mList;
   TexturePhaseMarchDollase* mpPhase;
   bool mIsLayingOut = false;
};

} // namespace Varnex

#endif
