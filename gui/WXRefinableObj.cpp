/*
 * Ties the window of a refinable object to its model: it copies values in, carries name edits and
 * menu commands back, and saves or loads the object as XML. SyncFromModel first decides whether
 * the object may be read on this thread, then fills the caches, and RefreshControls writes them to
 * the controls on the main thread. The object pointer, the cached name and the refresh flag are
 * shared with a worker under GuiCacheMutex(). Window and object can go in either order: Detach
 * clears the pointer, and the destructor tells an object that is still there.
 */
#include "gui/WXRefinableObj.h"

#include <fstream>
#include <locale>
#include <sstream>
#include <utility>

#include <wx/sizer.h>
#include <wx/thread.h>

#include "core/RefinableObj.h"
#include "core/SaveAll.h"
#include "core/XMLCrystTag.h"
#include "gui/Dialogs.h"
#include "gui/WXFieldRefPar.h"
#include "gui/WXTextFields.h"
#include "gui/WindowIds.h"

namespace Varnex
{

namespace
{
// The name of the element an object writes, read from its own output.
std::string OwnElementName(const RefinableObj& obj)
{
   // Writes the whole object to memory and parses back just the first tag, so the name LoadXML
   // expects follows whatever XMLOutput writes.
   std::ostringstream os;
   os.imbue(std::locale::classic());
   obj.XMLOutput(os, 0);
   std::istringstream is(os.str());
   XMLCrystTag tag;
   is >> tag;
   return tag.GetName();
}
} // namespace

const CommandTable<WXRefinableObj>& WXRefinableObj::Commands()
{
   using Table = CommandTable<WXRefinableObj>;
   static const Table table({
       {Table::kNoMenu, "", &WXRefinableObj::OnMenuSaveXML, std::nullopt, kIdSaveXml},
       {Table::kNoMenu, "", &WXRefinableObj::OnMenuLoadXML, std::nullopt, kIdLoadXml},
       {kIdMenuParameters, "Fix all", &WXRefinableObj::OnMenuFixAll, std::nullopt, kIdFixAll},
       {kIdMenuParameters, "Unfix all", &WXRefinableObj::OnMenuUnfixAll, std::nullopt, kIdUnfixAll},
       {kIdMenuParameters, "Randomize Configuration", &WXRefinableObj::OnMenuRandomize,
        std::nullopt, kIdRandomize},
   });
   return table;
}

WXRefinableObj::WXRefinableObj(wxWindow* parent, RefinableObj* obj)
    : WXCrystObj(parent, wxHORIZONTAL, true), mpObj(obj), mpMenuBar(nullptr)
{
   mpNameField->SetLabelText(obj->GetClassName());
   mpSizer->SetItemMinSize(mpNameField, mpNameField->GetSize());
   mpMenuBar = new WXCrystMenuBar(this);
   AddChild(mpMenuBar);
   // Through the option, so that it tells its field when it goes first.
   for (long i = 0; i < obj->GetNbOption(); ++i)
      if (auto* field = dynamic_cast<WXCrystObjBasic*>(obj->GetOption(i).WXCreate(this)))
         AddChild(field);

   Commands().Bind(*this);
   // In this constructor the virtual ReadModel resolves to the empty one of this class, not to a
   // derived override. A derived window that caches more has to sync again once it is built.
   SyncFromModel();
   Layout();
}

WXRefinableObj::~WXRefinableObj()
{
   if (mpObj != nullptr)
      mpObj->WXDetach();
}

void WXRefinableObj::Detach()
{
   // Waits for a copy in progress on another thread; a later sync then finds the null pointer.
   const GuiCacheLock lock(GuiCacheMutex());
   mpObj = nullptr;
}

void WXRefinableObj::SyncFromModel()
{
   // Decided under the lock but acted on after its release, because ReadModel takes the same mutex
   // itself. On the main thread a running refinement forbids the read; on a worker it does not.
   const bool mayRead = [this]
   {
      const GuiCacheLock lock(GuiCacheMutex());
      return mpObj != nullptr && !(wxIsMainThread() && mpObj->IsBeingRefined());
   }();
   if (mayRead)
   {
      ReadModel();
      const GuiCacheLock lock(GuiCacheMutex());
      // Tested again because the lock was free during ReadModel, and Detach may have cleared the
      // pointer meanwhile.
      if (mpObj != nullptr && mpObj->GetName() != mCacheName)
      {
         mCacheName = mpObj->GetName();
         mNeedsRefresh = true;
      }
   }
   // Done even when the object may not be read, so the window still shows the values last cached.
   WXCrystObj::SyncFromModel();
   RefreshOrPost();
}

void WXRefinableObj::RefreshControls()
{
   {
      const GuiCacheLock lock(GuiCacheMutex());
      if (std::exchange(mNeedsRefresh, false))
         mpNameField->SetValue(mCacheName);
   }
   WXCrystObj::RefreshControls();
}

void WXRefinableObj::FitToChildren()
{
   // The bar is null until the constructor has labelled the name field, and a layout in between
   // must cope with that.
   if (mpMenuBar != nullptr)
      mpMenuBar->Layout();
   WXCrystObj::FitToChildren();
}

bool WXRefinableObj::OnNameChanged(int fieldId)
{
   if (fieldId != kIdNameField)
      return false;
   if (mpObj == nullptr)
      return true;
   if (const std::optional<std::string> name = CommittedObjectName(mpObj->GetName()))
      mpObj->SetName(*name);
   return true;
}

void WXRefinableObj::AddParametersMenu()
{
   mpMenuBar->AddMenu("Parameters", kIdMenuParameters);
   Commands().AddTo(*mpMenuBar);
   Layout();
}

void WXRefinableObj::OnMenuSaveXML(wxCommandEvent&)
{
   const std::optional<std::string> file = GetDialogs().GetSaveFile(this, "Choose a file", "*.xml");
   if (!file)
      return;
   if (const SaveResult saved = SaveXML(*file); !saved)
      GetDialogs().ShowMessage(this, SaveFailureText(*file, saved), "Whooops",
                               Dialogs::Icon::Error);
}

void WXRefinableObj::OnMenuLoadXML(wxCommandEvent&)
{
   const std::optional<std::string> file = GetDialogs().GetOpenFile(this, "Choose a file", "*.xml");
   if (file)
      LoadXML(*file);
}

SaveResult WXRefinableObj::SaveXML(const std::string& fileName) const
{
   if (mpObj == nullptr)
      return SaveResult::Failure("the window has no object");
   return WriteFileSafely(fileName, [this](std::ostream& os) {
      // The classic locale writes a decimal point whatever the user's settings; LoadXML reads with
      // the same one.
      os.imbue(std::locale::classic());
      mpObj->XMLOutput(os, 0);
   });
}

bool WXRefinableObj::LoadXML(const std::string& fileName)
{
   if (mpObj == nullptr)
      return false;
   std::ifstream is(fileName);
   if (!is)
      return false;
   is.imbue(std::locale::classic());
   XMLCrystTag tag;
   is >> tag;
   const std::string expected = OwnElementName(*mpObj);
   // Compared before XMLInput touches the object, so a file of another kind leaves it unchanged.
   // The stream already stands past the first tag, which is why the tag is handed on with it.
   if (tag.GetName() != expected)
   {
      GetDialogs().ShowMessage(this,
                               "This file does not hold a " + expected + " but a \"" +
                                  tag.GetName() + "\": nothing was loaded.",
                               "Whooops", Dialogs::Icon::Exclamation);
      return false;
   }
   mpObj->XMLInput(is, tag);
   return true;
}

void WXRefinableObj::OnMenuFixAll(wxCommandEvent&)
{
   if (mpObj == nullptr)
      return;
   mpObj->FixAll();
   SyncFromModel();
}

void WXRefinableObj::OnMenuUnfixAll(wxCommandEvent&)
{
   if (mpObj == nullptr)
      return;
   mpObj->UnfixAll();
   SyncFromModel();
}

void WXRefinableObj::OnMenuRandomize(wxCommandEvent&)
{
   if (mpObj == nullptr)
      return;
   mpObj->RandomizeConfiguration();
   // The qualified name calls the base class's Print even where the object's own class overrides
   // it.
   mpObj->RefinableObj::Print();
   SyncFromModel();
}

} // namespace Varnex
