/*
 * Tests how a data set obtains its reflections: generated from the cell within a theta limit, with
 * or without merging equivalents, or given by SetHKL and then sorted. A crystal has to be attached
 * before either way works, and the wavelength turns the theta limit into a limit on
 * sin(theta)/lambda. Reference files supply the expected lists, while small orthogonal P1 cells
 * are used where the answer can be worked out by hand. Refused calls are checked to leave the list
 * empty.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include "core/VarnexException.h"
#include "diffraction/DiffractionTestSupport.h"
#include "support/TestSupport.h"

using namespace Varnex;
using VarnexTest::TestScatteringData;

namespace
{
using Hkl = std::tuple<long, long, long>;
struct RefRow
{
   double d;
   int multiplicity, epsilon;
};

// The expected lists for one space group. sphere counts the reflections inside the limit without
// (0,0,0), and absent those among them that the symmetry extinguishes. merged treats Friedel mates
// as equivalent, separate does not.
struct HklFixture
{
   std::string symbol;
   VarnexTest::Cell cell;
   float wavelength, thetaMax;
   long sphere, absent;
   std::map<Hkl, RefRow> merged, separate;
};

// Reads the row count stored under the key, then that many lines of \"h k l d multiplicity
// epsilon\". A repeated hkl overwrites the earlier row, which leaves the map shorter than the
// count.
std::map<Hkl, RefRow> ReadRows(VarnexTest::FixtureReader& r, const std::string& key)
{
   const long nb = r.Value<long>(key);
   std::map<Hkl, RefRow> rows;
   for (long i = 0; i < nb; ++i)
   {
      std::istringstream is = r.Next();
      long h, k, l;
      RefRow row;
      is >> h >> k >> l >> row.d >> row.multiplicity >> row.epsilon;
      rows[{h, k, l}] = row;
   }
   return rows;
}

HklFixture ReadHklFixture(const std::string& name)
{
   VarnexTest::FixtureReader r("hkl_" + name + ".txt");
   HklFixture f;
   f.symbol = r.Text("symbol");
   f.cell = VarnexTest::ReadCell(r);
   f.wavelength = r.Value<float>("wavelength");
   // The file gives degrees, GenHKLFullSpace takes radians.
   f.thetaMax = r.Value<float>("theta_max_deg") * 3.14159265358979f / 180.f;
   f.sphere = r.Value<long>("sphere");
   f.absent = r.Value<long>("absent");
   f.merged = ReadRows(r, "friedel_merged");
   f.separate = ReadRows(r, "friedel_separate");
   return f;
}

const char* const kGroups[] = {"P1", "P-1", "P21c", "C2c", "I41a", "R-3H", "Fd-3m"};
} // namespace

// Generated and merged lists against cctbx's orbits, multiplicities, epsilon factors, absences
// and d-spacings, with Friedel mates merged (f'' ignored) and kept apart.
TEST(ReflectionList, GeneratedListsMatchReference)
{
   VarnexTest::CoutCapture capture;
   for (const char* name : kGroups)
   {
      SCOPED_TRACE(name);
      const HklFixture f = ReadHklFixture(name);
      auto crystal = VarnexTest::MakeCrystal(f.cell, f.symbol);
      for (bool ignoreImag : {true, false})
      {
         // A fresh data set for each pass, so nothing carries over from the other Friedel setting.
         TestScatteringData data;
         data.Radiation().SetWavelength(f.wavelength);
         data.SetCrystal(*crystal);
         // Has to precede the generation, since it decides whether Friedel mates are merged.
         data.SetIgnoreImagScattFact(ignoreImag);
         data.GenHKLFullSpace(f.thetaMax, true);
         const std::map<Hkl, RefRow>& ref = ignoreImag ? f.merged : f.separate;
         // Stops here on a different length. The lookup below then also requires the same
         // representative of each orbit as the reference, not just an equivalent one.
         ASSERT_EQ(static_cast<long>(ref.size()), data.GetNbRefl()) << ignoreImag;
         const CrystVector<float>& s = data.GetSinThetaOverLambda();
         for (long i = 0; i < data.GetNbRefl(); ++i)
         {
            const Hkl hkl{data.GetIntH()(i), data.GetIntK()(i), data.GetIntL()(i)};
            const auto it = ref.find(hkl);
            ASSERT_NE(ref.end(), it)
                << std::get<0>(hkl) << " " << std::get<1>(hkl) << " " << std::get<2>(hkl);
            // Bragg's law gives d = 1 / (2 s) with s = sin(theta)/lambda; s = 0.25 means d = 2.
            EXPECT_NEAR(it->second.d, 0.5 / s(i), 1e-5 * it->second.d);
            EXPECT_EQ(it->second.multiplicity, data.GetMultiplicity()(i));
            EXPECT_EQ(it->second.epsilon, data.GetExpectedIntensityFactor()(i));
            if (i > 0)
            {
               EXPECT_LE(s(i - 1), s(i) * (1 + 1e-6f)); // the representative may differ by an ulp
            }
         }
      }
      // Without merging: every reflection of the sphere but (0,0,0) and the absences.
      TestScatteringData data;
      data.Radiation().SetWavelength(f.wavelength);
      data.SetCrystal(*crystal);
      data.GenHKLFullSpace(f.thetaMax, false);
      EXPECT_EQ(f.sphere - f.absent, data.GetNbRefl());
      // Multiplicities of the unmerged-Friedel orbits add up to the number of single reflections,
      // a second count independent of sphere and absent.
      long total = 0;
      for (const auto& [hkl, row] : f.separate)
         total += row.multiplicity;
      EXPECT_EQ(total, data.GetNbRefl());
      const float limit = std::sin(f.thetaMax) / f.wavelength;
      for (long i = 0; i < data.GetNbRefl(); ++i)
      {
         EXPECT_EQ(1, data.GetMultiplicity()(i));
         EXPECT_LT(data.GetSinThetaOverLambda()(i), limit);
         // Strictly positive, which rules out (0,0,0).
         EXPECT_GT(data.GetSinThetaOverLambda()(i), 0.f);
      }
   }
}

TEST(ReflectionList, MessagesRepresentativeAndSorting)
{
   auto crystal = VarnexTest::MakeCrystal({4, 5, 6, 90, 90, 90}, "P1");
   TestScatteringData data;
   data.Radiation().SetWavelength(1.5f);
   data.SetCrystal(*crystal);
   data.SetIgnoreImagScattFact(true);
   std::string out;
   {
      VarnexTest::CoutCapture capture;
      data.GenHKLFullSpace(0.21f, true);
      out = capture.str();
   }
   // sin(0.21)/1.5 = 0.1389 keeps (0,0,1), (0,1,0), (1,0,0), (0,1,1) and (0,1,-1), each
   // merged with its Friedel mate, which has the smaller sign sum or, on a tie, the smaller k.
   EXPECT_EQ("Generating Full HKL list...\nGenerating Full HKL list...Done (kept 5 reflections)\n",
             out);
   // Their s values are 0.083, 0.1, 0.125 and twice 0.130; the next, (1,0,1), has 0.150 and is
   // out. The last two tie, so the loop accepts any order and only the first place is checked
   // afterwards.
   const long expected[5][3] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0, 1, 1}, {0, 1, -1}};
   ASSERT_EQ(5, data.GetNbRefl());
   for (long i = 0; i < 5; ++i)
   {
      bool found = false;
      for (const auto& e : expected)
         found = found || (data.GetIntH()(i) == e[0] && data.GetIntK()(i) == e[1] &&
                           data.GetIntL()(i) == e[2]);
      EXPECT_TRUE(found) << data.GetIntH()(i) << " " << data.GetIntK()(i) << " "
                         << data.GetIntL()(i);
      EXPECT_EQ(2, data.GetMultiplicity()(i));
   }
   EXPECT_EQ(1, data.GetIntL()(0)); // d = 6 comes first

   // SortReflections drops the reflection beyond the limit and (0,0,0), and reports the old
   // positions.
   CrystVector<float> h(4), k(4), l(4);
   h = 0.f;
   k = 0.f;
   l = 0.f;
   h(0) = 2; // s = 0.25
   l(1) = 1; // s = 1/12
   h(3) = 1; // s = 0.125; entry 2 stays (0,0,0)
   data.SetHKL(h, k, l);
   // At 1.5 A the limit is 0.3 / 1.5 = 0.2: entries 1 (0.083) and 3 (0.125) stay, entry 0 (0.25)
   // goes.
   const CrystVector<long> order = data.SortReflections(std::asin(0.2f * 1.5f));
   ASSERT_EQ(2, data.GetNbRefl());
   EXPECT_EQ(2, order.GetNbElement());
   EXPECT_EQ(2, order(0)); // the skipped (0,0,0)
   EXPECT_EQ(1, order(1));
   EXPECT_EQ(1.f, data.GetL()(0));
   EXPECT_EQ(1.f, data.GetH()(1));
}

TEST(ReflectionList, RefusedCalls)
{
   VarnexTest::TempDir dir;
   VarnexTest::CoutCapture capture;
   // The crystal outlives the data set that uses it.
   auto crystal = VarnexTest::MakeCrystal({4, 5, 6, 90, 90, 90}, "P1");
   TestScatteringData data;
   CrystVector<float> h(2), k(2), l(2);
   h = 1.f;
   k = 0.f;
   l = 0.f;
   // Without a crystal there is no cell to compute with, so all three calls are refused.
   EXPECT_THROW(data.SetHKL(h, k, l), VarnexException);
   EXPECT_EQ(0, data.GetNbRefl());
   EXPECT_THROW(data.GenHKLFullSpace(0.5f, true), VarnexException);
   EXPECT_THROW(data.GetSinThetaOverLambda(), VarnexException);

   data.SetCrystal(*crystal);
   EXPECT_THROW(data.GetSinThetaOverLambda(), VarnexException); // no reflections
   CrystVector<float> shortK(1);
   // The three index vectors must have the same length; here k has one entry against two.
   EXPECT_THROW(data.SetHKL(h, shortK, l), VarnexException);
   EXPECT_EQ(0, data.GetNbRefl());
   data.Radiation().SetWavelength(0.005f);
   EXPECT_THROW(data.GenHKLFullSpace(0.5f, true), VarnexException);
   data.Radiation().SetWavelength(1.f);
   EXPECT_THROW(data.GenHKLFullSpace(0.f, true), VarnexException);
   // 1.6 rad lies just above pi/2 = 1.5708, the largest possible theta.
   EXPECT_THROW(data.GenHKLFullSpace(1.6f, true), VarnexException);
   EXPECT_EQ(0, data.GetNbRefl());
   // The texts are searched in the captured output, so a refusal is also printed and not just
   // thrown.
   const std::string text = capture.str();
   EXPECT_NE(std::string::npos,
             text.find(": the wavelength 0.005000 A is too small for a reflection list (at "
                       "least 0.01 A)"));
   EXPECT_NE(std::string::npos,
             text.find(" holds no reflections: sin(theta)/lambda cannot be computed"));
}

TEST(ReflectionList, ListsThatCannotBeBuiltAreRefusedNamingTheCrystal)
{
   VarnexTest::CoutCapture capture;
   // A cell of 1e5 A would need gigabytes: refused before anything is allocated.
   auto huge = VarnexTest::MakeCrystal({1e5f, 10, 10, 90, 90, 90}, "P1");
   huge->SetName("huge");
   TestScatteringData data;
   data.SetCrystal(*huge);
   try
   {
      // At wavelength 1 the indices reach 2 a sin(0.5) = 0.95885 a, rounded up: 95886 for a = 1e5
      // and 10 for the 10 A axes. Counting both signs and zero gives 191773 and 21.
      data.GenHKLFullSpace(0.5f, false);
      ADD_FAILURE() << "no refusal";
   }
   catch (const VarnexException& e)
   {
      const std::string what = e.what();
      EXPECT_NE(std::string::npos,
                what.find("would search 84571893 reflections")) // 191773 x 21 x 21
          << what;
      EXPECT_NE(std::string::npos, what.find("the cell of crystal \"huge\"")) << what;
   }
   EXPECT_EQ(0, data.GetNbRefl());

   // Fits in memory, but too many to group by multiplicity in a human lifetime.
   auto longCell = VarnexTest::MakeCrystal({3000, 10, 10, 90, 90, 90}, "P1");
   longCell->SetName("long");
   data.SetCrystal(*longCell);
   try
   {
      // The sphere holds about 4/3 pi 0.95885^3 times the cell volume of 300000, some 1.11 million
      // reflections, just over the bound that applies when merging.
      data.GenHKLFullSpace(0.5f, true);
      ADD_FAILURE() << "no refusal";
   }
   catch (const VarnexException& e)
   {
      EXPECT_NE(std::string::npos, std::string(e.what()).find("more than the 1000000 a powder"))
          << e.what();
      // Counted without building the list, it is the length the list has before the merge.
      const std::string what = e.what();
      const std::size_t end = what.find(" reflections of crystal \"long\"");
      ASSERT_NE(std::string::npos, end) << what;
      // Takes the word before the phrase: from \"... N reflections of crystal\" it cuts out N,
      // between the previous space and end.
      const std::size_t begin = what.rfind(' ', end - 1) + 1;
      const std::string count = what.substr(begin, end - begin);
      EXPECT_EQ(0, data.GetNbRefl());
      // The same range is accepted without merging, which gives the true length to compare with
      // the number in the message.
      data.GenHKLFullSpace(0.5f, false); // P1: no absence to remove
      EXPECT_EQ(count, std::to_string(data.GetNbRefl()));
      // Three empty vectors clear the list, so the last part starts from no reflections.
      data.SetHKL(CrystVector<float>(0), CrystVector<float>(0), CrystVector<float>(0));
   }
   EXPECT_EQ(0, data.GetNbRefl());

   // A theta range that holds no reflection says so, instead of failing later.
   auto small = VarnexTest::MakeCrystal({3, 3, 3, 90, 90, 90}, "P1");
   small->SetName("small");
   data.SetCrystal(*small);
   try
   {
      // The lowest reflection of a 3 A cube has s = 1/6 = 0.167, far above the limit sin(0.01) =
      // 0.01.
      data.GenHKLFullSpace(0.01f, false);
      ADD_FAILURE() << "no refusal";
   }
   catch (const VarnexException& e)
   {
      EXPECT_NE(std::string::npos,
                std::string(e.what()).find("no reflection of crystal \"small\" lies below theta "
                                           "= 0.572958 deg"))
          << e.what();
   }
}

TEST(ReflectionList, UsedCountFollowsLimit)
{
   auto crystal = VarnexTest::MakeCrystal({10, 10, 10, 90, 90, 90}, "P1");
   TestScatteringData data;
   data.SetCrystal(*crystal);
   CrystVector<float> h(3), k(3), l(3);
   k = 0.f;
   l = 0.f;
   h(0) = 1; // s 0.05
   h(1) = 2; // s 0.10
   h(2) = 3; // s 0.15
   data.SetHKL(h, k, l);
   EXPECT_EQ(3, data.GetNbReflBelowMaxSinThetaOvLambda());
   // A copy taken after the first count, so the comparison below sees only the tick caused by the
   // new limit.
   const RefinableObjClock clock = data.GetClockNbReflBelowMaxSinThetaOvLambda();
   data.SetMaxSinThetaOvLambda(0.12f);
   EXPECT_EQ(2, data.GetNbReflBelowMaxSinThetaOvLambda());
   EXPECT_TRUE(data.GetClockNbReflBelowMaxSinThetaOvLambda() > clock);
   data.SetMaxSinThetaOvLambda(0.01f);
   EXPECT_EQ(0, data.GetNbReflBelowMaxSinThetaOvLambda());
   // Lowering the limit removed nothing from the list: raising it again brings back the full count
   // without a new SetHKL.
   data.SetMaxSinThetaOvLambda(1.f);
   EXPECT_EQ(3, data.GetNbReflBelowMaxSinThetaOvLambda());
}
