/*
 * Checks the scattering power that stands for a whole Z-matrix fragment, averaged over
 * orientations. Each test fills a ZScatterer, switches the global power on and takes that power
 * from its first component. The averaged factor is compared with a table of reference values and,
 * for one atom, with a modulus computed from the atom's own power. The last test covers the
 * forward factor and the index used for occupancy corrections.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "crystal/Crystal.h"
#include "crystal/GlobalScatteringPower.h"
#include "crystal/ScatteringPowerAtom.h"
#include "crystal/ZScatterer.h"
#include "support/FakeScatteringData.h"
#include "support/TestSupport.h"

using namespace Varnex;

namespace
{

const float kDegToRad = static_cast<float>(M_PI / 180);

// To be called after SetUseGlobalScatteringPower(true): with an atom's own power in the first
// component, the cast to a reference throws std::bad_cast.
const GlobalScatteringPower& GlobalPowerOf(const ZScatterer& s)
{
   return dynamic_cast<const GlobalScatteringPower&>(*s.GetScatteringComponentList()(0).mpScattPow);
}

class GlobalScatteringPowerTest : public ::testing::Test
{
protected:
   VarnexTest::CoutCapture mQuiet;
};

} // namespace

// The fixture's fragment, averaged over the 729 orientations by cctbx's structure factors.
TEST_F(GlobalScatteringPowerTest, AveragedFactorMatchesDirectStructureFactors)
{
   std::ifstream in(VARNEX_TEST_DATA_DIR "/crystal/global_scattering_power.txt");
   std::string line, word;
   float cell[6] = {};
   std::vector<float> h, k, l, stol, expected;
   // Null until the "cell" line is read, so that line must come before the rows, which add to both
   // the crystal and the scatterer.
   Crystal* crystal = nullptr;
   ZScatterer* s = nullptr;
   while (std::getline(in, line))
   {
      std::istringstream words(line);
      if (line.rfind("cell", 0) == 0)
      {
         words >> word;
         for (float& v : cell)
            words >> v;
         crystal = new Crystal(cell[0], cell[1], cell[2], cell[3] * kDegToRad, cell[4] * kDegToRad,
                               cell[5] * kDegToRad, "P1");
         s = new ZScatterer("Frag", *crystal, 0.3f, 0.4f, 0.5f);
         crystal->AddScatterer(s);
      }
      else if (line.rfind("row", 0) == 0)
      {
         std::string symbol;
         int b, a, d;
         float r, t, p;
         // After the keyword and the symbol come three pairs: bond atom and length, angle atom and
         // angle, dihedral atom and angle. The angles are in degrees in the file and converted for
         // AddAtom().
         words >> word >> symbol >> b >> r >> a >> t >> d >> p;
         ScatteringPowerAtom* power = new ScatteringPowerAtom(symbol, symbol, 1.f);
         crystal->AddScatteringPower(power);
         s->AddAtom(symbol, power, b, r, a, t * kDegToRad, d, p * kDegToRad, 1.f);
      }
      else if (!line.empty() && line[0] != '#')
      {
         // Other lines, unless empty or starting with '#', are reflections: h, k, l,
         // sin(theta)/lambda and the expected factor.
         float values[5];
         for (float& v : values)
            words >> v;
         h.push_back(values[0]);
         k.push_back(values[1]);
         l.push_back(values[2]);
         stol.push_back(values[3]);
         expected.push_back(values[4]);
      }
   }
   // Also catches a data file that could not be opened: the loop then never runs and the pointer
   // is still null.
   ASSERT_NE(s, nullptr);
   ASSERT_EQ(expected.size(), 11u);
   // The scatterer's own orientation and occupancy play no part.
   s->SetPhi(1.f);
   s->SetOccupancy(0.5f);
   s->SetUseGlobalScatteringPower(true);
   // Counted once the test's own crystal exists. The same number at the end shows that computing
   // the average leaves no other crystal registered.
   const long nbCrystal = gAllCrystals.GetNb();
   // Wavelength 0: no resonant terms, as in the reference.
   const VarnexTest::FakeScatteringData data(stol, kRadiationXRay, 0.f, h, k, l);
   const CrystVector<float> f = GlobalPowerOf(*s).GetScatteringFactor(data);
   ASSERT_EQ(f.GetNbElement(), 11);
   // The tolerance is relative, 2 parts in 100000, so weak and strong reflections are held to the
   // same precision.
   for (long i = 0; i < 11; ++i)
      EXPECT_NEAR(f(i), expected[i], 2e-5 * expected[i]) << "reflection " << i;
   EXPECT_EQ(gAllCrystals.GetNb(), nbCrystal);
   delete crystal;
}

// One atom scatters alike in every orientation: the average is its own |F|, resonant terms
// included; the power's temperature factor and resonant terms are neutral.
TEST_F(GlobalScatteringPowerTest, SingleAtomGivesItsOwnModulus)
{
   Crystal crystal(5.f, 6.f, 7.f, "P1");
   ScatteringPowerAtom* fe = new ScatteringPowerAtom("Fe", "Fe", 0.7f);
   crystal.AddScatteringPower(fe);
   ZScatterer* s = new ZScatterer("Single", crystal, 0.1f, 0.2f, 0.3f);
   crystal.AddScatterer(s);
   // The occupancy of 0.75 belongs to the atom inside the fragment, so it must scale the averaged
   // factor, unlike the occupancy of the scatterer as a whole.
   s->AddAtom("Fe1", fe, 0, 0, 0, 0, 0, 0, 0.75f);
   s->SetUseGlobalScatteringPower(true);
   const GlobalScatteringPower& global = GlobalPowerOf(*s);

   const VarnexTest::FakeScatteringData data({0.05f, 0.2f, 0.4f}, kRadiationXRay, 1.5406f,
                                             {1, 2, 0}, {0, -1, 3}, {0, 2, 4});
   const CrystVector<float> f0 = fe->GetScatteringFactor(data);
   const CrystVector<float> t = fe->GetTemperatureFactor(data);
   const float fp = fe->GetResonantScattReal(data)(0);
   const float fpp = fe->GetResonantScattImag(data)(0);
   // Makes sure that the imaginary term is large enough to matter; otherwise the comparison below
   // could pass with that term left out.
   ASSERT_GT(std::fabs(fpp), 1.f);
   const CrystVector<float> f = global.GetScatteringFactor(data);
   for (long i = 0; i < 3; ++i)
   {
      // The modulus of f0 + f' + i f'', scaled by the atom's occupancy and its temperature factor
      // at this reflection.
      const float expected = 0.75f * t(i) * std::hypot(f0(i) + fp, fpp);
      EXPECT_NEAR(f(i), expected, 1e-5f * expected);
   }
   EXPECT_EQ(global.GetTemperatureFactor(data).GetNbElement(), 3);
   // The averaged factor already holds the atom's thermal and resonant terms, so here they must be
   // 1 and 0, or they would count twice.
   EXPECT_FLOAT_EQ(global.GetTemperatureFactor(data)(2), 1.f);
   EXPECT_EQ(global.GetResonantScattReal(data)(0), 0.f);
   EXPECT_EQ(global.GetResonantScattImag(data)(0), 0.f);
   EXPECT_FLOAT_EQ(global.GetRadius(), 3.f);
   EXPECT_EQ(global.GetNbPar(), 0);
}

// The forward factor sums the atoms' (a dummy adds nothing); the occupancy-correction index is
// the power's own, matching no atom type and no other global power.
TEST_F(GlobalScatteringPowerTest, ForwardFactorAndOwnOccupancyIndex)
{
   Crystal crystal(5.f, 6.f, 7.f, "P1");
   ScatteringPowerAtom* o = new ScatteringPowerAtom("O", "O");
   ScatteringPowerAtom* h = new ScatteringPowerAtom("H", "H");
   crystal.AddScatteringPower(o);
   crystal.AddScatteringPower(h);
   ZScatterer* water = new ZScatterer("Water", crystal);
   ZScatterer* other = new ZScatterer("Other", crystal);
   crystal.AddScatterer(water);
   crystal.AddScatterer(other);
   water->AddAtom("O", o, 0, 0, 0, 0, 0, 0, 1.f);
   water->AddAtom("H1", h, 0, 0.96f, 0, 0, 0, 0, 1.f);
   water->AddAtom("H2", h, 0, 0.96f, 1, 1.8f, 0, 0, 1.f);
   // A null power makes this atom a dummy: it has a place in the geometry, but the sum expected
   // below has no term for it.
   water->AddAtom("M", nullptr, 0, 0.2f, 1, 0.9f, 2, 3.1f, 1.f);
   other->AddAtom("O", o, 0, 0, 0, 0, 0, 0, 1.f);
   water->SetUseGlobalScatteringPower(true);
   other->SetUseGlobalScatteringPower(true);
   const GlobalScatteringPower& global = GlobalPowerOf(*water);
   EXPECT_EQ(global.GetName(), "Water_Global");
   EXPECT_EQ(global.GetClassName(), "ScatteringPower");
   // One oxygen and two hydrogens, checked for both radiations because their factors come from
   // different tables.
   for (int radiation : {kRadiationXRay, kRadiationNeutron})
      EXPECT_FLOAT_EQ(global.GetForwardScatteringFactor(radiation),
                      o->GetForwardScatteringFactor(radiation) +
                          2 * h->GetForwardScatteringFactor(radiation));
   const int index = global.GetDynamicalOccupancyIndex();
   // Equal indices would mark two different fragments as identical atoms, and their overlap would
   // then be corrected.
   EXPECT_NE(index, GlobalPowerOf(*other).GetDynamicalOccupancyIndex());
   // For water that sum is 8 + 1 + 1 = 10, which is also the atomic number of neon.
   EXPECT_NE(index, 10); // the sum of the atomic numbers
   // Above every atomic number, so no element can share the index.
   EXPECT_GT(index, 200);
}
