/*
 * Shows bonds, bond angles and dihedral angles through one shared row, whose virtual accessors
 * each derived class maps onto its own kind of restraint. Model values are first copied into
 * caches under the GUI cache lock by SyncFromModel, and RefreshControls then writes the changed
 * names to the buttons. Edits go the other way: a committed number passes through the row's copy,
 * and a clicked button through an atom picker, into the restraint's setters. The accessors need a
 * live restraint, so the null check on the base pointer comes first.
 */
#include "gui/objects/WXMolRestraintRows.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include <wx/sizer.h>

#include "core/Angles.h"
#include "gui/Dialogs.h"
#include "gui/WXField.h"
#include "gui/objects/ChooseObjectFromList.h"
#include "gui/objects/MoleculeWindowIds.h"
#include "molecule/Molecule.h"

namespace Varnex
{

namespace
{
int Id(MoleculeWindowId id)
{
   return GetMoleculeWindowId(id);
}
} // namespace

WXMolRestraintRow::IdealValueField::IdealValueField(WXMolRestraintRow* row,
                                                    const std::string& label, float* copy)
    : WXFieldPar<float>(row, label, wxID_ANY, copy, 50), mpRow(row)
{
}

void WXMolRestraintRow::IdealValueField::CommitEdit()
{
   // The base commit has to come first: it puts the typed number into the row's copy, which
   // CommitIdeal then passes to the restraint.
   WXFieldPar<float>::CommitEdit();
   mpRow->CommitIdeal();
}

WXMolRestraintRow::WXMolRestraintRow(wxWindow* parent, MolRestraint* restraint, const RowLayout& layout)
    : WXPartRow(parent), mpRestraint(restraint), mButtonIds(layout.buttonIds), mRefusal(layout.refusal),
      mpValueField(nullptr)
{
   // Position i links a label, a button id and the restraint's atom i, so buttonIds needs an entry
   // for each label.
   for (std::size_t i = 0; i < layout.buttonLabels.size(); ++i)
   {
      mAtomButtons.push_back(new WXFieldChoice(this, mButtonIds[i], layout.buttonLabels[i], 60));
      AddToRow(mAtomButtons.back());
      // The click climbs from the button to its own row, so rows of one kind can share ids without
      // answering each other's clicks.
      Bind(wxEVT_BUTTON, &WXMolRestraintRow::OnChangeAtom, this, mButtonIds[i]);
   }
   mpValueField = new IdealValueField(this, layout.valueLabel, &mIdealCopy);
   // Angles are held in radians and shown in degrees: with kRadToDegF an ideal of 1.5708 reads
   // about 90. Bond lengths use a factor of 1.
   mpValueField->SetDisplayFactor(layout.displayFactor);
   AddToRow(mpValueField);
}

WXMolRestraintRow::~WXMolRestraintRow()
{
   // A live restraint still refers to this window and must let go of it. After Detach the pointer
   // is null and there is nobody left to tell.
   if (mpRestraint != nullptr)
      mpRestraint->WXDetach();
}

void WXMolRestraintRow::Detach()
{
   const GuiCacheLock lock(GuiCacheMutex());
   // Only the base pointer is cleared. The mpBond or mpAngle of the derived class keeps its old
   // value, which is why callers test mpRestraint before they use an accessor.
   mpRestraint = nullptr;
   mpValueField->Detach();
}

MolRestraint* WXMolRestraintRow::GetRestraint() const
{
   const GuiCacheLock lock(GuiCacheMutex());
   return mpRestraint;
}

void WXMolRestraintRow::SyncFromModel()
{
   {
      const GuiCacheLock lock(GuiCacheMutex());
      if (mpRestraint == nullptr)
         return;
      mIdealCopy = GetIdeal();
      std::vector<std::string> names;
      for (std::size_t i = 0; i < mAtomButtons.size(); ++i)
         names.push_back(AtomAt(i).GetName());
      // The whole list is compared, so a renamed atom and a restraint moved to another atom both
      // ask for a refresh.
      if (names != mCacheNames)
      {
         mCacheNames = std::move(names);
         mNeedsRefresh = true;
      }
   }
   // Out of the lock: on the main thread the field writes its control at once.
   mpValueField->SyncFromModel();
}

void WXMolRestraintRow::RefreshControls()
{
   mpValueField->RefreshControls();
   std::vector<std::string> names;
   {
      const GuiCacheLock lock(GuiCacheMutex());
      // Reads and clears the flag in one step under the lock, so a change cached later by a sync
      // raises it again and is not lost.
      if (!std::exchange(mNeedsRefresh, false))
         return;
      names = mCacheNames;
   }
   for (std::size_t i = 0; i < mAtomButtons.size() && i < names.size(); ++i)
      mAtomButtons[i]->SetValue(names[i]);
   FitInOwner();
}

void WXMolRestraintRow::CommitIdeal()
{
   const GuiCacheLock lock(GuiCacheMutex());
   // An edit committed after the restraint has gone is dropped.
   if (mpRestraint != nullptr)
      SetIdeal(mIdealCopy);
}

void WXMolRestraintRow::OnChangeAtom(wxCommandEvent& event)
{
   ValidatePendingInput();
   if (mpRestraint == nullptr)
      return;
   const auto clicked = std::find(mButtonIds.begin(), mButtonIds.end(), event.GetId());
   if (clicked == mButtonIds.end())
      return;
   // The index of the clicked id is the atom's position: the third button of a dihedral row gives
   // 2, which stands for GetAtom3.
   const auto position = static_cast<std::size_t>(std::distance(mButtonIds.begin(), clicked));
   int index = 0;
   MolAtom* atom = ChooseObjectFromList(mpRestraint->GetMolecule().GetAtomList(), this,
                                        "Choose a new Atom", index);
   if (atom == nullptr)
      return;
   // Atoms are compared by address, not by name. The clicked position is skipped, so choosing the
   // atom already there is not refused, while in a bond A-B choosing B for the first button is.
   for (std::size_t i = 0; i < mAtomButtons.size(); ++i)
      if (i != position && &AtomAt(i) == atom)
      {
         GetDialogs().ShowMessage(this, mRefusal, "Whooops", Dialogs::Icon::Exclamation);
         return;
      }
   SetAtomAt(position, *atom);
   SyncFromModel();
   RefreshControls();
}

WXMolBond::WXMolBond(wxWindow* parent, MolBond* bond)
    : WXMolRestraintRow(parent, bond,
                        {{"Bond:", "-"},
                         {Id(MoleculeWindowId::BondAtom1), Id(MoleculeWindowId::BondAtom2)},
                         "Length:",
                         1.f,
                         "The two atoms must be different !"}),
      mpBond(bond)
{
   // The sync calls virtual accessors that read mpBond, so it has to wait until the base
   // constructor has returned and mpBond is set.
   SyncFromModel();
   RefreshControls();
   Layout();
}

MolAtom& WXMolBond::AtomAt(std::size_t i)
{
   return i == 0 ? mpBond->GetAtom1() : mpBond->GetAtom2();
}

void WXMolBond::SetAtomAt(std::size_t i, MolAtom& atom)
{
   if (i == 0)
      mpBond->SetAtom1(atom);
   else
      mpBond->SetAtom2(atom);
}

float WXMolBond::GetIdeal() const
{
   return mpBond->GetIdealLength();
}

void WXMolBond::SetIdeal(float value)
{
   mpBond->SetIdealLength(value);
}

WXMolBondAngle::WXMolBondAngle(wxWindow* parent, MolBondAngle* angle)
    : WXMolRestraintRow(
          parent, angle,
          {{"Bond Angle:", "-", "-"},
           {Id(MoleculeWindowId::BondAngleAtom1), Id(MoleculeWindowId::BondAngleAtom2),
            Id(MoleculeWindowId::BondAngleAtom3)},
           "Angle:",
           kRadToDegF,
           "The three atoms must be different !"}),
      mpAngle(angle)
{
   SyncFromModel();
   RefreshControls();
   Layout();
}

MolAtom& WXMolBondAngle::AtomAt(std::size_t i)
{
   // Each position other than 0 and 1 means the third atom; the row's loops stay below its button
   // count, three here.
   return i == 0 ? mpAngle->GetAtom1() : i == 1 ? mpAngle->GetAtom2() : mpAngle->GetAtom3();
}

void WXMolBondAngle::SetAtomAt(std::size_t i, MolAtom& atom)
{
   if (i == 0)
      mpAngle->SetAtom1(atom);
   else if (i == 1)
      mpAngle->SetAtom2(atom);
   else
      mpAngle->SetAtom3(atom);
}

float WXMolBondAngle::GetIdeal() const
{
   // Radians, as stored; the conversion to degrees belongs to the field alone.
   return mpAngle->GetIdealAngle();
}

void WXMolBondAngle::SetIdeal(float value)
{
   mpAngle->SetIdealAngle(value);
}

WXMolDihedralAngle::WXMolDihedralAngle(wxWindow* parent, MolDihedralAngle* angle)
    : WXMolRestraintRow(parent, angle,
                        {{"Dihedral Angle:", "-", "-", "-"},
                         {Id(MoleculeWindowId::DihedralAtom1), Id(MoleculeWindowId::DihedralAtom2),
                          Id(MoleculeWindowId::DihedralAtom3), Id(MoleculeWindowId::DihedralAtom4)},
                         "Angle:",
                         kRadToDegF,
                         "The four atoms must be different !"}),
      mpAngle(angle)
{
   SyncFromModel();
   RefreshControls();
   Layout();
}

MolAtom& WXMolDihedralAngle::AtomAt(std::size_t i)
{
   switch (i)
   {
   case 0:
      return mpAngle->GetAtom1();
   case 1:
      return mpAngle->GetAtom2();
   case 2:
      return mpAngle->GetAtom3();
   default:
      return mpAngle->GetAtom4();
   }
}

void WXMolDihedralAngle::SetAtomAt(std::size_t i, MolAtom& atom)
{
   // The positions must match those of AtomAt, or the check for equal atoms would compare against
   // the wrong one.
   switch (i)
   {
   case 0:
      mpAngle->SetAtom1(atom);
      break;
   case 1:
      mpAngle->SetAtom2(atom);
      break;
   case 2:
      mpAngle->SetAtom3(atom);
      break;
   default:
      mpAngle->SetAtom4(atom);
   }
}

float WXMolDihedralAngle::GetIdeal() const
{
   return mpAngle->GetIdealAngle();
}

void WXMolDihedralAngle::SetIdeal(float value)
{
   mpAngle->SetIdealAngle(value);
}

} // namespace Varnex
