// The menu commands of the crystal window.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <locale>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/RefParType.h"
#include "core/VarnexException.h"
#include "crystal/Atom.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "crystal/ScatteringPowerSphere.h"
#include "crystal/ZScatterer.h"
#include "gui/ChooseObject.h"
#include "gui/Dialogs.h"
#include "gui/NumberText.h"
#include "gui/SaveTextFile.h"
#include "gui/objects/WXCrystal.h"
#include "molecule/Molecule.h"
#include "molecule/PolyhedronBuilders.h"
#include "molecule/ZScattererToMolecule.h"

namespace Varnex
{

namespace
{
using Command = WXCrystal::Command;

using PolyhedronBuilder = std::unique_ptr<Molecule> (*)(Crystal&, const std::string&,
                                                        const ScatteringPower&,
                                                        const ScatteringPower&, float);
// One row of the table behind the polyhedron entries: Commands() turns it into a menu entry and
// NewPolyhedron() follows it to ask for the powers and build the molecule. A new shape needs a row
// here and a value in WXCrystal::Command.
struct Polyhedron
{
   // The entry's action reaches its row by reference, so this value serves the menu entry alone
   // and NewPolyhedron() does not read it.
   Command command;
   const char* label;
   const char* centralPrompt;
   const char* cornerPrompt;
   // Number of corners as text, put at the end of the molecule's name; the geometry comes from
   // build, not from this.
   const char* suffix;
   // Receives the crystal, the name, the central power, the corner power and the bond length, in
   // that order. The two powers have the same type, so swapping them would still compile.
   PolyhedronBuilder build;
};

// The prompts are the program's long-standing texts, odd brackets included.
const Polyhedron kPolyhedra[] = {
    {Command::AddTetrahedron, "Add Tetrahedron", "Central atom type (ScatteringPower):",
     "Corner atom type (ScatteringPower):", "4", BuildTetrahedron},
    {Command::AddOctahedron, "Add Octahedron", "Central atom type (ScatteringPower):",
     "Corner atom type (ScatteringPower))", "6", BuildOctahedron},
    {Command::AddTrianglePlane, "Add Triangle Plane", "Central atom type (ScatteringPower))",
     "Corner atom type (ScatteringPower))", "3", BuildTrianglePlane},
    {Command::AddSquarePlane, "Add Square Plane", "Central atom type (ScatteringPower))",
     "Corner atom type (ScatteringPower))", "4", BuildSquarePlane},
    {Command::AddCube, "Add Cube",
     "Central atom type (ScatteringPower):", "Corner atom type (ScatteringPower))", "8", BuildCube},
    {Command::AddAntiprismTetragonal, "Add Antiprism Tetragonal",
     "Central atom type (ScatteringPower):", "Corner atom type (ScatteringPower))", "8",
     BuildTetragonalAntiprism},
    {Command::AddPrismTrigonal, "Add Prism Trigonal", "Central atom type (ScatteringPower))",
     "Corner atom type (ScatteringPower))", "6", BuildTrigonalPrism},
    {Command::AddIcosahedron, "Add Icosahedron", "Central atom type (ScatteringPower):",
     "Corner atom type (ScatteringPower):", "12", BuildIcosahedron},
};

// A length typed by the user: the whole text must be a number above 0.
std::optional<float> ParsePositiveLength(const std::string& text)
{
   // Three conditions are needed: a number was read, it used up the whole text, and it is above 0.
   // So "1.5" gives 1.5, while "1.5x", "0" and "-1" give nullopt. The callers show the message,
   // since each words it for its own quantity.
   const TypedNumber read = ReadTypedFloat(text);
   if (read.status != TypedNumber::Status::Number || !read.whole || read.value <= 0)
      return std::nullopt;
   return static_cast<float>(read.value);
}

// Only informs the user; the caller must still return by itself to abandon the command.
void Refuse(wxWindow* parent, const std::string& message)
{
   GetDialogs().ShowMessage(parent, message, "Whooops", Dialogs::Icon::Exclamation);
}

// The scatterers of the crystal that have a component of that power.
std::vector<std::string> UsersOf(const Crystal& crystal, const ScatteringPower& power)
{
   // Powers are matched by address, not by name, so two powers with the same name are not mistaken
   // for one another.
   std::vector<std::string> users;
   for (long i = 0; i < crystal.GetNbScatterer(); ++i)
   {
      const Scatterer& scatterer = crystal.GetScatterer(i);
      const ScatteringComponentList& list = scatterer.GetScatteringComponentList();
      for (long j = 0; j < list.GetNbComponent(); ++j)
         if (list(j).mpScattPow == &power)
         {
            // Leaving the inner loop at the first match lists a scatterer once, however many of
            // its components use the power: a molecule with four such atoms gives one name.
            users.push_back(scatterer.GetName());
            break;
         }
   }
   return users;
}

// An atom of a scattering power the user chooses; null when the user cancels.
Scatterer* NewAtom(wxWindow* parent, Crystal& crystal)
{
   // The chooser needs a variable for the position of the choice; the returned pointer is what is
   // used.
   int index = 0;
   const ScatteringPower* power =
       ChooseObjectFromRegistry(crystal.GetScatteringPowerRegistry(), parent,
                                "Choose an atom type (ScatteringPower):", index);
   if (power == nullptr)
      return nullptr;
   // The atom starts at the origin with a placeholder name, for the user to edit in its window.
   // The caller receives the raw pointer and must hand it on to the crystal.
   return new Atom(0, 0, 0, "Change Me!", power);
}

// A polyhedron of the powers and bond length the user gives; null when the user cancels or the
// length is refused.
Scatterer* NewPolyhedron(wxWindow* parent, Crystal& crystal, const Polyhedron& p)
{
   // The dialogs come in the order centre, corner, length, and nothing is built before all three
   // have been answered, so leaving at any of them has nothing to undo. The same power may be
   // chosen for centre and corner.
   int index = 0;
   ObjRegistry<ScatteringPower>& powers = crystal.GetScatteringPowerRegistry();
   const ScatteringPower* centre = ChooseObjectFromRegistry(powers, parent, p.centralPrompt, index);
   if (centre == nullptr)
      return nullptr;
   const ScatteringPower* corner = ChooseObjectFromRegistry(powers, parent, p.cornerPrompt, index);
   if (corner == nullptr)
      return nullptr;
   const std::optional<std::string> text =
       GetDialogs().GetText(parent, "Bond length", "Enter bond length (Angstroems)", "1");
   if (!text)
      return nullptr;
   // A refused length ends the command instead of asking again; the message quotes the text as
   // typed.
   const std::optional<float> length = ParsePositiveLength(*text);
   if (!length)
   {
      Refuse(parent,
             "The bond length must be a number above 0 (Angstroems), not \"" + *text + "\".");
      return nullptr;
   }
   // Powers named "Si" and "O" with the suffix "4" give "SiO4". The name is not compared with
   // those already in the crystal.
   const std::string name = centre->GetName() + corner->GetName() + p.suffix;
   // The molecule stays in a unique_ptr while its restraints are reported, so an exception there
   // frees it. release() then gives it up, and AddScatterer() passes it to the crystal.
   std::unique_ptr<Molecule> molecule = p.build(crystal, name, *centre, *corner, *length);
   molecule->RestraintReport(std::cout);
   return molecule.release();
}

// Name of a file without its folders or drive, whichever separator came last.
std::string FileNameOf(const std::string& path)
{
   // Both slashes and the drive colon count as separators on every platform: "C:\data\mol.fhz" and
   // "data/mol.fhz" both give "mol.fhz". A path without a separator is returned whole, and one
   // that ends in a separator gives an empty name.
   const std::size_t cut = path.find_last_of("/\\:");
   return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace

// The table is built at the first call and shared by all crystal windows, so its actions take the
// window as an argument and must not capture one.
const CommandTable<WXCrystal, Command>& WXCrystal::Commands()
{
   using Table = CommandTable<WXCrystal, Command>;
   static const Table table = []
   {
      const int file = kIdMenuFile, parameters = kIdMenuParameters,
                scatterers = GetScatterersMenuId();
      // Entries with a handler carry a Command by which GetCommandId() can name them. "Fix all",
      // "Unfix all" and "Randomize Configuration" carry a fixed id and no handler of this class.
      std::vector<Table::Entry> entries = {
          {file, "Save as text", &WXCrystal::OnMenuSaveText, Command::SaveText},
          {file, "Save as CIF", &WXCrystal::OnMenuSaveCIF, Command::SaveCIF},
          {parameters, "Add Antibump distance", &WXCrystal::OnMenuAddAntiBumpDist,
           Command::AddAntiBumpDistance},
          {.menu = parameters, .label = "Fix all", .id = kIdFixAll},
          {.menu = parameters, .label = "Unfix all", .id = kIdUnfixAll},
          {.menu = parameters, .label = "Randomize Configuration", .id = kIdRandomize},
          {parameters, "Set Relative Limits On All XYZ Parameters",
           &WXCrystal::OnMenuSetRelativeXYZLimits, Command::SetRelativeXYZLimits},
          {scatterers, "Add Atomic Scattering Power", &WXCrystal::OnMenuAddScattPowAtom,
           Command::AddScatteringPowerAtom},
          {scatterers, "Add Sphere Scattering Power", &WXCrystal::OnMenuAddScattPowSphere,
           Command::AddScatteringPowerSphere},
          {scatterers, "Remove Scattering Power", &WXCrystal::OnMenuRemoveScattPow,
           Command::RemoveScatteringPower},
          Table::Separator(scatterers),
          {scatterers, "Add Atom",
           [](WXCrystal& w, wxCommandEvent&)
           { w.AddScatterer([&w](Crystal& crystal) { return NewAtom(&w, crystal); }); },
           Command::AddAtom},
          {scatterers, "Add Molecule",
           [](WXCrystal& w, wxCommandEvent&)
           { w.AddScatterer([](Crystal& crystal) { return new Molecule(crystal, "Molecule"); }); },
           Command::AddMolecule},
          {scatterers, "Import Molecule from Fenske-Hall Z-Matrix",
           &WXCrystal::OnMenuImportFenskeHallZMatrix, Command::ImportFenskeHallZMatrix},
          {scatterers, "Remove Scatterer", &WXCrystal::OnMenuRemoveScatterer,
           Command::RemoveScatterer},
          {scatterers, "Duplicate Scatterer", &WXCrystal::OnMenuDuplicateScatterer,
           Command::DuplicateScatterer},
          Table::Separator(scatterers)};
      // p is captured by reference in actions that live as long as the static table. That holds
      // because it refers to an element of kPolyhedra, which has static storage; a loop over
      // copies would leave the actions with dangling references.
      for (const Polyhedron& p : kPolyhedra)
         entries.push_back({scatterers, p.label,
                            [&p](WXCrystal& w, wxCommandEvent&) {
                               // The inner function may capture w by reference because
                               // AddScatterer() calls it before returning and does not keep it.
                               w.AddScatterer([&w, &p](Crystal& crystal)
                                              { return NewPolyhedron(&w, crystal, p); });
                            },
                            p.command});
      entries.push_back(
          {GetDisplayMenuId(), "3D Display", &WXCrystal::OnMenu3DDisplay, Command::Display3D});
      return Table(std::move(entries));
   }();
   return table;
}

// A value still being typed in a field is committed first, so that the listing shows it. The file
// gets the crystal's own description followed by its table of minimum distances.
void WXCrystal::OnMenuSaveText(wxCommandEvent&)
{
   ValidatePendingInput();
   const std::optional<std::string> file = GetDialogs().GetSaveFile(this, "Choose a file", "*.txt");
   if (!file || mpCrystal == nullptr)
      return;
   SaveTextFile(this, *file,
                [this](std::ostream& os)
                {
                   mpCrystal->Print(os);
                   mpCrystal->PrintMinDistanceTable(0.05f, os);
                });
}

// Follows the same order as the text listing: commit the pending field, ask for the file, test the
// crystal, write.
void WXCrystal::OnMenuSaveCIF(wxCommandEvent&)
{
   ValidatePendingInput();
   const std::optional<std::string> file = GetDialogs().GetSaveFile(this, "Choose a file", "*.cif");
   if (!file || mpCrystal == nullptr)
      return;
   SaveTextFile(this, *file, [this](std::ostream& os) { mpCrystal->CIFOutput(os); });
}

// No dialog is shown: a hydrogen power with a placeholder name is added at once and edited
// afterwards in the window. The crystal gets the raw pointer and nothing here deletes it.
void WXCrystal::OnMenuAddScattPowAtom(wxCommandEvent&)
{
   if (mpCrystal == nullptr)
      return;
   mpCrystal->AddScatteringPower(new ScatteringPowerAtom("Change me", "H", 1.0f));
   Layout();
}

void WXCrystal::OnMenuAddScattPowSphere(wxCommandEvent&)
{
   if (mpCrystal == nullptr)
      return;
   mpCrystal->AddScatteringPower(new ScatteringPowerSphere);
   Layout();
}

// Scattering components hold plain pointers to their power, so a power that any scatterer still
// uses is refused rather than removed. The message lists the users so that the user can reassign
// them.
void WXCrystal::OnMenuRemoveScattPow(wxCommandEvent&)
{
   ValidatePendingInput();
   if (mpCrystal == nullptr)
      return;
   int index = 0;
   ScatteringPower* power = ChooseObjectFromRegistry(mpCrystal->GetScatteringPowerRegistry(), this,
                                                     "Choose Scattering Power to remove:", index);
   if (power == nullptr)
      return;
   const std::vector<std::string> users = UsersOf(*mpCrystal, *power);
   if (!users.empty())
   {
      // Joins the names with commas but no leading one: users "A" and "B" give "A, B".
      std::string names;
      for (const std::string& name : users)
         names += (names.empty() ? "" : ", ") + name;
      Refuse(this, "The scattering power " + power->GetName() + " is still used by: " + names +
                       ". Give them another one first.");
      return;
   }
   // Reached only with no component pointing at the power. Its name had to be read for the message
   // before this point; power is not used after the call.
   mpCrystal->RemoveScatteringPower(power);
   mpCrystal->XMLOutput(std::cout, 0);
   Layout();
}

// Common path of the commands that build a scatterer: commit the pending field, let make run its
// dialogs, then add the result and refresh. Committing first means that make sees the powers as
// edited. A null result, from a cancelled dialog or a refused length, leaves the crystal and
// window as they were.
void WXCrystal::AddScatterer(const std::function<Scatterer*(Crystal&)>& make)
{
   ValidatePendingInput();
   if (mpCrystal == nullptr)
      return;
   Scatterer* scatterer = make(*mpCrystal);
   if (scatterer == nullptr)
      return;
   mpCrystal->AddScatterer(scatterer);
   SyncFromModel();
}

// The molecule reaches the crystal only after the file has been read and converted, so an
// exception on the way skips AddScatterer(). A file that cannot be opened is reported by an
// exception marked InputRefused, not by Refuse().
void WXCrystal::OnMenuImportFenskeHallZMatrix(wxCommandEvent&)
{
   if (mpCrystal == nullptr)
      return;
   const std::optional<std::string> path =
       GetDialogs().GetOpenFile(this, "Choose a file with a Fenske-Hall Z-matrix", "*.fhz");
   if (!path)
      return;
   std::ifstream is(*path);
   if (!is)
      throw VarnexException(
          "WXCrystal::OnMenuImportFenskeHallZMatrix() : Error opening file for input:" + *path,
          InputRefused{});
   // The classic locale makes the decimal separator a point, whatever the user's locale is: under
   // one with a decimal comma, "1.54" could otherwise be read as 1.
   is.imbue(std::locale::classic());
   // A local object that serves as the reader of the format; it is named after the file without
   // its folders and ends with this function. The crystal receives the molecule converted from it.
   ZScatterer zMatrix(FileNameOf(*path), *mpCrystal, 0, 0, 0, 0, 0, 0);
   zMatrix.ImportFenskeHallZMatrix(is);
   mpCrystal->AddScatterer(ConvertZScattererToMolecule(zMatrix).release());
   SyncFromModel();
}

// The pointer must not be used once the crystal has removed the scatterer. The synchronisation
// comes last so that the cost and any open 3-D view are taken from the crystal without it.
void WXCrystal::OnMenuRemoveScatterer(wxCommandEvent&)
{
   ValidatePendingInput();
   if (mpCrystal == nullptr)
      return;
   int index = 0;
   Scatterer* scatterer = ChooseObjectFromRegistry(mpCrystal->GetScattererRegistry(), this,
                                                   "Select the Scatterer to remove:", index);
   if (scatterer == nullptr)
      return;
   mpCrystal->RemoveScatterer(scatterer);
   Layout();
   SyncFromModel();
}

// The order of the three steps matters: copy, rename the original, then add the copy.
void WXCrystal::OnMenuDuplicateScatterer(wxCommandEvent&)
{
   ValidatePendingInput();
   if (mpCrystal == nullptr)
      return;
   int index = 0;
   Scatterer* original = ChooseObjectFromRegistry(mpCrystal->GetScattererRegistry(), this,
                                                  "Select the Scatterer to duplicate:", index);
   if (original == nullptr)
      return;
   // The copy, last in the list, takes the name; the one chosen is marked as the copy.
   Scatterer* copy = original->CreateCopy();
   // Renaming after the copy was made leaves the copy with the plain name, and doing it before
   // AddScatterer() keeps the two from sharing a name in the crystal. Duplicating "Mol" leaves
   // "Mol(copy)" in its old place and a new "Mol" at the end; choosing "Mol(copy)" next would
   // rename that one "Mol(copy)(copy)".
   original->SetName(original->GetName() + "(copy)");
   mpCrystal->AddScatterer(copy);
   Layout();
   SyncFromModel();
}

// The two choices may be the same power, which sets a distance between atoms of one type. Nothing
// in the crystal changes until both powers and a valid distance are known.
void WXCrystal::OnMenuAddAntiBumpDist(wxCommandEvent&)
{
   ValidatePendingInput();
   if (mpCrystal == nullptr)
      return;
   ObjRegistry<ScatteringPower>& powers = mpCrystal->GetScatteringPowerRegistry();
   int index = 0;
   const ScatteringPower* first =
       ChooseObjectFromRegistry(powers, this, "Atom type (ScatteringPower) #1", index);
   if (first == nullptr)
      return;
   const ScatteringPower* second =
       ChooseObjectFromRegistry(powers, this, "Atom type (ScatteringPower) #2", index);
   if (second == nullptr)
      return;
   const std::optional<std::string> text = GetDialogs().GetText(
       this, "Antibump Distance", "Enter antibmup distance (<bond length) (Angstroems)", "1.2");
   if (!text)
      return;
   // Zero is refused like any other length, so this command cannot be used to clear the distance
   // of a pair.
   const std::optional<float> distance = ParsePositiveLength(*text);
   if (!distance)
   {
      Refuse(this, "The anti-bump distance must be a number above 0 (Angstroems), not \"" + *text +
                       "\".");
      return;
   }
   // A pair that has a distance gets the new one instead.
   mpCrystal->RemoveAntiBumpDistance(*first, *second);
   // No synchronisation follows here, so this command does not itself reread the anti-bump cost
   // that the window caches.
   mpCrystal->SetAntiBumpDistance(*first, *second, *distance);
}

// One length in Angstroems is applied to all three directions, converted separately for each axis.
// Cancelling, or text that yields no number, leaves the limits unchanged.
void WXCrystal::OnMenuSetRelativeXYZLimits(wxCommandEvent&)
{
   ValidatePendingInput();
   if (mpCrystal == nullptr)
      return;
   const std::optional<std::string> text = GetDialogs().GetText(
       this, "Relative limits", "Enter relative limits for x,y,z (Angstroems)", "0.5");
   if (!text)
      return;
   const std::optional<float> typed = ReadFieldFloat(*text);
   if (!typed)
      return;
   // The sign is dropped, so "-0.5" means the same as "0.5" and the lower limit cannot end up
   // above the upper one. Zero is accepted and gives a band of no width.
   const float d = std::fabs(*typed);
   const RefParType* types[3] = {gParTypeTranslationX, gParTypeTranslationY, gParTypeTranslationZ};
   for (int i = 0; i < 3; ++i)
   {
      // Positions are fractions of the cell edge, so the length is divided by the edge with the
      // same index: 0.5 on an edge of 10 gives -0.05 to 0.05, and on an edge of 20 gives -0.025 to
      // 0.025. The order of types must therefore match that of LatticePar().
      const float band = d / mpCrystal->LatticePar(i);
      mpCrystal->SetLimitsAroundValue(types[i], -band, band);
   }
}

} // namespace Varnex
