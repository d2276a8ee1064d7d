#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <map>
#include <memory>
#include <vector>

#include "core/StructFactorKernels.h"
#include "diffraction/DiffractionTestSupport.h"
#include "support/TestSupport.h"

using namespace Varnex;
using VarnexTest::TestScatteringData;
using Complex = std::complex<double>;

namespace
{
struct TypeRow
{
   std::string symbol;
   float biso;
   double fprime, fsecond;
};

struct AtomRow
{
   std::string label, type;
   float x, y, z, occupancy;
};

struct ReflRow
{
   float h, k, l;
   double d;
   Complex f;
   std::vector<Complex> geom; // per type
};

// A structure of the reference files and its crystal, powers and atoms.
struct Structure
{
   std::string symbol;
   VarnexTest::Cell cell;
   bool neutron;
   float wavelength;
   std::vector<TypeRow> types;
   std::vector<AtomRow> atoms;
   std::vector<ReflRow> refl;
   std::unique_ptr<Crystal> crystal;
   std::vector<ScatteringPowerAtom*> powers;
   std::vector<Atom*> atomObjects;
};

std::unique_ptr<Structure> LoadStructure(const std::string& name)
{
   auto s = std::make_unique<Structure>();
   VarnexTest::FixtureReader r("fhkl_" + name + ".txt");
   s->symbol = r.Text("symbol");
   s->cell = VarnexTest::ReadCell(r);
   s->neutron = r.Text("radiation") == "neutron";
   s->wavelength = r.Value<float>("wavelength");
   const int nbType = r.Value<int>("types");
   for (int t = 0; t < nbType; ++t)
   {
      std::istringstream is = r.Next();
      TypeRow row;
      is >> row.symbol >> row.biso >> row.fprime >> row.fsecond;
      s->types.push_back(row);
   }
   const int nbAtom = r.Value<int>("atoms");
   for (int a = 0; a < nbAtom; ++a)
   {
      std::istringstream is = r.Next();
      AtomRow row;
      is >> row.label >> row.type >> row.x >> row.y >> row.z >> row.occupancy;
      s->atoms.push_back(row);
   }
   const int nbRefl = r.Value<int>("reflections");
   for (int i = 0; i < nbRefl; ++i)
   {
      std::istringstream is = r.Next();
      ReflRow row;
      double re, im;
      is >> row.h >> row.k >> row.l >> row.d >> re >> im;
      row.f = {re, im};
      for (int t = 0; t < nbType; ++t)
      {
         is >> re >> im;
         row.geom.emplace_back(re, im);
      }
      s->refl.push_back(row);
   }
   s->crystal = VarnexTest::MakeCrystal(s->cell, s->symbol);
   for (const TypeRow& t : s->types)
   {
      auto* power = new ScatteringPowerAtom(t.symbol, t.symbol, t.biso);
      s->crystal->AddScatteringPower(power);
      s->powers.push_back(power);
   }
   for (const AtomRow& a : s->atoms)
   {
      int t = 0;
      while (s->types[t].symbol != a.type)
         ++t;
      auto* atom = new Atom(a.x, a.y, a.z, a.label, s->powers[t]);
      atom->SetOccupancy(a.occupancy);
      s->crystal->AddScatterer(atom);
      s->atomObjects.push_back(atom);
   }
   return s;
}

void AttachData(Structure& s, TestScatteringData& data)
{
   if (s.neutron)
      data.Radiation().SetRadiationType(0);
   data.Radiation().SetWavelength(s.wavelength);
   data.SetCrystal(*s.crystal);
   const long n = static_cast<long>(s.refl.size());
   CrystVector<float> h(n), k(n), l(n);
   for (long i = 0; i < n; ++i)
   {
      h(i) = s.refl[i].h;
      k(i) = s.refl[i].k;
      l(i) = s.refl[i].l;
   }
   data.SetHKL(h, k, l);
}

// F from the reference geometric sums and our own form factors and resonant terms: what the
// summation must give whatever the tables hold.
Complex ExpectedFromGeometry(const Structure& s, const TestScatteringData& data, long i,
                             bool ignoreImag)
{
   Complex f = 0;
   for (std::size_t t = 0; t < s.types.size(); ++t)
   {
      const double f0 =
          s.powers[t]->GetScatteringFactor(data)(i) + s.powers[t]->GetResonantScattReal(data)(0);
      const double fs = ignoreImag ? 0. : s.powers[t]->GetResonantScattImag(data)(0);
      f += Complex(f0, fs) * s.refl[i].geom[t];
   }
   return f;
}

// What a perfect float calculation may still miss: 1e-5 of |F| and, for weak reflections, of
// the sum of the moduli of all contributions.
double Tolerance(const Structure& s, const TestScatteringData& data, long i, double relative)
{
   double scale = 0;
   for (std::size_t t = 0; t < s.types.size(); ++t)
   {
      double nb = 0;
      for (const AtomRow& a : s.atoms)
         if (a.type == s.types[t].symbol)
            nb += a.occupancy;
      const double f0 = std::abs(s.powers[t]->GetScatteringFactor(data)(i)) +
                        std::abs(s.powers[t]->GetResonantScattImag(data)(0));
      scale += nb * f0;
   }
   scale *= s.crystal->GetSpaceGroup().GetNbSymmetricPositions();
   return relative * scale;
}

const char* const kStructures[] = {"P1_xray",      "P-1_xray",       "P212121_xray", "P21c_xray",
                                   "C2c_xray",     "I41a_xray",      "R-3H_xray",    "Fd-3m_xray",
                                   "P21c_neutron", "P212121_neutron"};
} // namespace

// F(hkl) against cctbx's direct summation, X-ray with f' and f'' and neutron, in groups with
// and without an inversion centre, centred lattices and a centre off the origin (I41/a and
// Fd-3m in origin choice 1); with f'' left out; with a global Biso.
TEST(StructureFactor, ExactModeMatchesReference)
{
   VarnexTest::CoutCapture capture;
   for (const char* name : kStructures)
   {
      SCOPED_TRACE(name);
      auto s = LoadStructure(name);
      TestScatteringData data;
      AttachData(*s, data);
      for (std::size_t t = 0; t < s->types.size(); ++t)
      {
         // Our tables give cctbx's f' and f'' (the reference used them).
         EXPECT_NEAR(s->types[t].fprime, s->powers[t]->GetResonantScattReal(data)(0), 2e-5);
         EXPECT_NEAR(s->types[t].fsecond, s->powers[t]->GetResonantScattImag(data)(0), 2e-5);
      }
      const CrystVector<float>& re = data.GetFhklCalcReal();
      const CrystVector<float>& im = data.GetFhklCalcImag();
      const CrystVector<float>& sq = data.GetFhklCalcSq();
      for (long i = 0; i < data.GetNbRefl(); ++i)
      {
         const Complex ours(re(i), im(i));
         const double tol = Tolerance(*s, data, i, 1e-5) + 1e-5 * std::abs(s->refl[i].f);
         EXPECT_NEAR(0, std::abs(ours - s->refl[i].f), tol) << "reflection " << i;
         EXPECT_NEAR(0, std::abs(ours - ExpectedFromGeometry(*s, data, i, false)), tol);
         EXPECT_NEAR(std::norm(ours), sq(i), 1e-5 * sq(i) + 1e-6);
         EXPECT_NEAR(s->refl[i].d, 0.5 / data.GetSinThetaOverLambda()(i), 1e-5 * s->refl[i].d);
      }

      data.SetIgnoreImagScattFact(true);
      data.GetPar("Global Biso")->SetValue(0.4f);
      const CrystVector<float>& re2 = data.GetFhklCalcReal();
      const CrystVector<float>& im2 = data.GetFhklCalcImag();
      for (long i = 0; i < data.GetNbRefl(); ++i)
      {
         const double s2 = 0.25 / (s->refl[i].d * s->refl[i].d);
         const Complex expected = ExpectedFromGeometry(*s, data, i, true) * std::exp(-0.4 * s2);
         const Complex ours(re2(i), im2(i));
         EXPECT_NEAR(0, std::abs(ours - expected),
                     Tolerance(*s, data, i, 1e-5) + 1e-5 * std::abs(expected));
      }
   }
}

// With f'' a structure without inversion centre breaks Friedel's law; leaving f'' out
// restores it.
TEST(StructureFactor, FriedelPairsWithAndWithoutResonantTerm)
{
   auto s = LoadStructure("P212121_xray");
   TestScatteringData data;
   AttachData(*s, data);
   std::map<std::tuple<int, int, int>, long> index;
   for (long i = 0; i < data.GetNbRefl(); ++i)
      index[{int(s->refl[i].h), int(s->refl[i].k), int(s->refl[i].l)}] = i;
   int pairs = 0, broken = 0;
   for (bool ignoreImag : {false, true})
   {
      data.SetIgnoreImagScattFact(ignoreImag);
      const CrystVector<float>& sq = data.GetFhklCalcSq();
      for (const auto& [hkl, i] : index)
      {
         const auto mate = index.find({-std::get<0>(hkl), -std::get<1>(hkl), -std::get<2>(hkl)});
         if (mate == index.end())
            continue;
         const float diff = std::fabs(sq(i) - sq(mate->second));
         if (ignoreImag)
            EXPECT_LE(diff, 1e-4f * sq(i) + 1e-4f);
         else
         {
            ++pairs;
            broken += diff > 1e-3f * sq(i) ? 1 : 0;
         }
      }
   }
   EXPECT_GT(pairs, 4);
   EXPECT_GT(broken, pairs / 2);
}

// The fast mode stays within its stated bound of the exact one and is left again at the end
// of the optimisation.
TEST(StructureFactor, FastModeWithinBound)
{
   VarnexTest::CoutCapture capture;
   for (const char* name : {"P1_xray", "P21c_xray", "I41a_xray", "R-3H_xray"})
   {
      SCOPED_TRACE(name);
      auto s = LoadStructure(name);
      TestScatteringData data;
      AttachData(*s, data);
      const CrystVector<float> re = data.GetFhklCalcReal();
      const CrystVector<float> im = data.GetFhklCalcImag();
      data.BeginOptimization(true, false);
      EXPECT_TRUE(data.IsUsingFastCalc());
      const CrystVector<float> fastRe = data.GetFhklCalcReal();
      const CrystVector<float> fastIm = data.GetFhklCalcImag();
      bool anyDifferent = false;
      for (long i = 0; i < data.GetNbRefl(); ++i)
      {
         const double bound =
             Tolerance(*s, data, i, kFastCosError + kFastSinError) + 2e-5 * std::abs(s->refl[i].f);
         EXPECT_NEAR(re(i), fastRe(i), bound);
         EXPECT_NEAR(im(i), fastIm(i), bound);
         anyDifferent = anyDifferent || re(i) != fastRe(i);
      }
      EXPECT_TRUE(anyDifferent);
      data.EndOptimization();
      const CrystVector<float>& again = data.GetFhklCalcReal();
      for (long i = 0; i < data.GetNbRefl(); ++i)
         EXPECT_EQ(re(i), again(i));
   }
}

// Each stage is redone only when one of its inputs changed.
TEST(StructureFactor, StagesFollowTheirClocks)
{
   VarnexTest::CoutCapture capture;
   auto s = LoadStructure("P21c_xray");
   TestScatteringData data;
   AttachData(*s, data);
   const CrystVector<float> first = data.GetFhklCalcReal();
   RefinableObjClock geom = data.GetClockGeomStructFactor();
   RefinableObjClock temp = data.GetClockTemperatureFactor();
   RefinableObjClock scatt = data.GetClockScattFactor();
   RefinableObjClock sf = data.GetClockStructFactor();

   // Nothing changed: nothing recomputed.
   data.GetFhklCalcReal();
   EXPECT_FALSE(data.GetClockStructFactor() > sf);

   // An atom moves: only the geometric sums and the combination.
   s->atomObjects[1]->SetX(s->atoms[1].x + 0.01f);
   const CrystVector<float> moved = data.GetFhklCalcReal();
   EXPECT_TRUE(data.GetClockGeomStructFactor() > geom);
   EXPECT_FALSE(data.GetClockTemperatureFactor() > temp);
   EXPECT_FALSE(data.GetClockScattFactor() > scatt);
   EXPECT_TRUE(data.GetClockStructFactor() > sf);
   EXPECT_NE(first(0), moved(0));
   geom = data.GetClockGeomStructFactor();
   sf = data.GetClockStructFactor();

   // A Biso changes: the per-power factors and the combination, not the geometric sums.
   s->powers[0]->SetBiso(1.5f);
   data.GetFhklCalcReal();
   EXPECT_FALSE(data.GetClockGeomStructFactor() > geom);
   EXPECT_TRUE(data.GetClockTemperatureFactor() > temp);
   EXPECT_TRUE(data.GetClockStructFactor() > sf);
   temp = data.GetClockTemperatureFactor();

   // Both at once (an optimisation that refines Biso and positions): both stages follow.
   s->atomObjects[1]->SetX(s->atoms[1].x);
   s->powers[0]->SetBiso(s->types[0].biso);
   const CrystVector<float>& back = data.GetFhklCalcReal();
   EXPECT_TRUE(data.GetClockGeomStructFactor() > geom);
   EXPECT_TRUE(data.GetClockTemperatureFactor() > temp);
   for (long i = 0; i < data.GetNbRefl(); ++i)
      EXPECT_NEAR(first(i), back(i), 1e-4f * (std::fabs(first(i)) + 1));

   // A new space group redoes the sums although no atom moved.
   const CrystVector<float> inP21c = data.GetFhklCalcReal();
   s->crystal->GetSpaceGroup().ChangeSymbol("P-1");
   const CrystVector<float>& inP1bar = data.GetFhklCalcReal();
   long changed = 0;
   for (long i = 0; i < data.GetNbRefl(); ++i)
      changed += std::fabs(inP21c(i) - inP1bar(i)) > 1e-3f * (std::fabs(inP21c(i)) + 1) ? 1 : 0;
   EXPECT_GT(changed, data.GetNbRefl() / 2);

   // The global Biso reaches only its own factor and the combination.
   geom = data.GetClockGeomStructFactor();
   temp = data.GetClockTemperatureFactor();
   sf = data.GetClockStructFactor();
   data.GetPar("Global Biso")->SetValue(0.2f);
   data.GetFhklCalcReal();
   EXPECT_FALSE(data.GetClockGeomStructFactor() > geom);
   EXPECT_FALSE(data.GetClockTemperatureFactor() > temp);
   EXPECT_TRUE(data.GetClockStructFactor() > sf);
}

// Reflections beyond the sin(theta)/lambda limit cost nothing and read 0; a copy computes the
// same structure factors and keeps the multiplicities.
TEST(StructureFactor, LimitAndCopy)
{
   VarnexTest::CoutCapture capture;
   auto s = LoadStructure("C2c_xray");
   TestScatteringData data;
   data.Radiation().SetWavelength(s->wavelength);
   data.SetCrystal(*s->crystal);
   data.GenHKLFullSpace(0.4f, true);
   const CrystVector<float> all = data.GetFhklCalcSq();
   const long n = data.GetNbRefl();
   const float limit = data.GetSinThetaOverLambda()(n / 2);
   data.SetMaxSinThetaOvLambda(limit);
   const long used = data.GetNbReflBelowMaxSinThetaOvLambda();
   ASSERT_LT(used, n);
   // The sums may be split differently over the vector lanes: weak reflections agree to a
   // fraction of the strongest.
   const float tolerance = 1e-6f * all.GetMax();
   const CrystVector<float>& cut = data.GetFhklCalcSq();
   for (long i = 0; i < n; ++i)
   {
      if (i < used)
         EXPECT_NEAR(all(i), cut(i), tolerance);
      else
      {
         EXPECT_EQ(0.f, cut(i));
         EXPECT_EQ(0.f, data.GetFhklCalcReal()(i));
      }
   }
   data.SetMaxSinThetaOvLambda(10.f);
   std::unique_ptr<ScatteringData> copy(data.CreateCopy());
   ASSERT_EQ(n, copy->GetNbRefl());
   const CrystVector<float>& copied = copy->GetFhklCalcSq();
   for (long i = 0; i < n; ++i)
   {
      EXPECT_EQ(data.GetMultiplicity()(i), copy->GetMultiplicity()(i));
      EXPECT_NEAR(all(i), copied(i), tolerance);
   }
}

// The model-error damping exp(-8 pi^2 e^2 s^2) and the variance eps N F0^2 (1 - M^2), for one
// carbon atom in P-1 (N = 2 positions).
TEST(StructureFactor, ModelErrorDampingAndVariance)
{
   VarnexTest::CoutCapture capture;
   auto crystal = VarnexTest::MakeCrystal({6, 7, 8, 90, 90, 90}, "P-1");
   auto* carbon = new ScatteringPowerAtom("C", "C", 0.f);
   crystal->AddScatteringPower(carbon);
   crystal->AddScatterer(new Atom(0.1f, 0.2f, 0.3f, "C1", carbon));
   TestScatteringData data;
   data.Radiation().SetWavelength(1.f);
   data.SetCrystal(*crystal);
   data.GenHKLFullSpace(0.3f, true);
   const CrystVector<float> plain = data.GetFhklCalcReal();
   EXPECT_EQ(0, data.GetFhklCalcVariance().GetNbElement());
   const float e = 0.1f;
   carbon->GetPar("ML Error")->SetValue(e);
   const CrystVector<float>& damped = data.GetFhklCalcReal();
   const CrystVector<float>& variance = data.GetFhklCalcVariance();
   ASSERT_EQ(data.GetNbRefl(), variance.GetNbElement());
   const CrystVector<float> f0 = carbon->GetScatteringFactor(data);
   for (long i = 0; i < data.GetNbRefl(); ++i)
   {
      const double s = data.GetSinThetaOverLambda()(i);
      const double m = std::exp(-8 * M_PI * M_PI * e * e * s * s);
      EXPECT_NEAR(plain(i) * m, damped(i), 1e-5 * std::fabs(plain(i)) + 1e-6);
      const double f = f0(i) + carbon->GetResonantScattReal(data)(0);
      const double expected = data.GetExpectedIntensityFactor()(i) * 2 * f * f * (1 - m * m);
      EXPECT_NEAR(expected, variance(i), 1e-5 * expected + 1e-6);
   }
}
