/*
 * Builds, writes and reads the environments that the XML tests share. The free helpers work on one
 * crystal or one object's element; the fixture class works on the global registries, which it
 * empties before and after each test. SaveToText and LoadText go through string streams, and the
 * date is masked on saving so that texts can be compared byte by byte. Both fixture builders feed
 * golden files, so their values and the order of their additions are part of what those files
 * hold.
 */
#include "EnvironmentTestSupport.h"

#include <sstream>

#include "core/XMLCrystTag.h"
#include "core/XMLReadLog.h"
#include "crystal/Atom.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "crystal/ScatteringPowerSphere.h"
#include "crystal/ZScatterer.h"
#include "diffraction/DiffractionDataSingleCrystal.h"
#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternBackground.h"
#include "diffraction/PowderPatternDiffraction.h"
#include "molecule/MolAtom.h"
#include "molecule/Molecule.h"
#include "optim/MonteCarloObj.h"
#include "optim/OptimizationObj.h"
#include "xml/EnvironmentFile.h"

using namespace Varnex;

namespace VarnexTest
{

Crystal& MakeCopperCrystal(const std::string& name)
{
   CoutCapture quiet;
   // Angles are in radians: 1.5707964 is 90 degrees and 1.7540558 is 100.5 degrees, the monoclinic
   // beta.
   auto* crystal = new Crystal(5.1f, 6.2f, 7.3f, 1.5707964f, 1.7540558f, 1.5707964f, "P 1 21/c 1");
   crystal->SetName(name);
   auto* cu = new ScatteringPowerAtom("Cu", "Cu", 0.8f);
   crystal->AddScatteringPower(cu);
   crystal->AddScatterer(new Atom(0.1f, 0.2f, 0.3f, "Cu1", cu));
   return *crystal;
}

std::string WriteElement(const RefinableObj& obj)
{
   std::ostringstream os;
   obj.XMLOutput(os, 1);
   return os.str();
}

std::string ReadElement(RefinableObj& obj, const std::string& text)
{
   CoutCapture quiet;
   std::istringstream is(text);
   // The log is bound to the stream before the first tag is read and asked after XMLInput is done,
   // so it spans the whole element.
   XMLReadLog log(is);
   const XMLCrystTag tag(is);
   obj.XMLInput(is, tag);
   return log.GetFirstProblem();
}

EnvironmentTest::EnvironmentTest()
{
   DeleteEnvironment();
}

EnvironmentTest::~EnvironmentTest()
{
   // Runs while mDir still exists, since members are destroyed after the destructor body; the
   // objects are gone before their folder is.
   DeleteEnvironment();
}

void EnvironmentTest::DeleteEnvironment()
{
   // The qualification matters: the bare name would find this member and recurse without end.
   Varnex::DeleteEnvironment();
}

void EnvironmentTest::MakeFixtureEnvironment()
{
   CoutCapture quiet;
   auto* crystal = new Crystal(5.1f, 6.2f, 7.3f, 1.5707964f, 1.7540558f, 1.5707964f, "P 1 21/c 1");
   crystal->SetName("Fixture");
   auto* o = new ScatteringPowerAtom("O", "O", 1.2f);
   auto* cu = new ScatteringPowerAtom("Cu", "Cu2+", 0.8f);
   cu->SetColourRGB(0.1f, 0.25f, 1.f / 3.f);
   // Tests reach these powers by index: O is 0 and Cu is 1.
   crystal->AddScatteringPower(o);
   crystal->AddScatteringPower(cu);
   crystal->AddScatteringPower(new ScatteringPowerSphere());
   auto* cu1 = new Atom(0.1f, 0.2f, 0.3f, "Cu1", cu);
   cu1->SetOccupancy(0.5f);
   crystal->AddScatterer(cu1);
   auto* dummy = new Atom();
   dummy->SetName("Dummy");
   crystal->AddScatterer(dummy);

   auto* zmatrix = new ZScatterer("ZMat", *crystal, 0.25f, 0.5f, 0.75f, 0.5f, 1.f, 1.5f);
   zmatrix->AddAtom("Z0", cu, 0, 0.f, 0, 0.f, 0, 0.f, 1.f);
   zmatrix->AddAtom("Z1", o, 0, 1.9f, 0, 0.f, 0, 0.f, 1.f);
   zmatrix->AddAtom("Z2", o, 0, 1.9f, 1, 1.5707964f, 0, 0.f, 0.75f);
   // Distance, angle and dihedral refer to the rows named before them: X3 lies 1 from row 2, at
   // 109.47 degrees with row 1 and 120 degrees with row 0. It has no scattering power.
   zmatrix->AddAtom("X3", nullptr, 2, 1.f, 1, 1.9106332f, 0, 2.0943952f, 1.f);
   zmatrix->SetPivotAtom(1);
   crystal->AddScatterer(zmatrix);

   auto* molecule = new Molecule(*crystal, "Mol");
   MolAtom& centre = molecule->AddAtom(0.f, 0.f, 0.f, cu, "Cu2");
   MolAtom& o2 = molecule->AddAtom(1.9f, 0.f, 0.f, o, "O2");
   MolAtom& o3 = molecule->AddAtom(0.f, 1.9f, 0.f, o, "O3");
   // The last atom has no power, so the molecule covers that case too.
   MolAtom& end = molecule->AddAtom(0.f, 1.9f, 1.5f, nullptr, "End");
   molecule->AddBond(centre, o2, 1.9f, 0.02f, 0.01f);
   molecule->AddBond(centre, o3, 1.9f, 0.02f, 0.01f, 2.f);
   molecule->AddBondAngle(o2, centre, o3, 1.5707964f, 0.05f, 0.02f);
   molecule->AddDihedralAngle(o2, centre, o3, end, 1.f, 0.1f, 0.05f);
   molecule->SetX(0.5f);
   crystal->AddScatterer(molecule);
   crystal->SetAntiBumpDistance(*o, *o, 2.5f);
   crystal->SetAntiBumpDistance(*o, *cu, 1.9f, false);

   auto* optimizer = new MonteCarloObj("run1");
   optimizer->AddObject(*crystal);
}

void EnvironmentTest::MakeDiffractionFixtureEnvironment()
{
   CoutCapture quiet;
   Crystal& copper = MakeCopperCrystal("Copper");
   auto* oxide = new Crystal(4.27f, 4.31f, 4.35f, "P -1");
   oxide->SetName("Oxide");
   auto* o = new ScatteringPowerAtom("O", "O", 0.9f);
   oxide->AddScatteringPower(o);
   oxide->AddScatterer(new Atom(0.f, 0.f, 0.f, "O1", o));

   auto* data = new DiffractionDataSingleCrystal(copper);
   data->SetName("sx");
   data->SetWavelength("Mo", 0.5f);
   data->GetTwinningOption().SetChoice(1);
   const long hkl[][3] = {{1, 0, 0}, {0, 2, 0}, {1, 1, 1}, {-1, 0, 2}};
   CrystVector<long> h(4), k(4), l(4);
   CrystVector<float> iobs(4), sigma(4), weight(4);
   for (long i = 0; i < 4; ++i)
   {
      h(i) = hkl[i][0];
      k(i) = hkl[i][1];
      l(i) = hkl[i][2];
      iobs(i) = 1000.f / static_cast<float>(i + 3);
      sigma(i) = 2.5f + static_cast<float>(i);
      weight(i) = 0.125f * static_cast<float>(i + 1);
   }
   data->SetHklIobs(h, k, l, iobs, sigma);
   data->SetWeight(weight);
   data->SortReflections(-1);

   const float deg = 0.017453292f;
   auto* pattern = new PowderPattern;
   pattern->SetName("powder");
   pattern->SetWavelength("Cu", 0.5f);
   pattern->GetPar("2Theta0")->SetValue(0.02f * deg);
   // Twelve points, from 20 to 25.5 degrees in steps of 0.5; the observed data set below has the
   // same length.
   pattern->SetPowderPatternPar(20 * deg, 0.5f * deg, 12);
   auto* background = new PowderPatternBackground;
   background->SetName("bg");
   background->SetInterpolationModel(1);
   CrystVector<float> bx(3), by(3);
   for (long i = 0; i < 3; ++i)
   {
      // These are 20, 23 and 26 degrees, so the background spans the whole pattern.
      bx(i) = (20.f + 3.f * static_cast<float>(i)) * deg;
      by(i) = 50.f - 5.f * static_cast<float>(i);
   }
   background->SetInterpPoints(bx, by);
   background->GetPar(1).SetFixed(false);
   pattern->AddPowderPatternComponent(*background);
   auto* phase = new PowderPatternDiffraction;
   phase->SetName("CuO");
   phase->SetCrystal(*oxide);
   phase->GetPar("W")->SetValue(1e-5f);
   phase->GetTextureMarchDollase().AddPhase(0.4f, 0.8f, 1, 1, 1);
   pattern->AddPowderPatternComponent(*phase);
   CrystVector<float> obs(12);
   // Gives 60, 67, 63, 70 and so on, whole numbers from 60 to 70 that do not rise steadily.
   for (long i = 0; i < 12; ++i)
      obs(i) = 60.f + static_cast<float>((i * 7) % 11);
   pattern->SetPowderPatternObs(obs);
   // The higher region goes in first; the pattern writes its regions by rising angle whatever the
   // order of the calls.
   pattern->AddExcludedRegion(24 * deg, 24.5f * deg);
   pattern->AddExcludedRegion(20 * deg, 21 * deg);

   auto* crystals = new MonteCarloObj("crystals");
   crystals->AddObject(copper);
   crystals->AddObject(*data);
   auto* powder = new MonteCarloObj("powder run");
   powder->AddObject(*oxide);
   powder->AddObject(*pattern);
   // The data set belongs to both optimisation objects, so the file has to refer to it from each.
   powder->AddObject(*data);
}

std::string EnvironmentTest::SaveToText()
{
   std::ostringstream os;
   XMLCrystStreamSaveAll(os);
   return MaskDate(os.str());
}

std::string EnvironmentTest::LoadText(const std::string& text, std::string* output)
{
   std::istringstream is(text);
   // Capturing starts before the load, as the load may write to standard output.
   CoutCapture capture;
   const std::string message = XMLCrystStreamLoadAll(is).GetMessage();
   if (output != nullptr)
      *output = capture.str();
   return message;
}

std::string EnvironmentTest::MaskDate(const std::string& text)
{
   const std::string prefix = "<Varnex Date=\"";
   // The date is masked at the very start of the text and nowhere else; text cut before the
   // closing quote comes back as it is.
   if (text.compare(0, prefix.size(), prefix) != 0)
      return text;
   const std::size_t end = text.find('"', prefix.size());
   if (end == std::string::npos)
      return text;
   // The closing quote is at end, so it is kept along with the rest.
   return prefix + "DATE" + text.substr(end);
}

std::string EnvironmentTest::ReadTestData(const std::string& name)
{
   return ReadFile(std::string(VARNEX_TEST_DATA_DIR) + "/xml/" + name);
}

} // namespace VarnexTest
