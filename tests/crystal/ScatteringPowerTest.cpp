/*
 * Checks the scattering power of an element or ion, from the symbol lookup through the factors for
 * each radiation to the registry that all powers share. One symbol selects several tables
 * separately, and a missing entry raises only when that radiation is asked for. Biso and ML Error
 * are reached both as parameters and through getters, with a clock for each kind of change. The
 * registry tests measure against the counts they find at the start, since the registry is global.
 * TestPower opens the protected anisotropic and colour state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/RefParType.h"
#include "core/VarnexException.h"
#include "crystal/AtomicData.h"
#include "crystal/ScatteringPowerAtom.h"
#include "support/ExceptionMessage.h"
#include "support/FakeScatteringData.h"
#include "support/TestSupport.h"

using namespace Varnex;
using VarnexTest::ExceptionMessage;
using VarnexTest::FakeScatteringData;

namespace
{

const std::vector<float> kStol = {0.f, 0.1f, 0.25f, 0.5f, 1.f};

// Gives the tests the protected state that only later features (anisotropic refinement, other
// colour names) set.
class TestPower : public ScatteringPowerAtom
{
public:
   TestPower(const std::string& name, const std::string& symbol) : ScatteringPowerAtom(name, symbol)
   {
   }
   // Takes exactly six values: the diagonal terms 11, 22 and 33 first, then the cross terms
   // beginning with 12. A longer list would write past the end of mBeta, and a shorter one leaves
   // the remaining elements unwritten.
   void SetAnisotropic(std::initializer_list<float> beta)
   {
      mIsIsotropic = false;
      mBeta.Resize(6);
      long i = 0;
      for (float b : beta)
         mBeta(i++) = b;
   }
   // Sets the name alone; the RGB values stay as they were until LookUpColourRGB is called.
   void SetColourName(const std::string& name) { mColourName = name; }
};

} // namespace

TEST(ScatteringPowerAtom, TakesEachDatumFromItsOwnTableRow)
{
   struct Case
   {
      const char* symbol;
      const char* formFactorRow;
      const char* radiusRow;
      int z;
      float bReal;
      const char* colour;
   };
   // The tables fall back independently. Fe+ takes the form factor of neutral Fe but the radius of
   // Fe1+, while Cval has its own form factor and the radius of C. D and H share atomic number 1
   // but not the neutron length, and cu matches in spite of its case.
   const std::vector<Case> cases = {
       {"Fe3+", "Fe3+", "Fe3+", 26, 9.45f, "Orange"}, {"Fe+", "Fe", "Fe1+", 26, 9.45f, "Orange"},
       {"D", "D", "D", 1, 6.671f, "White"},           {"H", "H", "H", 1, -3.739f, "White"},
       {"O2-", "O2-", "O2-", 8, 5.803f, "Red"},       {"Cval", "Cval", "C", 6, 6.646f, "Gray50"},
       {"cu", "Cu", "Cu", 29, 7.718f, "Copper"},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.symbol);
      const ScatteringPowerAtom p("p", c.symbol, 1.5f);
      const FormFactor5GRow& row = *FindFormFactor5G(c.formFactorRow, true);
      for (int i = 0; i < 5; ++i)
      {
         EXPECT_EQ(row.a[i], p.GetFormFactorA()(i));
         EXPECT_EQ(row.b[i], p.GetFormFactorB()(i));
      }
      EXPECT_EQ(row.c, p.GetFormFactorC());
      EXPECT_EQ(FindIonRadius(c.radiusRow, true)->radius, p.GetRadius());
      EXPECT_EQ(c.z, p.GetAtomicNumber());
      EXPECT_EQ(c.z, p.GetDynamicalOccupancyIndex());
      EXPECT_FLOAT_EQ(c.bReal, p.GetNeutronScattLengthReal());
      EXPECT_EQ(c.colour, p.GetColourName());
      // The symbol is kept as given, so cu stays cu even though the data come from the Cu rows.
      EXPECT_EQ(c.symbol, p.GetSymbol());
      EXPECT_EQ(1.5f, p.GetBiso());
   }
   const ScatteringPowerAtom c("C", "C");
   EXPECT_FLOAT_EQ(0.5f, c.GetColourRGB()[0]);
   EXPECT_FLOAT_EQ(0.5f, c.GetColourRGB()[2]);
}

TEST(ScatteringPowerAtom, ScatteringFactorPerRadiation)
{
   const ScatteringPowerAtom fe("Fe3", "Fe3+");
   const FormFactor5GRow& row = *FindFormFactor5G("Fe3+", true);
   const FakeScatteringData xray(kStol, kRadiationXRay, 1.54056f);
   const CrystVector<float> f = fe.GetScatteringFactor(xray);
   ASSERT_EQ(5, f.GetNbElement());
   // EvalFormFactor5G takes s squared, hence the product. The small tolerance allows for rounding
   // between the two ways of evaluating the sum.
   for (long i = 0; i < 5; ++i)
      EXPECT_NEAR(EvalFormFactor5G(row, kStol[i] * kStol[i]), f(i), 2e-5) << kStol[i];
   // Forward scattering is the s = 0 case, which is the first point of kStol.
   EXPECT_NEAR(f(0), fe.GetForwardScatteringFactor(kRadiationXRay), 1e-5);

   const FakeScatteringData neutron(kStol, kRadiationNeutron, 1.54056f);
   const CrystVector<float> b = fe.GetScatteringFactor(neutron);
   // The neutron length does not depend on s, so every point gives the same 9.45.
   for (long i = 0; i < 5; ++i)
      EXPECT_FLOAT_EQ(9.45f, b(i));
   EXPECT_FLOAT_EQ(9.45f, fe.GetForwardScatteringFactor(kRadiationNeutron));

   const FakeScatteringData electron(kStol, kRadiationElectron, 0.02f);
   EXPECT_EQ("ScatteringPowerAtom::GetScatteringFactor(data): Scattering factors not implemented "
             "for electrons yet !!!:",
             ExceptionMessage([&] { fe.GetScatteringFactor(electron); }));
   EXPECT_EQ("ScatteringPowerAtom::GetForwardScatteringFactor(data): Scattering factors not "
             "implemented for electrons yet !!!:",
             ExceptionMessage([&] { fe.GetForwardScatteringFactor(kRadiationElectron); }));
   // Unlike the scattering factor, the resonant terms do not raise for electrons; they are simply
   // zero.
   const CrystMatrix<float> re = fe.GetResonantScattReal(electron);
   EXPECT_EQ(0.f, re(0));
   EXPECT_EQ(0.f, fe.GetResonantScattImag(electron)(0));
}

TEST(ScatteringPowerAtom, ElementWithoutDataForARadiationSaysSo)
{
   // Plutonium has a form factor but no neutron length (and no anomalous table): never
   // phosphorus's.
   const ScatteringPowerAtom pu("Pu", "Pu");
   EXPECT_EQ(94, pu.GetAtomicNumber());
   const FakeScatteringData neutron(kStol, kRadiationNeutron, 1.f);
   EXPECT_NE(std::string::npos, ExceptionMessage([&] { pu.GetScatteringFactor(neutron); })
                                    .find("no neutron scattering length for the symbol \"Pu\""));
   EXPECT_NE(std::string::npos,
             ExceptionMessage([&] { pu.GetForwardScatteringFactor(kRadiationNeutron); })
                 .find("no neutron"));
   const FakeScatteringData xray(kStol, kRadiationXRay, 1.54056f);
   // Near s = 0 the X-ray factor approaches the number of electrons, 94 for plutonium. A mistaken
   // match with phosphorus would give about 15.
   EXPECT_GT(pu.GetScatteringFactor(xray)(0), 90.f);
   EXPECT_EQ(0.f, pu.GetResonantScattReal(xray)(0));
   EXPECT_EQ(0.f, pu.GetResonantScattImag(xray)(0));

   // Construction succeeds without a form factor; the error comes only when the factor is
   // requested.
   const ScatteringPowerAtom es("Es", "Es");
   EXPECT_NE(std::string::npos, ExceptionMessage([&] { es.GetScatteringFactor(xray); })
                                    .find("no X-ray form factor for the symbol \"Es\""));
}

TEST(ScatteringPowerAtom, UnknownSymbolRaisesBeforeAnyChange)
{
   // Init has to check the symbol before it stores anything. The name and Biso passed with each
   // bad symbol differ from the current ones, so a partial update would show, and the clock must
   // stand still as well.
   ScatteringPowerAtom p("Iron", "Fe", 0.7f);
   const RefinableObjClock before = p.GetClock();
   for (const char* symbol : {"Xx", "", "  ", "Q"})
   {
      SCOPED_TRACE(symbol);
      const std::string message = ExceptionMessage([&] { p.Init("Other", symbol, 2.f); });
      EXPECT_NE(std::string::npos, message.find("unknown element or ion symbol")) << message;
      EXPECT_EQ("Iron", p.GetName());
      EXPECT_EQ("Fe", p.GetSymbol());
      EXPECT_EQ(0.7f, p.GetBiso());
      EXPECT_EQ(26, p.GetAtomicNumber());
      EXPECT_EQ("Orange", p.GetColourName());
      EXPECT_FALSE(before < p.GetClock());
   }
   // After the refusals a valid symbol still replaces everything and advances the clock.
   p.Init("Oxide", "O2-", 1.1f);
   EXPECT_EQ("Oxide", p.GetName());
   EXPECT_EQ(8, p.GetAtomicNumber());
   EXPECT_TRUE(before < p.GetClock());
}

TEST(ScatteringPowerAtom, TemperatureFactor)
{
   TestPower p("C", "C");
   // The three lists are h, k and l; read down the last column they give the reflection (-1, 2, 3)
   // used in the anisotropic check.
   const FakeScatteringData data(kStol, kRadiationXRay, 1.f, {1, 0, 2, 1, -1}, {0, 1, 0, 1, 2},
                                 {0, 0, 1, 1, 3});
   // With Biso at 0 the exponent is 0, so the factor is exactly 1 at every point.
   p.SetBiso(0.f);
   for (long i = 0; i < 5; ++i)
      EXPECT_EQ(1.f, p.GetTemperatureFactor(data)(i));
   p.SetBiso(1.5f);
   for (long i = 0; i < 5; ++i)
      EXPECT_FLOAT_EQ(std::exp(-1.5f * kStol[i] * kStol[i]), p.GetTemperatureFactor(data)(i));

   // beta11 h^2 + beta22 k^2 + beta33 l^2 + 2 (beta12 hk + beta13 hl + beta23 kl), by hand for
   // (-1, 2, 3): 0.01 + 0.08 + 0.27 + 2 (-0.004 - 0.003 + 0.006) = 0.358.
   p.SetAnisotropic({0.01f, 0.02f, 0.03f, 0.002f, 0.001f, 0.001f});
   // exp(-0.358) is about 0.699. Using the isotropic formula by mistake would give exp(-1.5) at
   // this point, about 0.223.
   EXPECT_NEAR(std::exp(-0.358), p.GetTemperatureFactor(data)(4), 1e-6);

   // A copy takes the anisotropic state along, and the occupancy index, not the element data.
   TestPower copy("N", "N");
   copy.CopyFrom(p);
   EXPECT_NEAR(std::exp(-0.358), copy.GetTemperatureFactor(data)(4), 1e-6);
   // Index 6 comes from the carbon source, while the atomic number 7 below remains that of the
   // nitrogen target.
   EXPECT_EQ(6, copy.GetDynamicalOccupancyIndex());
   EXPECT_EQ(7, copy.GetAtomicNumber());
}

TEST(ScatteringPowerAtom, ResonantTermsPerRadiation)
{
   const ScatteringPowerAtom cu("Cu", "Cu");
   const FakeScatteringData xray(kStol, kRadiationXRay, 1.54056f);
   float fp, fpp;
   // 12398.4 divided by a wavelength in angstroms gives the energy in eV, here about 8048.
   GetResonantTerms("Cu", 12398.4 / 1.54056, fp, fpp);
   EXPECT_FLOAT_EQ(fp, cu.GetResonantScattReal(xray)(0));
   EXPECT_FLOAT_EQ(fpp, cu.GetResonantScattImag(xray)(0));
   // An independent figure, since the two checks above would also pass if the table function
   // itself were off.
   EXPECT_NEAR(-1.97, fp, 0.01);
   // A single element is returned because the term is the same for all reflections.
   EXPECT_EQ(1, cu.GetResonantScattReal(xray).GetNbRow());
   EXPECT_EQ(1, cu.GetResonantScattReal(xray).GetNbCol());

   // Beyond 30 keV there is no table: no resonant term.
   const FakeScatteringData hard(kStol, kRadiationXRay, 0.4f);
   // 0.4 angstrom corresponds to about 30996 eV, just beyond the end of the table.
   EXPECT_EQ(0.f, cu.GetResonantScattReal(hard)(0));
   EXPECT_EQ(0.f, cu.GetResonantScattImag(hard)(0));

   const ScatteringPowerAtom gd("Gd", "Gd3+");
   const FakeScatteringData neutron(kStol, kRadiationNeutron, 1.f);
   // For neutrons the real part of the length is already returned by GetScatteringFactor, so only
   // the imaginary part appears as a resonant term.
   EXPECT_EQ(0.f, gd.GetResonantScattReal(neutron)(0));
   EXPECT_FLOAT_EQ(-13.82f, gd.GetResonantScattImag(neutron)(0));
}

TEST(ScatteringPowerAtom, ParametersAndClocks)
{
   ScatteringPowerAtom p("Fe", "Fe");
   ASSERT_EQ(2, p.GetNbPar());
   struct Expected
   {
      const char* name;
      float min, max, derivStep, moveStep;
      const RefParType* type;
   };
   // The entries stand in parameter order, because the loop pairs them with GetPar by index.
   const Expected expected[] = {{"Biso", 0.1f, 5.f, 1e-3f, 0.5f, gParTypeIsotropic},
                                {"ML Error", 0.f, 1.f, 1e-4f, 1e-3f, gParTypeScatteringPower}};
   for (long i = 0; i < 2; ++i)
   {
      const RefinablePar& par = p.GetPar(i);
      EXPECT_EQ(expected[i].name, par.GetName());
      EXPECT_EQ(expected[i].min, par.GetMin());
      EXPECT_EQ(expected[i].max, par.GetMax());
      EXPECT_EQ(expected[i].derivStep, par.GetDerivStep());
      EXPECT_EQ(expected[i].moveStep, par.GetMoveStep());
      EXPECT_EQ(expected[i].type, par.GetType());
      EXPECT_TRUE(par.IsLimited());
      EXPECT_TRUE(par.IsFixed());
      EXPECT_TRUE(par.IsUsed());
      EXPECT_FALSE(par.IsPeriodic());
   }

   RefinableObjClock t = p.GetClock();
   p.GetPar("Biso")->SetValue(2.f);
   EXPECT_EQ(2.f, p.GetBiso());
   EXPECT_TRUE(t < p.GetClock());
   // Reading Biso must not count as a change, or whatever depends on the clock would be recomputed
   // after each read.
   t = p.GetClock();
   EXPECT_EQ(2.f, p.GetBiso());
   EXPECT_FALSE(t < p.GetClock());
   p.SetBiso(3.f);
   EXPECT_TRUE(t < p.GetClock());
   EXPECT_EQ(3.f, p.GetPar("Biso")->GetValue());

   // The ML error has a clock of its own. Changing it must leave the main clock alone, so that
   // results which do not depend on it stay valid.
   t = p.GetClockMLError();
   const RefinableObjClock main = p.GetClock();
   p.GetPar("ML Error")->SetValue(0.3f);
   EXPECT_EQ(0.3f, p.GetMLError());
   EXPECT_TRUE(t < p.GetClockMLError());
   EXPECT_FALSE(main < p.GetClock());
}

TEST(ScatteringPowerAtom, PrintsOneLine)
{
   const ScatteringPowerAtom p("Iron3", "Fe3+", 0.45f);
   VarnexTest::CoutCapture out;
   p.Print();
   // Biso is printed with four decimals, so 0.45 becomes 0.4500, and a space precedes the line
   // end.
   EXPECT_EQ("ScatteringPowerAtom (Iron3,Fe3+) :    0.4500 \n", out.str());
}

TEST(ScatteringPower, ColourLookupByExactName)
{
   TestPower p("Cl", "Cl");
   EXPECT_EQ("SeaGreen", p.GetColourName());
   EXPECT_FLOAT_EQ(0.137255f, p.GetColourRGB()[0]);
   EXPECT_FLOAT_EQ(0.556863f, p.GetColourRGB()[1]);
   EXPECT_FLOAT_EQ(0.419608f, p.GetColourRGB()[2]);
   // The stored name differs from the table's SeaGreen only in case. The lookup must fail, report
   // it and fall back to white.
   p.SetColourName("seagreen");
   VarnexTest::CoutCapture out;
   p.LookUpColourRGB();
   EXPECT_EQ("Could not find colour:seagreen for ScatteringPower Cl\n", out.str());
   for (int i = 0; i < 3; ++i)
      EXPECT_EQ(1.f, p.GetColourRGB()[i]);
}

TEST(ScatteringPower, RegistriesAndGlobalIndexReuse)
{
   // Other powers may already be registered, so the checks below compare with these counts and not
   // with fixed numbers.
   const long nbPowers = gAllScatteringPowers.GetNb();
   const long nbAtoms = gAllScatteringPowerAtoms.GetNb();
   auto a = std::make_unique<ScatteringPowerAtom>("A", "C");
   auto b = std::make_unique<ScatteringPowerAtom>("B", "N");
   EXPECT_EQ(nbPowers + 2, gAllScatteringPowers.GetNb());
   EXPECT_EQ(nbAtoms + 2, gAllScatteringPowerAtoms.GetNb());
   EXPECT_EQ(a.get(), &GetScatteringPower(a->GetGlobalIndex()));
   EXPECT_NE(a->GetGlobalIndex(), b->GetGlobalIndex());

   // The index is copied first because a no longer exists after the reset.
   const int freed = a->GetGlobalIndex();
   a.reset();
   EXPECT_EQ(nbPowers + 1, gAllScatteringPowers.GetNb());
   EXPECT_EQ(nbAtoms + 1, gAllScatteringPowerAtoms.GetNb());
   EXPECT_EQ("GetScatteringPower(i):this Scattering power does not exist !!",
             ExceptionMessage([&] { GetScatteringPower(freed); }));
   EXPECT_EQ("GetScatteringPower(i):this Scattering power does not exist !!",
             ExceptionMessage([&] { GetScatteringPower(-1); }));
   // Valid indices end one below the maximum, so the maximum itself is already refused.
   EXPECT_EQ("GetScatteringPower(i):this Scattering power does not exist !!",
             ExceptionMessage([&] { GetScatteringPower(ScatteringPower::kMaxNbScatteringPower); }));
   const ScatteringPowerAtom c("C", "O");
   // The freed index goes to the next power created, while b keeps its own.
   EXPECT_EQ(freed, c.GetGlobalIndex());
}

TEST(ScatteringPower, AtMostAThousandLiveButIndicesNeverRunOut)
{
   std::vector<std::unique_ptr<ScatteringPowerAtom>> powers;
   const long nbBefore = gAllScatteringPowers.GetNb();
   // Powers that already exist count towards the limit, so only the free places are filled.
   while (static_cast<long>(powers.size()) + nbBefore < ScatteringPower::kMaxNbScatteringPower)
      powers.push_back(std::make_unique<ScatteringPowerAtom>());
   EXPECT_EQ("ScatteringPower::ScatteringPower()       Reached maximum number of ScatteringPower "
             "objects (1000!)",
             ExceptionMessage([] { ScatteringPowerAtom extra; }));
   // The constructor that raised must not leave an entry behind in the registry.
   EXPECT_EQ(ScatteringPower::kMaxNbScatteringPower, gAllScatteringPowers.GetNb());
   // A long session: create and delete far more powers than there are indices.
   powers.pop_back();
   // With one place free, 2000 create and delete rounds all have to share it. Without reuse of
   // indices the loop would run out of them early.
   for (int i = 0; i < 2 * ScatteringPower::kMaxNbScatteringPower; ++i)
   {
      powers.push_back(std::make_unique<ScatteringPowerAtom>());
      powers.pop_back();
   }
   powers.clear();
   EXPECT_EQ(nbBefore, gAllScatteringPowers.GetNb());
}

TEST(ScatteringPower, OnePowerIsOneGeneGroup)
{
   ScatteringPowerAtom p("P", "P");
   ScatteringPowerAtom s("S", "S");
   RefinableObj all;
   // The parameters belong to p and s; all only refers to them and must not delete them when it is
   // destroyed.
   all.SetDeleteParamsOnDestroy(false);
   all.AddPar(s);
   all.AddPar(p);
   // Sized after both AddPar calls, since each parameter needs its own slot: two from s, then two
   // from p.
   CrystVector<unsigned int> groups(all.GetNbPar());
   groups = 0;
   unsigned int next = 1;
   // Each call gives one number to both parameters of its power and moves next on. p is asked
   // first and gets 1 although its parameters sit at positions 2 and 3; s gets 2 at positions 0
   // and 1, which leaves next at 3.
   p.GetGeneGroup(all, groups, next);
   s.GetGeneGroup(all, groups, next);
   EXPECT_EQ(3u, next);
   EXPECT_EQ(2u, groups(0));
   EXPECT_EQ(2u, groups(1));
   EXPECT_EQ(1u, groups(2));
   EXPECT_EQ(1u, groups(3));
}
