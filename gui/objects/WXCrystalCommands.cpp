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
struct Polyhedron
{
   Command command;
   const char* centralPrompt;
   const char* cornerPrompt;
   const char* suffix;
   PolyhedronBuilder build;
};

// The prompts are the program's long-standing texts, odd brackets included.
const Polyhedron kPolyhedra[] = {
    {Command::AddTetrahedron, "Central atom type (ScatteringPower):",
     "Corner atom type (ScatteringPower):", "4", BuildTetrahedron},
    {Command::AddOctahedron, "Central atom type (ScatteringPower):",
     "Corner atom type (ScatteringPower))", "6", BuildOctahedron},
    {Command::AddTrianglePlane, "Central atom type (ScatteringPower))",
     "Corner atom type (ScatteringPower))", "3", BuildTrianglePlane},
    {Command::AddSquarePlane, "Central atom type (ScatteringPower))",
     "Corner atom type (ScatteringPower))", "4", BuildSquarePlane},
    {Command::AddCube,
     "Central atom type (ScatteringPower):", "Corner atom type (ScatteringPower))", "8", BuildCube},
    {Command::AddAntiprismTetragonal, "Central atom type (ScatteringPower):",
     "Corner atom type (ScatteringPower))", "8", BuildTetragonalAntiprism},
    {Command::AddPrismTrigonal, "Central atom type (ScatteringPower))",
     "Corner atom type (ScatteringPower))", "6", BuildTrigonalPrism},
    {Command::AddIcosahedron, "Central atom type (ScatteringPower):",
     "Corner atom type (ScatteringPower):", "12", BuildIcosahedron},
};

const Polyhedron* FindPolyhedron(int commandId)
{
   for (const Polyhedron& p : kPolyhedra)
      if (WXCrystal::GetCommandId(p.command) == commandId)
         return &p;
   return nullptr;
}

// A length typed by the user: the whole text must be a number above 0.
std::optional<float> ParsePositiveLength(const std::string& text)
{
   const TypedNumber read = ReadTypedFloat(text);
   if (read.status != TypedNumber::Status::Number || !read.whole || read.value <= 0)
      return std::nullopt;
   return static_cast<float>(read.value);
}

void Refuse(wxWindow* parent, const std::string& message)
{
   GetDialogs().ShowMessage(parent, message, "Whooops", Dialogs::Icon::Exclamation);
}

// The scatterers of the crystal that have a component of that power.
std::vector<std::string> UsersOf(const Crystal& crystal, const ScatteringPower& power)
{
   std::vector<std::string> users;
   for (long i = 0; i < crystal.GetNbScatterer(); ++i)
   {
      const Scatterer& scatterer = crystal.GetScatterer(i);
      const ScatteringComponentList& list = scatterer.GetScatteringComponentList();
      for (long j = 0; j < list.GetNbComponent(); ++j)
         if (list(j).mpScattPow == &power)
         {
            users.push_back(scatterer.GetName());
            break;
         }
   }
   return users;
}

// Name of a file without its folders or drive, whichever separator came last.
std::string FileNameOf(const std::string& path)
{
   const std::size_t cut = path.find_last_of("/\\:");
   return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace

void WXCrystal::BindCommands()
{
   const std::pair<Command, void (WXCrystal::*)(wxCommandEvent&)> routes[] = {
       {Command::SaveText, &WXCrystal::OnMenuSaveText},
       {Command::SaveCIF, &WXCrystal::OnMenuSaveCIF},
       {Command::AddAntiBumpDistance, &WXCrystal::OnMenuAddAntiBumpDist},
       {Command::SetRelativeXYZLimits, &WXCrystal::OnMenuSetRelativeXYZLimits},
       {Command::AddScatteringPowerAtom, &WXCrystal::OnMenuAddScattPowAtom},
       {Command::AddScatteringPowerSphere, &WXCrystal::OnMenuAddScattPowSphere},
       {Command::RemoveScatteringPower, &WXCrystal::OnMenuRemoveScattPow},
       {Command::AddAtom, &WXCrystal::OnMenuAddScatterer},
       {Command::AddMolecule, &WXCrystal::OnMenuAddScatterer},
       {Command::ImportFenskeHallZMatrix, &WXCrystal::OnMenuImportFenskeHallZMatrix},
       {Command::RemoveScatterer, &WXCrystal::OnMenuRemoveScatterer},
       {Command::DuplicateScatterer, &WXCrystal::OnMenuDuplicateScatterer},
       {Command::Display3D, &WXCrystal::OnMenu3DDisplay},
   };
   for (const auto& [command, handler] : routes)
      Bind(wxEVT_MENU, handler, this, GetCommandId(command));
   for (const Polyhedron& p : kPolyhedra)
      Bind(wxEVT_MENU, &WXCrystal::OnMenuAddScatterer, this, GetCommandId(p.command));
}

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

void WXCrystal::OnMenuSaveCIF(wxCommandEvent&)
{
   ValidatePendingInput();
   const std::optional<std::string> file = GetDialogs().GetSaveFile(this, "Choose a file", "*.cif");
   if (!file || mpCrystal == nullptr)
      return;
   SaveTextFile(this, *file, [this](std::ostream& os) { mpCrystal->CIFOutput(os); });
}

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
      std::string names;
      for (const std::string& name : users)
         names += (names.empty() ? "" : ", ") + name;
      Refuse(this, "The scattering power " + power->GetName() + " is still used by: " + names +
                       ". Give them another one first.");
      return;
   }
   mpCrystal->RemoveScatteringPower(power);
   mpCrystal->XMLOutput(std::cout, 0);
   Layout();
}

void WXCrystal::OnMenuAddScatterer(wxCommandEvent& event)
{
   ValidatePendingInput();
   if (mpCrystal == nullptr)
      return;
   Scatterer* scatterer = nullptr;
   int index = 0;
   if (event.GetId() == GetCommandId(Command::AddAtom))
   {
      const ScatteringPower* power =
          ChooseObjectFromRegistry(mpCrystal->GetScatteringPowerRegistry(), this,
                                   "Choose an atom type (ScatteringPower):", index);
      if (power == nullptr)
         return;
      scatterer = new Atom(0, 0, 0, "Change Me!", power);
   }
   else if (event.GetId() == GetCommandId(Command::AddMolecule))
      scatterer = new Molecule(*mpCrystal, "Molecule");
   else if (const Polyhedron* p = FindPolyhedron(event.GetId()))
   {
      ObjRegistry<ScatteringPower>& powers = mpCrystal->GetScatteringPowerRegistry();
      const ScatteringPower* centre =
          ChooseObjectFromRegistry(powers, this, p->centralPrompt, index);
      if (centre == nullptr)
         return;
      const ScatteringPower* corner =
          ChooseObjectFromRegistry(powers, this, p->cornerPrompt, index);
      if (corner == nullptr)
         return;
      const std::optional<std::string> text =
          GetDialogs().GetText(this, "Bond length", "Enter bond length (Angstroems)", "1");
      if (!text)
         return;
      const std::optional<float> length = ParsePositiveLength(*text);
      if (!length)
      {
         Refuse(this,
                "The bond length must be a number above 0 (Angstroems), not \"" + *text + "\".");
         return;
      }
      const std::string name = centre->GetName() + corner->GetName() + p->suffix;
      std::unique_ptr<Molecule> molecule = p->build(*mpCrystal, name, *centre, *corner, *length);
      molecule->RestraintReport(std::cout);
      scatterer = molecule.release();
   }
   if (scatterer == nullptr)
      return;
   mpCrystal->AddScatterer(scatterer);
   SyncFromModel();
}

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
   is.imbue(std::locale::classic());
   ZScatterer zMatrix(FileNameOf(*path), *mpCrystal, 0, 0, 0, 0, 0, 0);
   zMatrix.ImportFenskeHallZMatrix(is);
   mpCrystal->AddScatterer(ConvertZScattererToMolecule(zMatrix).release());
   SyncFromModel();
}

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
   original->SetName(original->GetName() + "(copy)");
   mpCrystal->AddScatterer(copy);
   Layout();
   SyncFromModel();
}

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
   const std::optional<float> distance = ParsePositiveLength(*text);
   if (!distance)
   {
      Refuse(this, "The anti-bump distance must be a number above 0 (Angstroems), not \"" + *text +
                       "\".");
      return;
   }
   // A pair that has a distance gets the new one instead.
   mpCrystal->RemoveAntiBumpDistance(*first, *second);
   mpCrystal->SetAntiBumpDistance(*first, *second, *distance);
}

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
   const float d = std::fabs(*typed);
   const RefParType* types[3] = {gParTypeTranslationX, gParTypeTranslationY, gParTypeTranslationZ};
   for (int i = 0; i < 3; ++i)
   {
      const float band = d / mpCrystal->LatticePar(i);
      mpCrystal->SetLimitsAroundValue(types[i], -band, band);
   }
}

} // namespace Varnex
