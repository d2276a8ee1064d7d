/*
 * Shows a crystal's lattice, space group, antibump cost and lists, and manages its optional 3D
 * view. ReadModel fills the caches under the cache mutex and, while a view is open, records the
 * scene; RefreshControls then updates the controls and asks the canvas to redraw. Open3DView
 * creates the frame and canvas, and DetachGLCanvas makes this window forget them. RequestEnable
 * marks the scene as in use while the window is disabled, which decides whether the main thread
 * may record.
 */
#include "gui/objects/WXCrystal.h"

#include <array>

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/thread.h>

#include "crystal/Crystal.h"
#include "gui/OptimizationRunner.h"
#include "gui/ProgramIcon.h"
#include "gui/WXTextFields.h"
#include "gui/WindowIds.h"
#include "gui/canvas/WXGLCrystalCanvas.h"
#include "gui/objects/FieldWidths.h"

namespace Varnex
{

namespace
{
const WindowIdCounter kIdMenuScatterers;
const WindowIdCounter kIdMenuDisplay;
const WindowIdCounter kIdSpaceGroupField;
} // namespace

int WXCrystal::GetCommandId(Command command)
{
   return Commands().GetId(command);
}

int WXCrystal::GetSpaceGroupFieldId()
{
   return kIdSpaceGroupField.GetId();
}

int WXCrystal::GetScatterersMenuId()
{
   return kIdMenuScatterers.GetId();
}

int WXCrystal::GetDisplayMenuId()
{
   return kIdMenuDisplay.GetId();
}

WXCrystal::WXCrystal(wxWindow* parent, Crystal* crystal)
    : WXRefinableObj(parent, crystal), mpCrystal(crystal)
{
   mpNameField->SetForegroundColour(wxColour(255, 0, 0));
   AddMenus();
   AddFields();
   Commands().Bind(*this);
   // Comes after AddFields, because the refresh code uses mpSpaceGroupField without a null test.
   SyncFromModel();
   Layout();
}

void WXCrystal::AddMenus()
{
   WXCrystMenuBar& bar = GetMenuBar();
   bar.AddMenu("File", kIdMenuFile);
   bar.AddMenu("Parameters", kIdMenuParameters);
   bar.AddMenu("Scatterers", kIdMenuScatterers.GetId());
   bar.AddMenu("Display", kIdMenuDisplay.GetId());
   // The menus are added first, since the commands refer to them by id.
   Commands().AddTo(bar);
}

WXCrystal::~WXCrystal()
{
   // Deleting the frame takes the canvas, its child, along while this window's members still
   // exist; the base destructors run after those are gone.
   if (mpCanvas != nullptr)
      delete mpCanvas->GetParent();
}

void WXCrystal::OnMenu3DDisplay(wxCommandEvent&)
{
   Open3DView();
}

void WXCrystal::Open3DView()
{
   // One view at a time: a further request does nothing until DetachGLCanvas has cleared the
   // pointer.
   if (mpCanvas != nullptr || mpCrystal == nullptr)
      return;
   const wxString name = wxString::FromUTF8(mpCrystal->GetName());
   auto* frame = new wxFrame(this, wxID_ANY, name, wxDefaultPosition, wxSize(400, 400));
   SetProgramIcon(frame);
   mpCanvas = new WXGLCrystalCanvas(this, frame);
   frame->CreateStatusBar(1);
   frame->SetStatusText(name, 0);
   // ReadModel tests this flag and not the canvas pointer, so it must be set for later reads to
   // record the scene.
   mViewOpen = true;
   RebuildDisplayLists(mpCanvas->GetDisplayBox());
   frame->Show();
}

void WXCrystal::DetachGLCanvas()
{
   mpCanvas = nullptr;
   mViewOpen = false;
}

void WXCrystal::RebuildDisplayLists(const FractionalBox& box)
{
   ValidatePendingInput();
   if (mpCanvas == nullptr)
      return;
   // The box is stored even if recording is refused below, so a later recording can use it.
   mScene.SetBox(box);
   if (mpCrystal == nullptr)
      return;
   // A refusal means the crystal is in use; the optimization runner is then asked for the update
   // in place of a direct redraw.
   if (mScene.RecordUnlessInUse(*mpCrystal))
      mpCanvas->RequestRedraw();
   else
      GetOptimizationRunner().RequestDisplayUpdate();
}

void WXCrystal::RequestEnable(bool enable)
{
   mScene.SetInUse(!enable);
   WXRefinableObj::RequestEnable(enable);
}

void WXCrystal::AddFields()
{
   wxBoxSizer* costRow = AddRow();
   // The field is given the address of the cached cost, which ReadModel rewrites, and so does not
   // depend on the crystal pointer.
   AddChild(new WXFieldPar<float>(this, "Antibump cost", -1, &mCacheAntiBumpCost, 70), costRow);

   wxBoxSizer* latticeRow = AddRow();
   for (const char* name : {"a", "b", "c", "alpha", "beta", "gamma"})
   {
      RefinablePar* par = mpCrystal->GetPar(name);
      // A parameter that already has a window keeps it, and no second field is made for it here.
      if (par == nullptr || par->WXGet() != nullptr)
         continue;
      if (auto* field = dynamic_cast<WXCrystObjBasic*>(
              par->WXCreate(this, std::string(name) + ":", 50, true, true)))
         AddChild(field, latticeRow);
   }

   // Passing this window and the id lets OnNameChanged recognise an edit of the symbol.
   mpSpaceGroupField = new WXFieldName(this, "SpaceGroup:", this, kIdSpaceGroupField.GetId(),
                                       kSymbolBoxWidth, true);
   AddChild(mpSpaceGroupField);

   if (auto* list =
           dynamic_cast<WXCrystObjBasic*>(mpCrystal->GetScatteringPowerRegistry().WXCreate(this)))
      AddChild(list);

   AddChild(new WXFieldPar<float>(this, "AntiBump", -1, &mCacheAntiBumpCost, 100));

   if (auto* list =
           dynamic_cast<WXCrystObjBasic*>(mpCrystal->GetScattererRegistry().WXCreate(this)))
      AddChild(list);
}

void WXCrystal::Detach()
{
   {
      const GuiCacheLock lock(GuiCacheMutex());
      mpCrystal = nullptr;
   }
   WXRefinableObj::Detach();
}

void WXCrystal::ReadModel()
{
   {
      const GuiCacheLock lock(GuiCacheMutex());
      if (mpCrystal != nullptr)
      {
         mCacheAntiBumpCost = mpCrystal->CalcAntiBumpCost();
         // Only a changed symbol raises the flag here, while the cost is calculated anew at each
         // read.
         if (mpCrystal->GetSpaceGroup().GetSymbol() != mCacheSpaceGroup)
         {
            mCacheSpaceGroup = mpCrystal->GetSpaceGroup().GetSymbol();
            mNeedsRefresh = true;
         }
         // Drawn here, before the refresh is posted, so that the refresh finds the drawing.
         if (mViewOpen)
         {
            // The main thread must respect the in-use mark, whereas a call from another thread
            // records regardless of it.
            if (wxIsMainThread())
               mScene.RecordUnlessInUse(*mpCrystal);
            else
               mScene.Record(*mpCrystal);
         }
      }
   }
}

void WXCrystal::RefreshControls()
{
   {
      const GuiCacheLock lock(GuiCacheMutex());
      if (mNeedsRefresh)
         mpSpaceGroupField->SetValue(mCacheSpaceGroup);
   }
   WXRefinableObj::RefreshControls();
   if (mpCanvas != nullptr)
   {
      // The name may have changed since the last refresh, so the frame's title is set again along
      // with the redraw.
      RetitleView();
      mpCanvas->RequestRedraw();
   }
}

void WXCrystal::RetitleView()
{
   if (mpCanvas != nullptr)
      mpCanvas->GetParent()->SetLabel(wxString::FromUTF8(mpNameField->GetValue()));
}

bool WXCrystal::OnNameChanged(int fieldId)
{
   // The base class gets the first try at the id; its success means the crystal's name may have
   // changed, and the view's title follows.
   if (WXRefinableObj::OnNameChanged(fieldId))
   {
      RetitleView();
      return true;
   }
   if (fieldId != kIdSpaceGroupField.GetId())
      return false;
   // After Detach the edit counts as handled but changes nothing.
   if (mpCrystal == nullptr)
      return true;
   Crystal& c = *mpCrystal;
   // The six lattice parameters and the name are passed back as they are, so the symbol is the one
   // new argument.
   c.Init(c.LatticePar(0), c.LatticePar(1), c.LatticePar(2), c.LatticePar(3), c.LatticePar(4),
          c.LatticePar(5), mpSpaceGroupField->GetValue(), c.GetName());
   // A symbol the crystal could not use leaves its group in force: the field shows it again.
   {
      const GuiCacheLock lock(GuiCacheMutex());
      // An empty cache makes the next ReadModel see a difference even if the group did not change:
      // with "P 1" still in force, "P 1" differs from "" and mNeedsRefresh is raised.
      mCacheSpaceGroup.clear();
   }
   SyncFromModel();
   Layout();
   return true;
}

} // namespace Varnex
