/*
 * Checks what becomes of diffraction objects when the crystal they refer to is destroyed before
 * them. A structure is built, handed to a data set or a powder phase and used for a calculation,
 * so that results exist before the crystal goes. Later requests must raise an exception that
 * mentions "no crystal" instead of returning those results, and a data set that is given a new
 * crystal must compute the same as a fresh one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/VarnexException.h"
#include "diffraction/DiffractionDataSingleCrystal.h"
#include "diffraction/DiffractionTestSupport.h"
#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternDiffraction.h"
#include "support/TestSupport.h"

using namespace Varnex;
using VarnexTest::TestScatteringData;

namespace
{
// The powers are created first because an atom takes a pointer to its power. They go with the
// crystal, which the test that rebuilds a structure on possibly reused addresses relies on.
std::unique_ptr<Crystal> CopperOxide()
{
   auto crystal = VarnexTest::MakeCrystal({4.7f, 3.4f, 5.1f, 90, 99.5f, 90}, "C 1 2/c 1");
   auto* cu = new ScatteringPowerAtom("Cu", "Cu", 0.5f);
   auto* o = new ScatteringPowerAtom("O", "O", 0.7f);
   crystal->AddScatteringPower(cu);
   crystal->AddScatteringPower(o);
   crystal->AddScatterer(new Atom(0.25f, 0.25f, 0.f, "Cu1", cu));
   crystal->AddScatterer(new Atom(0.f, 0.42f, 0.25f, "O1", o));
   return crystal;
}

void Prepare(TestScatteringData& data, Crystal& crystal)
{
   data.Radiation().SetWavelength(1.5406f);
   data.SetCrystal(crystal);
   // Needs the crystal set just before: without one, generating the list raises the "no crystal"
   // exception.
   data.GenHKLFullSpace(0.6f, true);
}

// The message of the VarnexException that the call raises, empty when it raises none.
template <class F> std::string RaisedMessage(F call)
{
   // Other exception types pass through and fail the test. A call that returns normally gives the
   // empty text, in which "no crystal" is not found, so the checks fail then too.
   try
   {
      call();
   }
   catch (const VarnexException& e)
   {
      return e.what();
   }
   return "";
}
} // namespace

TEST(CrystalLifetime, ADestroyedCrystalLeavesItsDataSetsAndTheirCopiesWithoutOne)
{
   // A raised exception saves the environment into the current folder.
   VarnexTest::TempDir dir;
   VarnexTest::CoutCapture quiet;
   auto crystal = CopperOxide();
   auto data = std::make_unique<TestScatteringData>();
   Prepare(*data, *crystal);
   // Produces results while the crystal lives, so the checks below would notice an old result
   // being returned.
   data->GetFhklCalcSq();
   std::unique_ptr<ScatteringData> copy(data->CreateCopy());
   crystal.reset();

   // The cast gives both pointers one type, which the braced list needs.
   for (const ScatteringData* d : {static_cast<ScatteringData*>(data.get()), copy.get()})
   {
      EXPECT_FALSE(d->HasCrystal());
      EXPECT_EQ(0, d->GetSubObjRegistry().GetNb());
      EXPECT_NE(std::string::npos, RaisedMessage([d] { d->GetFhklCalcSq(); }).find("no crystal"));
      EXPECT_NE(std::string::npos, RaisedMessage([d] { d->GetTheta(); }).find("no crystal"));
   }
   EXPECT_NE(std::string::npos,
             RaisedMessage([&data] { data->GenHKLFullSpace(0.5f); }).find("no crystal"));
   // Destroying the data sets must not reach the destroyed crystal (the sanitizer build
   // watches).
   copy.reset();
   data.reset();
}

TEST(CrystalLifetime, AnotherCrystalSetAfterTheFirstWasDestroyedComputesAfresh)
{
   VarnexTest::CoutCapture quiet;
   auto first = CopperOxide();
   TestScatteringData data;
   Prepare(data, *first);
   data.GetFhklCalcSq();
   first.reset();

   // Built after the first one died: its powers may take the freed addresses.
   auto second = CopperOxide();
   // Moving one atom makes this structure differ from the first, so intensities kept from the
   // first would not match.
   second->GetScatterer(1).SetX(0.1f);
   // The reflection list is not generated again; the count check below confirms that it still
   // agrees with a fresh one.
   data.SetCrystal(*second);
   TestScatteringData fresh;
   Prepare(fresh, *second);
   ASSERT_EQ(fresh.GetNbRefl(), data.GetNbRefl());
   const CrystVector<float>& expected = fresh.GetFhklCalcSq();
   const CrystVector<float>& actual = data.GetFhklCalcSq();
   for (long i = 0; i < data.GetNbRefl(); ++i)
      EXPECT_FLOAT_EQ(expected(i), actual(i)) << "reflection " << i;
}

TEST(CrystalLifetime, ObservedDataAndPowderPhasesOfADeletedCrystalSayWhatIsMissing)
{
   VarnexTest::TempDir dir;
   VarnexTest::CoutCapture quiet;
   auto crystal = CopperOxide();
   DiffractionDataSingleCrystal data(*crystal);
   data.SetWavelength(0.71f);
   CrystVector<long> h(2), k(2), l(2);
   CrystVector<float> iobs(2), sigma(2);
   // Assigning a single number fills the whole vector, so the two reflections are 110 and 112.
   h = 1;
   k = 1;
   l = 0;
   l(1) = 2;
   iobs = 10.f;
   sigma = 1.f;
   data.SetHklIobs(h, k, l, iobs, sigma);
   data.SetWeightToInvSigma2(0.f);
   PowderPattern pattern;
   pattern.SetWavelength(1.54f);
   pattern.SetPowderPatternPar(0.2f, 0.002f, 200);
   auto* phase = new PowderPatternDiffraction;
   phase->SetCrystal(*crystal);
   pattern.AddPowderPatternComponent(*phase);
   CrystVector<float> obs(200);
   obs = 5.f;
   pattern.SetPowderPatternObs(obs);
   pattern.Prepare();
   ASSERT_GT(data.GetChi2(), 0.f);
   pattern.GetChi2();
   crystal.reset();

   EXPECT_FALSE(phase->HasCrystal());
   EXPECT_NE(std::string::npos, RaisedMessage([&data] { data.GetChi2(); }).find("no crystal"));
   EXPECT_NE(std::string::npos,
             RaisedMessage([&pattern] { pattern.Prepare(); }).find("no crystal"));
   EXPECT_NE(std::string::npos,
             RaisedMessage([&pattern] { pattern.GetChi2(); }).find("no crystal"));
}
