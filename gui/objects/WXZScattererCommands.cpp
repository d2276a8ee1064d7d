// The commands of the Z-matrix scatterer's window.
#include <fstream>
#include <locale>
#include <memory>
#include <optional>
#include <string>

#include <wx/app.h>

#include "core/Angles.h"
#include "core/RefParType.h"
#include "core/SaveAll.h"
#include "core/VarnexException.h"
#include "crystal/Crystal.h"
#include "crystal/ZScatterer.h"
#include "gui/ChooseObject.h"
#include "gui/Dialogs.h"
#include "gui/NumberText.h"
#include "gui/SaveTextFile.h"
#include "gui/objects/WXZScatterer.h"
#include "molecule/Molecule.h"
#include "molecule/ZScattererToMolecule.h"

namespace Varnex
{

namespace
{
// Compares names exactly, case included, and stops at the first match.
bool HasRowNamed(const ObjRegistry<ZAtom>& rows, const std::string& name)
{
   for (long i = 0; i < rows.GetNb(); ++i)
      if (rows.GetObject(i).GetName() == name)
         return true;
   return false;
}

// The power's name and the scatterer's component count plus one; when a row already has that
// name, the smallest number from 1 that no row has: the rows refer to each other by name in the
// saved file.
std::string NewRowName(const ZScatterer& scatterer, const std::string& powerName)
{
   const ObjRegistry<ZAtom>& rows = scatterer.GetZAtomRegistry();
   // With three components and the power "C" the first try is "C4". If a row already bears that
   // name, the search restarts at "C1" and takes the first gap.
   int k = scatterer.GetNbComponent() + 1;
   if (!HasRowNamed(rows, powerName + std::to_string(k)))
      return powerName + std::to_string(k);
   k = 1;
   // Ends after at most one try more than there are rows, since each failed try needs a row with
   // that very name.
   while (HasRowNamed(rows, powerName + std::to_string(k)))
      ++k;
   return powerName + std::to_string(k);
}

// A reference row and its value, asked one after the other; none after a Cancel.
struct Reference
{
   // The index of the row in the registry. The value beside it stays in the unit the user typed,
   // Angstroems or degrees; the caller converts angles.
   int row = 0;
   float value = 0;
};
// Gives nothing in three cases: no row chosen, the text dialog cancelled, or a text that
// ReadFieldFloat does not take as a number. The caller treats them alike and drops the whole
// command.
std::optional<Reference> AskReference(ObjRegistry<ZAtom>& rows, wxWindow* parent,
                                      const char* rowPrompt, const char* message,
                                      const char* caption, const char* initial)
{
   Reference reference;
   if (ChooseObjectFromRegistry(rows, parent, rowPrompt, reference.row) == nullptr)
      return std::nullopt;
   const std::optional<std::string> text = GetDialogs().GetText(parent, message, caption, initial);
   if (!text)
      return std::nullopt;
   const std::optional<float> value = ReadFieldFloat(*text);
   if (!value)
      return std::nullopt;
   reference.value = *value;
   return reference;
}

// Replaces the Z-matrix scatterer by the molecule made from it, if the crystal and the
// scatterer are both still there.
template <class T, class U> bool Lists(const ObjRegistry<T>& registry, const U* obj)
{
   // Compares addresses and never follows obj, so it can be asked about an object that may already
   // be destroyed.
   for (long i = 0; i < registry.GetNb(); ++i)
      if (&registry.GetObject(i) == obj)
         return true;
   return false;
}

void ReplaceByMolecule(Crystal* crystal, ZScatterer* scatterer)
{
   // The order matters: the crystal is followed to its registry only once it has been found in the
   // global list. Either object may have gone between the command and this deferred call.
   if (!Lists(gAllCrystals, crystal) || !Lists(crystal->GetScattererRegistry(), scatterer))
      return;
   // The molecule is made while the scatterer still exists, because the conversion reads it.
   // Should the conversion throw, the crystal still has its scatterer.
   std::unique_ptr<Molecule> molecule = ConvertZScattererToMolecule(*scatterer);
   crystal->RemoveScatterer(scatterer);
   // The unique_ptr gives up the molecule here, so from this call on the crystal is responsible
   // for it.
   crystal->AddScatterer(molecule.release());
   crystal->UpdateDisplay();
}
} // namespace

// What distinguishes one limit command from another, so that SetLimits can serve bonds, angles and
// dihedral angles alike. The typed number times toInternal is the limit in the model's unit. The
// type is held as the address of a global pointer, which is read when the command runs and not
// when the table is built.
struct WXZScatterer::LimitCommand
{
   Command command;
   const char* label;
   const char* caption;
   const char* firstLine;
   float toInternal;
   const RefParType* const* type;
};

const CommandTable<WXZScatterer, WXZScatterer::Command>& WXZScatterer::Commands()
{
   using Table = CommandTable<WXZScatterer, Command>;
   // Must be static: the handlers in the table below keep references to these elements for as long
   // as the table lives.
   static const LimitCommand limits[] = {
       {Command::LimitBondLengths, "Set limits (relative) on all bondlengths",
        "Set limits (relative) for bondlengths", "Enter maximum shift in Angstroems", 1.f,
        &gParTypeBondLength},
       {Command::LimitBondAngles, "Set limits (relative) on all bond angles",
        "Set limits (relative) for bond angles", "Enter maximum shift in Degrees",
        kDegToRadF, &gParTypeBondAngle},
       {Command::LimitDihedralAngles, "Set limits (relative) on all dihedral angles",
        "Set limits (relative) for dihedral angles", "Enter maximum shift in Degrees",
        kDegToRadF, &gParTypeDihedralAngle}};
   // Built by the first call and shared by all windows of this class; a handler gets the window it
   // acts on as an argument.
   static const Table table = []
   {
      const int file = GetImportExportMenuId(), atom = GetAtomMenuId();
      std::vector<Table::Entry> entries = {
          {file, "Import Fenske-Hall Zmatrix", &WXZScatterer::OnMenuImportZMatrix,
           Command::ImportZMatrix},
          {file, "Save as Fenske-Hall Zmatrix", &WXZScatterer::OnMenuExportZMatrix,
           Command::ExportZMatrix},
          {file, "Convert to Molecule", &WXZScatterer::OnMenuConvertToMolecule,
           Command::ConvertToMolecule}};
      // Captures the array element by reference, not a copy, so one loop makes the three menu
      // entries.
      for (const LimitCommand& c : limits)
         entries.push_back({kIdMenuParameters, c.label,
                            [&c](WXZScatterer& w, wxCommandEvent&) { w.SetLimits(c); }, c.command});
      entries.push_back({atom, "Add an Atom", &WXZScatterer::OnMenuAddZAtom, Command::AddAtom});
      entries.push_back({atom, "Change Pivot Atom", &WXZScatterer::OnMenuChangePivotAtom,
                         Command::ChangePivotAtom});
      return Table(std::move(entries));
   }();
   return table;
}

void WXZScatterer::OnMenuAddZAtom(wxCommandEvent&)
{
   ValidatePendingInput();
   if (mpZScatterer == nullptr || !mpZScatterer->HasCrystal())
      return;
   ObjRegistry<ZAtom>& rows = mpZScatterer->GetZAtomRegistry();
   // The number of rows before the new one decides how much is asked: nothing for the first atom,
   // a bond for the second, a bond and an angle for the third, and a dihedral angle as well from
   // the fourth on. Nothing is added until the questions are answered, so a cancel at any of them
   // leaves the Z-matrix as it was.
   const long n = rows.GetNb();
   int index = 0;
   const ScatteringPower* power =
       ChooseObjectFromRegistry(mpZScatterer->GetCrystal().GetScatteringPowerRegistry(), this,
                                "Choose an atom type (ScatteringPower):", index);
   if (power == nullptr)
      return;
   // What is not asked for: the defaults the dialogs offer.
   Reference bond{0, 1.5f}, angle{0, 110.f}, dihedral{0, 0.f};
   if (n > 0)
   {
      const auto answer = AskReference(rows, this, "Choose the bonded atom",
                                       "Enter bond length (Angstroems)", "Bond length", "1.5");
      if (!answer)
         return;
      bond = *answer;
   }
   if (n > 1)
   {
      const auto answer =
          AskReference(rows, this, "Angle Atom", "Enter bond angle (degrees)", "Bond Angle", "110");
      if (!answer)
         return;
      angle = *answer;
   }
   if (n > 2)
   {
      const auto answer = AskReference(rows, this, "Dihedral angle Atom",
                                       "Enter dihedral angle (degrees)", "Dihedral Angle", "0");
      if (!answer)
         return;
      dihedral = *answer;
   }
   // Only references that were asked for are compared, since the others hold row 0 by default.
   // With two rows, bond 1 and angle 0 pass although the unused dihedral row is 0 too; bond 0 and
   // angle 0 are refused.
   if ((n > 1 && bond.row == angle.row) ||
       (n > 2 && (bond.row == dihedral.row || angle.row == dihedral.row)))
   {
      GetDialogs().ShowMessage(this, "Bond, angle an dihedral atoms *must* be different", "Whooops",
                               Dialogs::Icon::Exclamation);
      return;
   }
   // Angles are typed in degrees and stored in radians: 110 becomes about 1.92. The bond length
   // goes in as typed.
   mpZScatterer->AddAtom(NewRowName(*mpZScatterer, power->GetName()), power, bond.row, bond.value,
                         angle.row, angle.value * kDegToRadF, dihedral.row,
                         dihedral.value * kDegToRadF, 1.f);
   SyncFromModel();
}

void WXZScatterer::SetLimits(const LimitCommand& c)
{
   ValidatePendingInput();
   if (mpZScatterer == nullptr)
      return;
   const std::string message = std::string(c.firstLine) +
                               "\n The limits are taken symmetrically around current "
                               "position:\n X0-l < X < X0+l ";
   const std::optional<std::string> text = GetDialogs().GetText(this, message, c.caption, ".1");
   if (!text)
      return;
   const std::optional<float> typed = ReadFieldFloat(*text);
   if (!typed)
      return;
   const float limit = *typed;
   // Written as a negation so that a NaN, for which each comparison is false, is refused along
   // with zero and negative numbers.
   if (!(limit > 0))
   {
      GetDialogs().ShowMessage(this, "Limit must be > 0 !", "Whooops", Dialogs::Icon::Exclamation);
      return;
   }
   // The typed number gives a symmetric pair of shifts relative to the current values. For 5
   // degrees these are about -0.087 and 0.087 radians; for a bond length of .1 they are -0.1 and
   // 0.1.
   mpZScatterer->SetLimitsAroundValue(*c.type, -limit * c.toInternal, limit * c.toInternal);
}

void WXZScatterer::OnMenuChangePivotAtom(wxCommandEvent&)
{
   ValidatePendingInput();
   if (mpZScatterer == nullptr)
      return;
   // Starts as the present pivot and is passed to the chooser, which puts the chosen index into
   // it; when nothing is chosen the pivot is not set.
   int index = mpZScatterer->GetPivotAtom();
   if (ChooseObjectFromRegistry(mpZScatterer->GetZAtomRegistry(), this, "Choose the new Pivot atom",
                                index) != nullptr)
      mpZScatterer->SetPivotAtom(index);
}

void WXZScatterer::OnMenuImportZMatrix(wxCommandEvent&)
{
   if (mpZScatterer == nullptr)
      return;
   const std::optional<std::string> path = GetDialogs().GetOpenFile(this, "Choose a file", "*.fhz");
   if (!path)
      return;
   std::ifstream is(*path);
   // Checked before the import is called, so a file that cannot be opened leaves the scatterer
   // unchanged. The exception carries the InputRefused tag and the path.
   if (!is)
      throw VarnexException("WXZScatterer::OnMenuImportZMatrix() : Error opening file for input:" +
                                *path,
                            InputRefused{});
   // A new stream takes the global locale, which may expect a decimal comma. The classic one reads
   // "1.5" the same way on any system, and has to be set before the first number is read.
   is.imbue(std::locale::classic());
   mpZScatterer->ImportFenskeHallZMatrix(is);
}

void WXZScatterer::OnMenuExportZMatrix(wxCommandEvent&)
{
   if (mpZScatterer == nullptr)
      return;
   // The file dialog asks before an existing file is overwritten.
   const std::optional<std::string> path = GetDialogs().GetSaveFile(this, "Choose a file", "*.fhz");
   if (!path)
      return;
   SaveTextFile(this, *path,
                [this](std::ostream& os) { mpZScatterer->ExportFenskeHallZMatrix(os); });
}

void WXZScatterer::OnMenuConvertToMolecule(wxCommandEvent&)
{
   if (mpZScatterer == nullptr || !mpZScatterer->HasCrystal())
      return;
   // An empty Z-matrix is turned down here, at once, so the deferred replacement is not even
   // queued for it.
   if (mpZScatterer->GetZAtomRegistry().GetNb() == 0)
   {
      GetDialogs().ShowMessage(this, "This Z-matrix has no atom: there is nothing to convert.",
                               "Whooops", Dialogs::Icon::Exclamation);
      return;
   }
   // Removing the scatterer destroys this window: that waits until the command has returned.
   Crystal* crystal = &mpZScatterer->GetCrystal();
   // The call captures the two model pointers and not this window, which may be gone by the time
   // it runs. ReplaceByMolecule checks both against the registries before it follows them.
   ZScatterer* scatterer = mpZScatterer;
   wxTheApp->CallAfter([crystal, scatterer] { ReplaceByMolecule(crystal, scatterer); });
}

} // namespace Varnex
