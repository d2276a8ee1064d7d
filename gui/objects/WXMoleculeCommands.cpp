// The "Formula" commands of the molecule window.
#include <memory>
#include <numbers>
#include <string>

#include "crystal/Crystal.h"
#include "gui/ChooseObject.h"
#include "gui/Dialogs.h"
#include "gui/objects/ChooseObjectFromList.h"
#include "gui/objects/WXMolecule.h"
#include "molecule/Molecule.h"

namespace Varnex
{

namespace
{
// New restraints: ideal value, sigma and delta.
constexpr float kBondLength = 1.5f;
// 109 degrees in radians, about 1.902, close to the tetrahedral angle.
constexpr float kBondAngle = 109 * std::numbers::pi_v<float> / 180;
// 180 degrees in radians, the trans arrangement by the usual convention.
constexpr float kDihedralAngle = std::numbers::pi_v<float>;
// Used for lengths and angles alike, as is the delta below.
constexpr float kSigma = 0.01f;
constexpr float kDelta = 0.05f;

// The power's name, "_" and the molecule's atom count; when an atom already has that name, the
// smallest index that no atom has, so that atom and parameter names stay unique and a saved
// molecule reads back with its restraints on the same atoms.
std::string NewAtomName(Molecule& molecule, const std::string& powerName)
{
   const auto nameWith = [&](std::size_t k) { return powerName + "_" + std::to_string(k); };
   // With C_0, C_1 and C_2 present the count gives C_3, which is free. After C_0 is removed the
   // count is 2, C_2 is taken, and the search from 0 gives C_0 again.
   std::size_t k = molecule.GetAtomList().size();
   if (molecule.FindAtom(nameWith(k)) == nullptr)
      return nameWith(k);
   k = 0;
   // The loop ends because n atoms can hold at most n of these names, so one of the indices 0 to n
   // is free.
   while (molecule.FindAtom(nameWith(k)) != nullptr)
      ++k;
   return nameWith(k);
}

template <class T>
T* ChooseToRemove(const std::vector<T*>& list, wxWindow* parent, const char* prompt)
{
   // The picker needs somewhere to put the index; only the returned pointer is used, and null
   // means that nothing is to be removed.
   int index = 0;
   // A copy: the list changes while the part goes.
   const std::vector<T*> copy = list;
   return ChooseObjectFromList(copy, parent, prompt, index);
}
} // namespace

const CommandTable<WXMolecule, WXMolecule::Command>& WXMolecule::Commands()
{
   using Table = CommandTable<WXMolecule, Command>;
   const int formula = GetFormulaMenuId();
   // Built on the first call and kept from then on, so the ids that GetCommandId reports are the
   // ones the menus carry and the handlers are bound to.
   static const Table table({
       {formula, "Optimize Starting Conformation", &WXMolecule::OnMenuOptimizeConformation,
        Command::OptimizeConformation},
       {formula, "Add an Atom", &WXMolecule::OnMenuAddAtom, Command::AddAtom},
       {formula, "Add Bond Restraint", &WXMolecule::OnMenuAddBond, Command::AddBond},
       {formula, "Add Bond Angle Restraint", &WXMolecule::OnMenuAddBondAngle,
        Command::AddBondAngle},
       {formula, "Add Dihedral Angle Restraint", &WXMolecule::OnMenuAddDihedralAngle,
        Command::AddDihedralAngle},
       Table::Separator(formula),
       {formula, "Remove an Atom", &WXMolecule::OnMenuRemoveAtom, Command::RemoveAtom},
       {formula, "Remove a Bond Restraint", &WXMolecule::OnMenuRemoveBond, Command::RemoveBond},
       {formula, "Remove a Bond Angle Restraint", &WXMolecule::OnMenuRemoveBondAngle,
        Command::RemoveBondAngle},
       {formula, "Remove a Dihedral Angle Restraint", &WXMolecule::OnMenuRemoveDihedralAngle,
        Command::RemoveDihedralAngle},
   });
   return table;
}

void WXMolecule::OnMenuOptimizeConformation(wxCommandEvent&)
{
   ValidatePendingInput();
   if (mpMolecule == nullptr)
      return;
   {
      // The inner scope takes the notice away as soon as the minimisation returns, before the
      // display is updated.
      const std::unique_ptr<Dialogs::BusyNotice> busy =
          GetDialogs().ShowBusy(this, "Optimizing the starting conformation...");
      // The second argument grows with the molecule: 12 atoms pass 12.
      mpMolecule->MinimizeConformation(100000,
                                       static_cast<float>(mpMolecule->GetAtomList().size()));
   }
   // A molecule can exist without a crystal, and then there is no crystal display to update.
   if (mpMolecule->HasCrystal())
      mpMolecule->GetCrystal().UpdateDisplay();
   SyncFromModel();
}

void WXMolecule::OnMenuAddAtom(wxCommandEvent&)
{
   ValidatePendingInput();
   // The powers on offer come from the crystal's registry, so without a crystal there is nothing
   // to choose from.
   if (mpMolecule == nullptr || !mpMolecule->HasCrystal())
      return;
   int index = 0;
   const ScatteringPower* power =
       ChooseObjectFromRegistry(mpMolecule->GetCrystal().GetScatteringPowerRegistry(), this,
                                "Choose a new Scattering Power", index);
   if (power == nullptr)
      return;
   // Each new atom starts at the origin, so two added in a row coincide until one of them is
   // moved.
   mpMolecule->AddAtom(0, 0, 0, power, NewAtomName(*mpMolecule, power->GetName()));
}

std::vector<MolAtom*> WXMolecule::ChooseDistinctAtoms(const std::vector<const char*>& prompts,
                                                      const char* refusal)
{
   // A copy, so that the prompts offer the same atoms from the first to the last.
   const std::vector<MolAtom*> atoms = mpMolecule->GetAtomList();
   std::vector<MolAtom*> chosen;
   for (const char* prompt : prompts)
   {
      int index = 0;
      MolAtom* atom = ChooseObjectFromList(atoms, this, prompt, index);
      // A cancel at a later prompt also drops the atoms picked before it.
      if (atom == nullptr)
         return {};
      chosen.push_back(atom);
   }
   // Compares each pair once, by address; four atoms make six pairs. This runs after the last
   // prompt, so a repeated pick is refused only then.
   for (std::size_t i = 0; i < chosen.size(); ++i)
      for (std::size_t j = i + 1; j < chosen.size(); ++j)
         if (chosen[i] == chosen[j])
         {
            GetDialogs().ShowMessage(this, refusal, "Whooops", Dialogs::Icon::Exclamation);
            return {};
         }
   return chosen;
}

void WXMolecule::OnMenuAddBond(wxCommandEvent&)
{
   ValidatePendingInput();
   if (mpMolecule == nullptr)
      return;
   const std::vector<MolAtom*> a = ChooseDistinctAtoms(
       {"Choose the first Atom", "Choose the second Atom"}, "The two atoms must be different !");
   // A result that is not empty holds one atom per prompt, so both indices exist.
   if (!a.empty())
      mpMolecule->AddBond(*a[0], *a[1], kBondLength, kSigma, kDelta, 1.f);
}

void WXMolecule::OnMenuAddBondAngle(wxCommandEvent&)
{
   ValidatePendingInput();
   if (mpMolecule == nullptr)
      return;
   const std::vector<MolAtom*> a = ChooseDistinctAtoms(
       {"Choose the first Atom", "Choose the second Atom", "Choose the third Atom"},
       "The three atoms must be different !");
   // The picks are passed in prompt order, so the order of choosing decides the place each atom
   // takes in the angle.
   if (!a.empty())
      mpMolecule->AddBondAngle(*a[0], *a[1], *a[2], kBondAngle, kSigma, kDelta);
}

void WXMolecule::OnMenuAddDihedralAngle(wxCommandEvent&)
{
   ValidatePendingInput();
   if (mpMolecule == nullptr)
      return;
   const std::vector<MolAtom*> a =
       ChooseDistinctAtoms({"Choose the first Atom", "Choose the second Atom",
                            "Choose the third Atom", "Choose the fourth Atom"},
                           "The atoms must be different !");
   // Order matters here too: the same four atoms picked in another order describe another dihedral
   // angle.
   if (!a.empty())
      mpMolecule->AddDihedralAngle(*a[0], *a[1], *a[2], *a[3], kDihedralAngle, kSigma, kDelta);
}

void WXMolecule::OnMenuRemoveAtom(wxCommandEvent&)
{
   if (mpMolecule == nullptr)
      return;
   if (MolAtom* atom =
           ChooseToRemove(mpMolecule->GetAtomList(), this, "Choose the Atom to be removed"))
   {
      // The pointer must not be used after this call. The sync that follows compares the rows with
      // the molecule's current lists and clears away the atom's row.
      mpMolecule->RemoveAtom(*atom);
      SyncFromModel();
   }
}

void WXMolecule::OnMenuRemoveBond(wxCommandEvent&)
{
   if (mpMolecule == nullptr)
      return;
   if (MolBond* bond =
           ChooseToRemove(mpMolecule->GetBondList(), this, "Choose the Bond to be removed"))
   {
      // The bond was picked from a copy of the list, so the molecule is free to change its own
      // list here.
      mpMolecule->RemoveBond(*bond);
      SyncFromModel();
   }
}

void WXMolecule::OnMenuRemoveBondAngle(wxCommandEvent&)
{
   if (mpMolecule == nullptr)
      return;
   if (MolBondAngle* angle = ChooseToRemove(mpMolecule->GetBondAngleList(), this,
                                            "Choose the Bond Angle to be removed"))
   {
      // Only a confirmed choice gets here; after a cancel neither the molecule nor its rows are
      // touched.
      mpMolecule->RemoveBondAngle(*angle);
      SyncFromModel();
   }
}

void WXMolecule::OnMenuRemoveDihedralAngle(wxCommandEvent&)
{
   if (mpMolecule == nullptr)
      return;
   if (MolDihedralAngle* angle = ChooseToRemove(mpMolecule->GetDihedralAngleList(), this,
                                                "Choose the Dihedral Angle to be removed"))
   {
      // As with the other removals, the model changes first and the rows follow, since the sync
      // reads the molecule's lists.
      mpMolecule->RemoveDihedralAngle(*angle);
      SyncFromModel();
   }
}

} // namespace Varnex
