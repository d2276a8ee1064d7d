/*
 * Tests a single-crystal data set from input to output: reading or setting reflections, weighting
 * them, comparing them with calculated intensities and printing the result. Many numeric checks
 * rest on one carbon atom seen by neutrons, whose intensity is the same for every reflection, so
 * that scales and costs can be worked out by hand. Observations pass through sorting and weighting
 * to the cost, which refits the scale factor as a side effect, so the order of the cost and scale
 * checks matters. Tests that expect an exception run in a temporary folder, because raising one
 * writes a file into the current folder.
 */
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "core/RefinableObj.h"
#include "core/VarnexException.h"
#include "crystal/Atom.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "diffraction/DiffractionDataSingleCrystal.h"
#include "support/TestSupport.h"

using namespace Varnex;

namespace
{
const std::string kDir = std::string(VARNEX_TEST_DATA_DIR) + "/diffraction/single_crystal/";

// CrystVector is sized and indexed with long, hence the casts from the unsigned vector sizes.
// Passing a braced list keeps the reflections readable in the tests.
CrystVector<long> Longs(const std::vector<long>& values)
{
   CrystVector<long> v(static_cast<long>(values.size()));
   for (std::size_t i = 0; i < values.size(); ++i)
      v(static_cast<long>(i)) = values[i];
   return v;
}

CrystVector<float> Floats(const std::vector<float>& values)
{
   CrystVector<float> v(static_cast<long>(values.size()));
   for (std::size_t i = 0; i < values.size(); ++i)
      v(static_cast<long>(i)) = values[i];
   return v;
}

using Hkl = std::tuple<long, long, long>;

// Per reflection: Iobs, sigma, weight.
std::map<Hkl, std::vector<float>> Observations(const DiffractionDataSingleCrystal& data)
{
   // Keyed by indices, so two data sets compare equal whatever the order of their reflections. A
   // repeated h k l would overwrite its earlier row and make the map smaller than the list.
   std::map<Hkl, std::vector<float>> rows;
   for (long i = 0; i < data.GetNbRefl(); ++i)
      rows[{data.GetIntH()(i), data.GetIntK()(i), data.GetIntL()(i)}] = {
          data.GetIobs()(i), data.GetSigma()(i), data.GetWeight()(i)};
   return rows;
}

void WriteText(const std::string& fileName, const std::string& text)
{
   // The temporary stream is closed at the end of this statement, so the file is complete before
   // an import opens it.
   std::ofstream(fileName) << text;
}

// A carbon atom at the origin of a cubic P1 cell (a = 5), without thermal motion, seen by
// neutrons: F = b(C) = 6.646 fm for every reflection, so every calculated intensity is known.
struct CarbonCrystal
{
   // The last constructor argument of the power is the thermal factor; at 0 the amplitude does not
   // fall off with angle. Neutron scattering has no such fall-off of its own either, which keeps F
   // constant.
   CarbonCrystal() : crystal(5, 5, 5, "P1")
   {
      auto* power = new ScatteringPowerAtom("C", "C", 0.f);
      crystal.AddScatteringPower(power);
      crystal.AddScatterer(new Atom(0, 0, 0, "C1", power));
   }
   Crystal crystal;
};

// Inheriting the crystal instead of holding it beside the data fixes the lifetimes: the base is
// built before the data set and destroyed after it, so the data set has a living crystal
// throughout. The radiation type is changed to 0 for neutrons, as a new data set starts with type
// 1.
struct CarbonData : CarbonCrystal
{
   CarbonData() : data(crystal) { data.SetRadiationType(0); }
   // Observed (h, k, l, Iobs, sigma), sorted and weighted 1/sigma^2.
   void Observe(const std::vector<long>& h, const std::vector<long>& k, const std::vector<long>& l,
                const std::vector<float>& iobs, const std::vector<float>& sigma)
   {
      data.SetHklIobs(Longs(h), Longs(k), Longs(l), Floats(iobs), Floats(sigma));
      // Sorting by sin(theta)/lambda brings reflections of equal value next to each other, which
      // the twin groups need because they are stored as ranges of the list.
      data.SortReflections(-1);
      // SetHklIobs leaves the weights at 0. Without this step no reflection would count in the
      // cost.
      data.SetWeightToInvSigma2(0);
   }
   DiffractionDataSingleCrystal data;
};

constexpr float kF2 = 6.646f * 6.646f;
} // namespace

TEST(DiffractionDataSingleCrystal, RegistersGloballyAndHasOneOption)
{
   VarnexTest::CoutCapture capture;
   {
      CarbonCrystal c;
      DiffractionDataSingleCrystal data(c.crystal);
      // Position 0 together with a count of 1 means this is the sole registered data set. That
      // holds as long as no other live data set exists in the process, so a test that leaks one
      // would break this check.
      EXPECT_EQ(gAllDiffractionDataSingleCrystals.Find(data), 0);
      EXPECT_GE(gTopRefinableObjs.Find(data), 0);
      EXPECT_EQ(data.GetClassName(), "DiffractionDataSingleCrystal");
      ASSERT_EQ(data.GetNbOption(), 1);
      EXPECT_EQ(data.GetOption(0).GetName(), "Twinning correction");
      EXPECT_EQ(data.GetOption(0).GetChoiceName(1), "Sum metrically equivalent reflections");
      EXPECT_EQ(data.GetRadiation().GetRadiationType(), 1);
      EXPECT_EQ(data.GetRadiation().GetWavelength()(0), 1.f);
      EXPECT_EQ(data.GetSubObjRegistry().Find(c.crystal), 0);
      EXPECT_EQ(gAllDiffractionDataSingleCrystals.GetNb(), 1);
   }
   // The inner scope has ended, so the destructor must have removed the entry again.
   EXPECT_EQ(gAllDiffractionDataSingleCrystals.GetNb(), 0);
   EXPECT_NE(capture.str().find("DiffractionDataSingleCrystal::InitRefParList():no parameters !\n"),
             std::string::npos);
}

TEST(DiffractionDataSingleCrystal, ImportHklIobsSortsTheRowsWithTheirObservations)
{
   Crystal crystal(4, 5, 6, "P1");
   VarnexTest::CoutCapture capture;
   DiffractionDataSingleCrystal data(crystal);
   const std::string file = kDir + "iobs_unsorted.hkl";
   data.ImportHklIobs(file, 6, 3);
   EXPECT_NE(capture.str().find("inputing reflections from file : " + file +
                                "\nNumber of reflections to import : 6\nFinished reading data>\n"
                                "Imported HKLIobs, with 6 reflections\nFinished storing data...\n"),
             std::string::npos);
   ASSERT_EQ(data.GetNbRefl(), 6);
   // s = 1/(2d): 001 0.0833, 010 0.1, 100 0.125, 110 0.160, 111 0.1755, 200 0.25.
   const long h[] = {0, 0, 1, 1, 1, 2}, k[] = {0, 1, 0, 1, 1, 0}, l[] = {1, 0, 0, 0, 1, 0};
   const float iobs[] = {250, 0, 100, 50.5f, 12, 400};
   // The limit is 400 x 1e-6 = 0.0004, so the zero intensity of 010 gets weight 2500 instead of a
   // division by zero. The others are weighted 1/Iobs, for example 0.01 for 100.
   const float floor = 400 * 1e-6f;
   for (long i = 0; i < 6; ++i)
   {
      EXPECT_EQ(data.GetIntH()(i), h[i]);
      EXPECT_EQ(data.GetIntK()(i), k[i]);
      EXPECT_EQ(data.GetIntL()(i), l[i]);
      EXPECT_EQ(data.GetIobs()(i), iobs[i]);
      EXPECT_FLOAT_EQ(data.GetSigma()(i), std::sqrt(iobs[i]));
      // A zero intensity is weighted as the floor, one millionth of the largest.
      EXPECT_FLOAT_EQ(data.GetWeight()(i), iobs[i] >= floor ? 1 / iobs[i] : 1 / floor);
      EXPECT_EQ(data.GetMultiplicity()(i), 1);
   }
   EXPECT_TRUE(data.HasObservedData());
}

TEST(DiffractionDataSingleCrystal, ImportHklIobsSigmaSkipsTheHeaderAndWeightsBySigma)
{
   Crystal crystal(4, 5, 6, "P1");
   VarnexTest::CoutCapture capture;
   DiffractionDataSingleCrystal data(crystal);
   data.ImportHklIobsSigma(kDir + "iobs_sigma_header.hkl", 4, 2);
   EXPECT_NE(capture.str().find("Imported HKLIobsSigma, with 4 reflections\n"), std::string::npos);
   // floor = 0.001 x largest sigma = 0.01: a sigma of 0 is weighted 1/floor^2.
   const std::map<Hkl, std::vector<float>> expected = {{{0, 0, 2}, {40, 2, 0.25f}},
                                                       {{1, 0, 0}, {100, 10, 0.01f}},
                                                       {{0, 1, 0}, {25, 0, 1e4f}},
                                                       {{-1, 0, 0}, {9, 3, 1 / 9.f}}};
   // Compared by indices because 100 and -100 have the same sin(theta)/lambda, so their order
   // after sorting is not fixed.
   const std::map<Hkl, std::vector<float>> read = Observations(data);
   ASSERT_EQ(read.size(), expected.size());
   for (const auto& [hkl, values] : expected)
      for (int c = 0; c < 3; ++c)
         EXPECT_FLOAT_EQ(read.at(hkl)[c], values[c]);
   const CrystVector<float>& s = data.GetSinThetaOverLambda();
   // Less-or-equal is needed for that tied pair, which both lie at 1/(2 x 4) = 0.125.
   for (long i = 1; i < data.GetNbRefl(); ++i)
      EXPECT_LE(s(i - 1), s(i));
}

// A file that is short, malformed or missing, or begins with the 0 0 0 that ends a list, leaves
// the data set as it was.
TEST(DiffractionDataSingleCrystal, RefusedImportLeavesTheDataSetUnchanged)
{
   VarnexTest::TempDir dir;
   VarnexTest::CoutCapture capture;
   Crystal crystal(4, 5, 6, "P1");
   DiffractionDataSingleCrystal data(crystal);
   data.ImportHklIobs(kDir + "iobs_unsorted.hkl", 6);
   const std::map<Hkl, std::vector<float>> before = Observations(data);
   WriteText("short.hkl", "1 0 0 10 1\n0 1 0 20 2\n");
   WriteText("bad.hkl", "1 0 0 10 1\n0 1 0 x 2\n0 0 1 5 1\n");
   WriteText("origin.hkl", "0 0 0 20 2\n0 0 1 5 1\n");
   WriteText("zero.hkl", "1 0 0 0\n0 1 0 0\n");
   // Three reflections are asked of each file: the first holds two, the second has a letter in
   // place of an intensity, the third starts with the end marker and the last does not exist.
   const char* sigmaFiles[] = {"short.hkl", "bad.hkl", "origin.hkl", "missing.hkl"};
   for (const char* file : sigmaFiles)
   {
      EXPECT_THROW(data.ImportHklIobsSigma(file, 3), VarnexException) << file;
      // Exact comparison is right here, since a refused import must not have touched or recomputed
      // a single value.
      EXPECT_EQ(Observations(data), before) << file;
   }
   try
   {
      // This file reads without error, but the weight floor is a fraction of the largest
      // intensity. With both intensities 0 the floor is 0 too, and the import has to be refused
      // after reading.
      data.ImportHklIobs("zero.hkl", 2);
      FAIL();
   }
   catch (const VarnexException& e)
   {
      EXPECT_STREQ(e.what(), "DiffractionDataSingleCrystal::ImportHklIobs() : zero.hkl: no "
                             "intensity is positive, so no weight can be given");
   }
   EXPECT_EQ(Observations(data), before);
   EXPECT_EQ(capture.str().find("Imported HKLIobsSigma"), std::string::npos);

   // A data set without a crystal refuses even a well-formed file and stays empty.
   DiffractionDataSingleCrystal orphan;
   EXPECT_THROW(orphan.ImportHklIobs(kDir + "iobs_unsorted.hkl", 6), VarnexException);
   EXPECT_EQ(orphan.GetNbRefl(), 0);
   EXPECT_FALSE(orphan.HasObservedData());
}

TEST(DiffractionDataSingleCrystal, SetHklIobsRefusesMismatchedVectorsAndTheOrigin)
{
   VarnexTest::TempDir dir;
   VarnexTest::CoutCapture capture;
   CarbonData c;
   c.data.SetHklIobs(Longs({1, 0}), Longs({0, 1}), Longs({0, 0}), Floats({4, 9}), Floats({2, 3}));
   EXPECT_NE(capture.str().find("Changed HKL list, with 2 reflections\n"), std::string::npos);
   // Setting observations does not weight them, although their sigmas are known; weighting is a
   // separate call.
   EXPECT_EQ(c.data.GetWeight()(0), 0.f);
   EXPECT_THROW(
       c.data.SetHklIobs(Longs({1, 0}), Longs({0, 1}), Longs({0, 0}), Floats({4}), Floats({2, 3})),
       VarnexException);
   // The vectors have equal lengths this time; the second reflection is 0 0 0, which is refused on
   // its own account.
   EXPECT_THROW(c.data.SetHklIobs(Longs({1, 0}), Longs({0, 0}), Longs({0, 0}), Floats({4, 9}),
                                  Floats({2, 3})),
                VarnexException);
   // One weight for two reflections is refused. The checks that follow show that the list and
   // intensities of the accepted call are still in place.
   EXPECT_THROW(c.data.SetWeight(Floats({1})), VarnexException);
   EXPECT_EQ(c.data.GetNbRefl(), 2);
   EXPECT_EQ(c.data.GetIobs()(1), 9.f);
}

// Carbon at the origin: Icalc = scale x 44.169316 for every reflection. Three reflections,
// Iobs 40, 50, 30 with sigmas 2, 5, 1, so weights 1/4, 1/25, 1.
//   Rw fit: k = sum w c o / sum w c^2 -> scale x F2 = sum w o / sum w = 42/1.29 = 32.558...
//   R fit: scale x F2 = mean Iobs = 40.
TEST(DiffractionDataSingleCrystal, CostsAndScaleFitsAgainstHandCalculation)
{
   VarnexTest::CoutCapture capture;
   CarbonData c;
   c.Observe({1, 1, 0}, {0, 1, 0}, {0, 0, 2}, {40, 50, 30}, {2, 5, 1});
   const std::map<Hkl, float> iobs = {{{1, 0, 0}, 40}, {{1, 1, 0}, 50}, {{0, 0, 2}, 30}};
   const std::map<Hkl, float> weight = {{{1, 0, 0}, 0.25f}, {{1, 1, 0}, 0.04f}, {{0, 0, 2}, 1}};
   EXPECT_EQ(c.data.GetScaleFactor(), 1.f);
   for (long i = 0; i < 3; ++i)
      EXPECT_FLOAT_EQ(c.data.GetIcalc()(i), kF2);

   // Computes the expected values in double precision for one calculated intensity shared by the
   // three reflections. It takes the scaled intensity, so the same code serves for scale 1 and for
   // both fitted scales. Results come back through the reference arguments, which lets a check
   // call it and then pick one value with the comma operator.
   auto sums = [&](double calc, double& chi2, double& rw, double& r)
   {
      double wd = 0, wo = 0, d2 = 0, o2 = 0;
      for (const auto& [hkl, o] : iobs)
      {
         const double w = weight.at(hkl);
         wd += w * (calc - o) * (calc - o);
         wo += w * o * o;
         d2 += (calc - o) * (calc - o);
         o2 += o * o;
      }
      chi2 = wd;
      rw = std::sqrt(wd / wo);
      r = std::sqrt(d2 / o2);
   };
   double chi2, rw, r;
   sums(kF2, chi2, rw, r);
   // These two factors use the scale as it stands, so they are checked while it is still 1. The
   // expected Rw is sqrt(206.475 / 1400) = 0.384 and R is sqrt(252.15 / 5000) = 0.2246. Asking for
   // the cost first would change the scale and both values.
   EXPECT_NEAR(c.data.GetRw(), rw, 1e-6 * rw);
   EXPECT_NEAR(c.data.GetR(), r, 1e-6 * r);

   // The cost is taken at the scale that fits the current intensities best.
   const double bestRw = (0.25 * 40 + 0.04 * 50 + 1 * 30) / 1.29;
   // The minimum is 1400 - 42^2 / 1.29 = 32.558. With these numbers it happens to equal the fitted
   // intensity, so the two checks must not be taken for the same quantity.
   EXPECT_NEAR(c.data.GetChi2(), (sums(bestRw, chi2, rw, r), chi2), 1e-5 * chi2);
   // Reading the cost has moved the scale from 1 to 32.558 / 44.169 = 0.737.
   EXPECT_NEAR(c.data.GetScaleFactor() * kF2, bestRw, 1e-5 * bestRw);
   EXPECT_FLOAT_EQ(c.data.GetLogLikelihood(), c.data.GetChi2());

   // This fit ignores the weights and leaves its own scale behind, 40 / 44.169 = 0.906. The
   // remaining differences are 0, 10 and 10, giving R = sqrt(200 / 5000) = 0.2.
   EXPECT_NEAR(c.data.GetBestRFactor(), (sums(40, chi2, rw, r), r), 1e-5 * r);
   EXPECT_NEAR(c.data.GetScaleFactor() * kF2, 40, 1e-4);
   EXPECT_NEAR(c.data.GetIcalc()(0), 40, 1e-4);
   // Goes back from the unweighted to the weighted fit, which shows that the result does not
   // depend on the scale it starts from.
   c.data.FitScaleFactorForRw();
   EXPECT_NEAR(c.data.GetScaleFactor() * kF2, bestRw, 1e-4);

   EXPECT_EQ(c.data.GetNbLSQFunction(), 1u);
   // Addresses are compared, not values: the least-squares interface must hand out the data set's
   // own vectors, not copies.
   EXPECT_EQ(&c.data.GetLSQObs(0), &c.data.GetIobs());
   EXPECT_EQ(&c.data.GetLSQWeight(0), &c.data.GetWeight());
   EXPECT_EQ(&c.data.GetLSQCalc(0), &c.data.GetIcalc());
}

// The scale behind the cost is always fitted on the structure as it is now, so the cost of a
// configuration does not depend on the configurations tried before it.
TEST(DiffractionDataSingleCrystal, Chi2FollowsTheCurrentStructureAndTheWeights)
{
   VarnexTest::CoutCapture capture;
   CarbonData c;
   // With carbon alone, moving the atom would change phases but no intensity. A second atom makes
   // the intensities depend on the distance between the two, so a move shows in the cost.
   auto* oxygen = new ScatteringPowerAtom("O", "O", 0.f);
   c.crystal.AddScatteringPower(oxygen);
   auto* atom = new Atom(0.3f, 0.1f, 0.2f, "O1", oxygen);
   c.crystal.AddScatterer(atom);
   c.Observe({1, 0, 0, 1, 1, 2}, {0, 1, 0, 1, 0, 1}, {0, 0, 1, 0, 1, 1}, {40, 50, 30, 20, 10, 60},
             {2, 5, 1, 2, 1, 3});

   auto bestChi2 = [&]()
   {
      // min over k of sum w (k F2 - o)^2 = sum w o^2 - (sum w F2 o)^2 / sum w F2^2.
      const CrystVector<float>& f2 = c.data.GetFhklCalcSq();
      // These intensities carry no scale factor, so the expected minimum is independent of the
      // scale the data set last fitted.
      double wo2 = 0, wfo = 0, wf2 = 0;
      for (long i = 0; i < c.data.GetNbRefl(); ++i)
      {
         const double w = c.data.GetWeight()(i), o = c.data.GetIobs()(i);
         wo2 += w * o * o;
         wfo += w * f2(i) * o;
         wf2 += w * f2(i) * f2(i);
      }
      return wo2 - wfo * wfo / wf2;
   };
   const float first = c.data.GetChi2();
   EXPECT_NEAR(first, bestChi2(), 1e-4 * first);
   atom->GetPar(0).SetValue(0.35f);
   const float moved = c.data.GetChi2();
   // Guards the next check, which would prove little if the move had left the cost as it was.
   EXPECT_NE(moved, first);
   EXPECT_NEAR(moved, bestChi2(), 1e-4 * moved);
   // Back at the starting coordinate, the cost must return to its first value. A scale kept from
   // the moved structure would leave it too high.
   atom->GetPar(0).SetValue(0.3f);
   EXPECT_FLOAT_EQ(c.data.GetChi2(), first);

   // New weights change the cost at once.
   CrystVector<float> w = c.data.GetWeight();
   // Doubling every weight leaves the best scale where it is and doubles the cost, so the expected
   // value is exactly twice the first. The vector is a copy, and the data set changes when it is
   // handed back below.
   w *= 2.f;
   c.data.SetWeight(w);
   EXPECT_NEAR(c.data.GetChi2(), 2 * first, 1e-4 * first);
   c.data.SetWeightToInvSigma2(0);
   EXPECT_NEAR(c.data.GetChi2(), first, 1e-4 * first);
}

TEST(DiffractionDataSingleCrystal, SigmaAndWeightRules)
{
   VarnexTest::CoutCapture capture;
   CarbonData c;
   c.Observe({1, 1, 0, 1}, {0, 1, 0, 1}, {0, 0, 2, 1}, {400, 25, 0, -9}, {10, 0.05f, 0, 1});
   // Weight 0 below 1 % of the largest sigma (and for a sigma of 0).
   c.data.SetWeightToInvSigma2(0.01f);
   // The largest sigma is 10, so the limit is 0.1: sigmas 10 and 1 give weights 0.01 and 1, while
   // 0.05 and 0 give 0.
   for (long i = 0; i < 4; ++i)
   {
      // The list was sorted, so the expected weight is derived from the sigma at the same
      // position, not from the order of the input.
      const float s = c.data.GetSigma()(i);
      EXPECT_FLOAT_EQ(c.data.GetWeight()(i), s >= 0.1f ? 1 / (s * s) : 0.f) << i;
   }
   c.data.SetSigmaToSqrtIobs();
   for (long i = 0; i < 4; ++i)
      EXPECT_FLOAT_EQ(c.data.GetSigma()(i), std::sqrt(std::fabs(c.data.GetIobs()(i))));
   // The sigmas are now 20, 5, 3 and 0. With a limit of 0 the last one is not cut off by it, and
   // must still not lead to an infinite weight.
   c.data.SetWeightToInvSigma2(0);
   for (long i = 0; i < 4; ++i)
      EXPECT_TRUE(std::isfinite(c.data.GetWeight()(i)));
}

// The twin groups gather reflections at the same sin(theta)/lambda: in the cubic cell 100, 010
// and 001 form one group, 110 and 101 another, 200 a third. Group weights are 1/sum sigma^2.
TEST(DiffractionDataSingleCrystal, TwinningSumsMetricallyEquivalentReflections)
{
   VarnexTest::CoutCapture capture;
   CarbonData c;
   c.Observe({1, 0, 0, 1, 1, 2}, {0, 1, 0, 1, 0, 0}, {0, 0, 1, 0, 1, 0}, {10, 20, 30, 40, 50, 60},
             {1, 2, 2, 3, 4, 5});
   c.data.GetTwinningOption().SetChoice(1);
   // The groups are built when the cost is requested, so this call has to come before the group
   // ends are read.
   const float chi2 = c.data.GetChi2();
   const CrystVector<long>& ends = c.data.GetTwinGroupEnd();
   ASSERT_EQ(ends.GetNbElement(), 3);
   // Each end is one past the last member: the groups cover positions 0 to 2, 3 to 4 and 5.
   EXPECT_EQ(ends(0), 3);
   EXPECT_EQ(ends(1), 5);
   EXPECT_EQ(ends(2), 6);
   // Groups: Iobs 60, 90, 60; Icalc 3, 2, 1 x F2; weights 1/9, 1/25, 1/25.
   const double o[] = {60, 90, 60}, n[] = {3, 2, 1}, w[] = {1 / 9., 1 / 25., 1 / 25.};
   // The same minimum as for single reflections, with the group sums in place of the intensities:
   // wnn = 1.2, wno = 29.6 and woo = 868. The scaled intensity is 29.6 / 1.2 = 24.67 and the cost
   // 868 - 29.6^2 / 1.2 = 137.87.
   double wnn = 0, wno = 0, woo = 0;
   for (int g = 0; g < 3; ++g)
   {
      wnn += w[g] * n[g] * n[g];
      wno += w[g] * n[g] * o[g];
      woo += w[g] * o[g] * o[g];
   }
   EXPECT_NEAR(chi2, woo - wno * wno / wnn, 1e-4 * chi2);
   EXPECT_NEAR(c.data.GetScaleFactor() * kF2, wno / wnn, 1e-4);

   // Back to single reflections: the scale is refitted for them.
   c.data.GetTwinningOption().SetChoice(0);
   // Switching the option is not enough by itself; this call refits the scale. The scaled
   // intensity becomes 32.47 / 1.714 = 18.95, well apart from the 24.67 of the groups, so a scale
   // left over would be noticed.
   c.data.GetChi2();
   EXPECT_NEAR(c.data.GetScaleFactor() * kF2,
               (10 / 1. + 20 / 4. + 30 / 4. + 40 / 9. + 50 / 16. + 60 / 25.) /
                   (1 + 1 / 4. + 1 / 4. + 1 / 9. + 1 / 16. + 1 / 25.),
               1e-3);
   c.data.GetTwinningOption().SetChoice(1);

   // Sigmas set anew regroup the weights; a lower sin(theta)/lambda limit drops the last group.
   c.data.SetSigmaToSqrtIobs();
   // The squared sigmas now equal the intensities, so the group weights become 1/60, 1/90 and 1/60
   // without a call that sets the weights.
   EXPECT_NE(c.data.GetChi2(), chi2);
   // The limit lies between 0.1414 for 110 and 0.2 for 200, so the first two groups remain whole.
   c.data.SetMaxSinThetaOvLambda(0.15f);
   c.data.GetChi2();
   EXPECT_EQ(c.data.GetTwinGroupEnd().GetNbElement(), 2);
   EXPECT_EQ(c.data.GetTwinGroupEnd()(1), 5);
}

// Also after observations: they belonged to the former list.
TEST(DiffractionDataSingleCrystal, GeneratedListHasNoObservations)
{
   VarnexTest::CoutCapture capture;
   CarbonData c;
   c.Observe({1, 1, 0}, {0, 1, 0}, {0, 0, 2}, {40, 50, 30}, {2, 5, 1});
   // Generating a list replaces the observed one, so the vectors must take its new length as well.
   c.data.GenHKLFullSpace(0.3f, false);
   ASSERT_GT(c.data.GetNbRefl(), 0);
   EXPECT_FALSE(c.data.HasObservedData());
   EXPECT_EQ(c.data.GetIobs().GetNbElement(), c.data.GetNbRefl());
   // Without observations the vectors hold fixed filler values: 100 for the intensity, 1 for sigma
   // and 1 for the weight.
   EXPECT_EQ(c.data.GetIobs()(0), 100.f);
   EXPECT_EQ(c.data.GetSigma()(0), 1.f);
   EXPECT_EQ(c.data.GetWeight()(0), 1.f);
   // The filler values must not count as a misfit: at scale 1 the calculated intensity is 44.17,
   // not 100, yet the cost and both factors are 0.
   EXPECT_EQ(c.data.GetChi2(), 0.f);
   EXPECT_EQ(c.data.GetR(), 0.f);
   EXPECT_EQ(c.data.GetRw(), 0.f);
}

TEST(DiffractionDataSingleCrystal, CopyKeepsObservationsAndTwinningChoice)
{
   VarnexTest::CoutCapture capture;
   CarbonData c;
   c.Observe({1, 1, 0}, {0, 1, 0}, {0, 0, 2}, {40, 50, 30}, {2, 5, 1});
   c.data.GetTwinningOption().SetChoice(1);
   // Taken before the copy is made and with twinning on, so a copy that lost the option or the
   // weights would give another cost.
   const float chi2 = c.data.GetChi2();
   DiffractionDataSingleCrystal* copy = c.data.CreateCopy();
   EXPECT_EQ(gAllDiffractionDataSingleCrystals.GetNb(), 2);
   EXPECT_EQ(copy->GetTwinningOption().GetChoice(), 1);
   EXPECT_EQ(Observations(*copy), Observations(c.data));
   EXPECT_EQ(copy->GetRadiation().GetRadiationType(), 0);
   EXPECT_FLOAT_EQ(copy->GetChi2(), chi2);
   // The caller owns the copy. Deleting it must remove its own registry entry and leave that of
   // the source.
   delete copy;
   EXPECT_EQ(gAllDiffractionDataSingleCrystals.GetNb(), 1);
}

TEST(DiffractionDataSingleCrystal, LowAngleDataOnlyIsNotAvailable)
{
   VarnexTest::TempDir dir;
   VarnexTest::CoutCapture capture;
   CarbonData c;
   try
   {
      c.data.SetUseOnlyLowAngleData(true);
      FAIL();
   }
   catch (const VarnexException& e)
   {
      EXPECT_STREQ(e.what(), "DiffractionDataSingleCrystal::SetUseOnlyLowAngleData() : not yet "
                             "implemented for DiffractionDataSingleCrystal.");
   }
}

// 100 (s = 0.1), 110 (s = 0.1414214) and 002 (s = 0.2) at 1 A: theta = 5.7392, 8.1301, 11.5370
// degrees; F = 6.646 + 0i; Icalc = 44.1693 at scale 1.
TEST(DiffractionDataSingleCrystal, ListingsByteExact)
{
   VarnexTest::TempDir dir;
   CarbonData c;
   {
      // Captures the messages of the setup separately, so that the listings compared below contain
      // nothing but their own output.
      VarnexTest::CoutCapture quiet;
      c.Observe({1, 1, 0}, {0, 1, 0}, {0, 0, 2}, {40, 50, 30}, {2, 5, 1});
      c.data.SetName("carbon");
   }
   {
      VarnexTest::CoutCapture capture;
      c.data.PrintObsCalcData();
      EXPECT_EQ(capture.str(),
                "DiffractionData : carbon\n"
                " Scale Factor : 1\n"
                "Number of observed reflections : 3\n"
                "       H        K        L     Iobs        Sigma       Icalc        multiplicity "
                "    Theta      SiThSL       Re(F)     Im(F)    Weight\n"
                "       1        0        0      40.0000       2.0000      44.1693       1.0000 "
                "      5.7392       0.1000       6.6460       0.0000       0.2500 \n"
                "       1        1        0      50.0000       5.0000      44.1693       1.0000 "
                "      8.1301       0.1414       6.6460       0.0000       0.0400 \n"
                "       0        0        2      30.0000       1.0000      44.1693       1.0000 "
                "     11.5370       0.2000       6.6460       0.0000       1.0000 \n");
   }
   {
      VarnexTest::CoutCapture capture;
      c.data.PrintObsData();
      EXPECT_EQ(capture.str(),
                "DiffractionData : carbon\n"
                "Number of observed reflections : 3\n"
                "       H        K        L     Iobs        Sigma       sin(theta)/lambda)\n"
                "3\n3\n3\n3\n3\n3\n"
                "       1        0        0      40.0000       2.0000       0.1000 \n"
                "       1        1        0      50.0000       5.0000       0.1414 \n"
                "       0        0        2      30.0000       1.0000       0.2000 \n");
   }
   c.data.SaveHKLIobsIcalc("obs.txt");
   EXPECT_EQ(
       VarnexTest::ReadFile("obs.txt"),
       "#    H        K        L      Iobs   Icalc    theta sin(theta)/lambda  Re(F)   Im(F)\n"
       "       1        0        0      40.0000      44.1693       5.7392       0.1000 "
       "      6.6460       0.0000 \n"
       "       1        1        0      50.0000      44.1693       8.1301       0.1414 "
       "      6.6460       0.0000 \n"
       "       0        0        2      30.0000      44.1693      11.5370       0.2000 "
       "      6.6460       0.0000 \n");

   CarbonData generated;
   {
      VarnexTest::CoutCapture quiet;
      // The limit of 0.105 admits 100 at 0.1 but not 110 at 0.1414. The list is generated, not
      // observed, so the saved file has no Iobs column.
      generated.data.GenHKLFullSpace(0.105f, false);
   }
   generated.data.SaveHKLIobsIcalc("calc.txt");
   const std::string calc = VarnexTest::ReadFile("calc.txt");
   // The heading is compared exactly, whereas the row for 100 is searched for, since its place in
   // the generated list is not assumed.
   EXPECT_EQ(calc.substr(0, calc.find('\n') + 1),
             "#    H        K        L      Icalc    theta  sin(theta)/lambda  Re(F)   Im(F)\n");
   EXPECT_NE(calc.find("       1        0        0      44.1693       5.7392       0.1000 "
                       "      6.6460       0.0000 \n"),
             std::string::npos);

   VarnexTest::CoutCapture capture;
   try
   {
      c.data.SaveHKLIobsIcalc("no/such/folder/out.txt");
      FAIL();
   }
   catch (const VarnexException& e)
   {
      // The part in brackets is the system's own text for a missing path, so this comparison
      // depends on the platform's wording.
      EXPECT_STREQ(e.what(), "DiffractionDataSingleCrystal::SaveHKLIobsIcalc() : Error opening "
                             "file for output:no/such/folder/out.txt (No such file or "
                             "directory)");
   }
}
