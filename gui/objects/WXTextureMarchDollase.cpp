/*
 * Shows a texture as a list of phases with a command that adds one, and each phase as a row of
 * five parameter fields. The list window is created by the phase registry. A phase row takes its
 * values from the phase but looks up their parameters in the texture. When a row's size changes,
 * its Layout passes the new size to the parent's sizer and lays the parent out too.
 */
#include "gui/objects/WXTextureMarchDollase.h"

#include <wx/sizer.h>

#include "diffraction/TextureMarchDollase.h"
#include "gui/WXFieldRefPar.h"
#include "gui/WindowIds.h"
#include "gui/objects/ParField.h"

namespace Varnex
{

const CommandTable<WXTextureMarchDollase, WXTextureMarchDollase::Command>&
WXTextureMarchDollase::Commands()
{
   static const CommandTable<WXTextureMarchDollase, Command> table(
       {{kIdMenuFile, "Add Phase", &WXTextureMarchDollase::OnAddPhase, Command::AddPhase}});
   return table;
}

int WXTextureMarchDollase::GetAddPhaseId()
{
   return Commands().GetId(Command::AddPhase);
}

WXTextureMarchDollase::WXTextureMarchDollase(wxWindow* parent, TextureMarchDollase* texture)
    : WXRefinableObj(parent, texture), mpTexture(texture)
{
   GetMenuBar().AddMenu("Phases", kIdMenuFile);
   Commands().AddTo(GetMenuBar());
   if (auto* list = dynamic_cast<WXCrystObjBasic*>(texture->GetPhaseRegistry().WXCreate(this)))
      AddChild(list);
   Commands().Bind(*this);
   Layout();
}

void WXTextureMarchDollase::OnAddPhase(wxCommandEvent&)
{
   mpTexture->AddPhase(0, 1, 1, 0, 0);
}

WXTexturePhaseMarchDollase::WXTexturePhaseMarchDollase(wxWindow* parent,
                                                       TexturePhaseMarchDollase* phase,
                                                       TextureMarchDollase* texture)
    : WXCrystObjBasic(parent), mpSizer(new wxBoxSizer(wxHORIZONTAL)), mpPhase(phase)
{
   texture->Print();
   // Labels and values are paired by index, so this order must match that of GetParValues:
   // labels[1] names values[1].
   const char* const labels[] = {"fraction", "March Coeff.", "H", "K", "L"};
   const std::array<float*, 5> values = phase->GetParValues();
   for (size_t i = 0; i < values.size(); ++i)
   {
      // The address of the phase's value is the key that finds its parameter in the texture.
      if (WXCrystObjBasic* field = ParField(this, *texture->GetPar(values[i]), labels[i], 50))
      {
         mpSizer->Add(field);
         mList.Add(field);
      }
   }
   SetSizer(mpSizer);
   SyncFromModel();
   RefreshControls();
   Layout();
}

WXTexturePhaseMarchDollase::~WXTexturePhaseMarchDollase()
{
   if (mpPhase != nullptr)
      mpPhase->WXDetach();
}

void WXTexturePhaseMarchDollase::Detach()
{
   const GuiCacheLock lock(GuiCacheMutex());
   mpPhase = nullptr;
}

bool WXTexturePhaseMarchDollase::Layout()
{
   // Fitting resizes the row, and the toolkit lays a resized window out again: that nested
   // call only arranges the row.
   if (mIsLayingOut)
      return wxPanel::Layout();
   // Set before SetSizeHints, whose resize can call Layout again, and reset once the work is done;
   // left set, it would stop later calls from fitting the row.
   mIsLayingOut = true;
   for (unsigned int i = 0; i < mList.GetNb(); ++i)
   {
      // The sizer works with minimum sizes, so a field's present size is made its minimum before
      // the row is measured.
      auto* field = mList.Get(i);
      mpSizer->SetItemMinSize(field, field->GetSize());
   }
   mpSizer->Layout();
   mpSizer->SetSizeHints(this);
   wxWindow* parent = GetParent();
   // The parent's sizer must know the row's new size before the parent is laid out, or it would
   // place the row with the old one.
   if (parent != nullptr && parent->GetSizer() != nullptr)
      parent->GetSizer()->SetItemMinSize(this, GetSize());
   if (parent != nullptr)
      parent->Layout();
   const bool done = wxPanel::Layout();
   mIsLayingOut = false;
   return done;
}

} // namespace Varnex
