/*
 * Exercises reading and writing a single-crystal data set as XML: the exact text written, the
 * reflections and values kept, and the problems reported. The small builders wrap rows in a list
 * and a list in an element named sx; Read feeds such text to a data set and returns what was
 * reported, and Write gives the data set's text back. Several tests close the loop by writing
 * again what they have just read, so that equal text stands for equal state. A text with a Crystal
 * attribute needs that crystal to exist first, because it is looked up by name during the read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "EnvironmentTestSupport.h"
#include "core/Random.h"
#include "core/VarnexException.h"
#include "core/XMLCrystTag.h"
#include "crystal/Crystal.h"
#include "diffraction/DiffractionDataSingleCrystal.h"
#include "support/TestSupport.h"

using namespace Varnex;
using VarnexTest::CoutCapture;

namespace
{
class SingleCrystalXMLTest : public VarnexTest::EnvironmentTest
{
};

using Hkl = std::tuple<long, long, long>;

// Compared exactly, with no tolerance: a value must come through the text and the sort unchanged.
struct Observation
{
   float iobs, sigma, weight;
   bool operator==(const Observation&) const = default;
};

std::string Write(const DiffractionDataSingleCrystal& data)
{
   return VarnexTest::WriteElement(data);
}

std::string Read(DiffractionDataSingleCrystal& data, const std::string& text)
{
   return VarnexTest::ReadElement(data, text);
}

std::string Element(const std::string& attributes, const std::string& children)
{
   return "<DiffractionDataSingleCrystal Name=\"sx\"" + attributes + ">" + children +
          "</DiffractionDataSingleCrystal>";
}

std::string List(const std::string& rows)
{
   return "<HKLIobsSigmaWeightList>" + rows + "</HKLIobsSigmaWeightList>";
}

// Keyed by indices, so that two data sets compare equal whatever the order of their reflections.
// Two reflections with the same indices would collapse into the last one, so the rows under test
// must be distinct.
std::map<Hkl, Observation> Observations(const DiffractionDataSingleCrystal& data)
{
   std::map<Hkl, Observation> obs;
   for (long i = 0; i < data.GetNbRefl(); ++i)
      obs[{data.GetIntH()(i), data.GetIntK()(i), data.GetIntL()(i)}] = {
          data.GetIobs()(i), data.GetSigma()(i), data.GetWeight()(i)};
   return obs;
}
} // namespace

TEST_F(SingleCrystalXMLTest, LayoutOfADataSetWithItsCrystalRadiationAndReflections)
{
   CoutCapture quiet;
   Crystal& crystal = VarnexTest::MakeCopperCrystal("C1");
   auto* data = new DiffractionDataSingleCrystal(crystal);
   data->SetName("sx");
   data->SetWavelength(0.71f);
   CrystVector<long> h(2), k(2), l(2);
   CrystVector<float> iobs(2), sigma(2), weight(2);
   // Assigning one number fills the whole vector; with k(1) then set to 1, the two reflections are
   // 1 0 0 and 1 1 0.
   h = 1;
   k = 0;
   l = 0;
   k(1) = 1;
   iobs(0) = 10.5f;
   iobs(1) = 1234567.f;
   sigma(0) = 1.f;
   sigma(1) = 0.1f;
   weight(0) = 0.25f;
   weight(1) = 3.f;
   data->SetHklIobs(h, k, l, iobs, sigma);
   // The weights 0.25 and 3 differ from 1/sigma^2, which would be 1 and 100, so the expected rows
   // show that the weights given are the ones written.
   data->SetWeight(weight);
   data->SetMaxSinThetaOvLambda(0.6f);
   // The whole text is compared, so the order of the children, the blank line and the space that
   // ends each row all count. The intensity 1234567 must appear in full; a stream's default six
   // digits would turn it into 1.23457e+06.
   EXPECT_EQ(
       Write(*data),
       "  <DiffractionDataSingleCrystal Name=\"sx\" Crystal=\"C1\">\n"
       "    <Radiation>\n"
       "      <Option Name=\"Radiation\" Choice=\"1\" ChoiceName=\"X-Ray\"/>\n"
       "      <Option Name=\"Spectrum\" Choice=\"0\" ChoiceName=\"Monochromatic\"/>\n"
       "      <LinearPolarRate>0</LinearPolarRate>\n"
       "      <Par Refined=\"0\" Limited=\"1\" Min=\"0.05\" Max=\"20\" "
       "Name=\"Wavelength\">0.71</Par>\n"
       "    </Radiation>\n"
       "    <Par Refined=\"0\" Limited=\"1\" Min=\"-1\" Max=\"1\" Name=\"globalBiso\">0</Par>\n"
       "    <Option Name=\"Twinning correction\" Choice=\"0\" ChoiceName=\"None\"/>\n"
       "    <MaxSinThetaOvLambda>0.6</MaxSinThetaOvLambda>\n"
       "\n"
       "    <HKLIobsSigmaWeightList>\n"
       "      1 0 0 10.5 1 0.25 \n"
       "      1 1 0 1234567 0.1 3 \n"
       "    </HKLIobsSigmaWeightList>\n"
       "  </DiffractionDataSingleCrystal>\n");
}

TEST_F(SingleCrystalXMLTest, ReflectionsInAnyOrderComeBackSortedKeepingTheirObservations)
{
   CoutCapture quiet;
   VarnexTest::MakeCopperCrystal("C1");
   // 1000 distinct reflections, none 0 0 0, with observations of their own (weights unlike
   // 1/sigma^2), in a shuffled order.
   std::vector<std::pair<Hkl, Observation>> rows;
   // The row count ends this loop: each h gives 10 x 10 = 100 rows, so h runs from -5 to 4.
   // Starting l at 1 is what keeps 0 0 0 out.
   for (long h = -5; rows.size() < 1000; ++h)
      for (long k = 0; k < 10 && rows.size() < 1000; ++k)
         for (long l = 1; l <= 10 && rows.size() < 1000; ++l)
         {
            const float n = static_cast<float>(rows.size());
            rows.push_back({{h, k, l}, {100.f + n, 1.f + n / 1000.f, 0.5f + n / 7.f}});
         }
   // A fixed seed gives the same shuffle on each run, so a failure can be repeated.
   SeedRandom(16);
   // Swaps each row, from the last down, with one at or before it. The modulus i + 1 lets a row
   // stay where it is.
   for (std::size_t i = rows.size() - 1; i > 0; --i)
      std::swap(rows[i], rows[static_cast<std::size_t>(VarnexRand()) % (i + 1)]);
   std::ostringstream text;
   for (const auto& [hkl, obs] : rows)
      text << std::get<0>(hkl) << ' ' << std::get<1>(hkl) << ' ' << std::get<2>(hkl) << ' '
           << XMLFloatText(obs.iobs) << ' ' << XMLFloatText(obs.sigma) << ' '
           << XMLFloatText(obs.weight) << " \n";

   auto* data = new DiffractionDataSingleCrystal;
   ASSERT_EQ(Read(*data, Element(" Crystal=\"C1\"", List(text.str()))), "");
   ASSERT_EQ(1000, data->GetNbRefl());
   EXPECT_TRUE(data->HasObservedData());
   // Neighbours may be equal, since different indices can share one sin(theta)/lambda; only a
   // decrease is an error.
   const CrystVector<float>& s = data->GetSinThetaOverLambda();
   for (long i = 1; i < data->GetNbRefl(); ++i)
      ASSERT_LE(s(i - 1), s(i)) << "reflection " << i;
   // The map drops the shuffled order, leaving the check that each observation stayed with its own
   // indices through the sort.
   const std::map<Hkl, Observation> expected(rows.begin(), rows.end());
   EXPECT_EQ(Observations(*data), expected);
   // The read ends by computing intensities and fitting the scale; a fit gone wrong would show
   // here as a NaN or an infinity.
   EXPECT_TRUE(std::isfinite(data->GetChi2()));

   // Written sorted, the list is read back in the very same order.
   const std::string written = Write(*data);
   auto* again = new DiffractionDataSingleCrystal;
   ASSERT_EQ(Read(*again, written), "");
   EXPECT_EQ(Write(*again), written);
}

TEST_F(SingleCrystalXMLTest, EmptyListsAndMissingCrystalsRoundTripWithoutReachingTheFits)
{
   CoutCapture quiet;
   Crystal& crystal = VarnexTest::MakeCopperCrystal("C1");
   auto* empty = new DiffractionDataSingleCrystal(crystal);
   empty->SetName("empty");
   auto* orphan = new DiffractionDataSingleCrystal;
   orphan->SetName("orphan");
   // One data set has a crystal and no reflections, the other has neither. Both still write the
   // list's two tags, and reading that empty list returns before any reflection is set or fitted.
   for (const DiffractionDataSingleCrystal* written : {empty, orphan})
   {
      const std::string text = Write(*written);
      EXPECT_NE(std::string::npos,
                text.find("<HKLIobsSigmaWeightList>\n    </HKLIobsSigmaWeightList>"));
      auto* read = new DiffractionDataSingleCrystal;
      EXPECT_EQ(Read(*read, text), "") << text;
      EXPECT_EQ(written->HasCrystal(), read->HasCrystal());
      EXPECT_EQ(0, read->GetNbRefl());
      EXPECT_EQ(0.f, read->GetChi2());
      EXPECT_EQ(Write(*read), text);
   }
   EXPECT_EQ(std::string::npos, Write(*orphan).find("Crystal="));

   // Reflections cannot be kept without the crystal that gives their symmetry.
   auto* rows = new DiffractionDataSingleCrystal;
   // Twelve numbers on one line make two reflections: rows are cut by counting six values, not by
   // line ends.
   EXPECT_NE(std::string::npos, Read(*rows, Element("", List("1 0 0 1 1 1 0 1 0 2 1 1")))
                                    .find("names no crystal: its 2 reflections cannot be kept"));
   EXPECT_EQ(0, rows->GetNbRefl());
}

TEST_F(SingleCrystalXMLTest, ADataSetWhoseCrystalWasDeletedIsSavedWithoutIt)
{
   CoutCapture quiet;
   Crystal& crystal = VarnexTest::MakeCopperCrystal("C1");
   auto* data = new DiffractionDataSingleCrystal(crystal);
   // The element has no Crystal attribute, so the data set keeps the crystal it was built with and
   // its rows are accepted.
   ASSERT_EQ(Read(*data, Element("", List("1 0 0 5 1 1 0 1 1 6 1 1"))), "");
   // From here on the data set must no longer report a crystal. Its rows can still be written,
   // because they come from the stored indices and observations alone.
   delete &crystal;
   const std::string text = Write(*data);
   EXPECT_EQ(std::string::npos, text.find("Crystal="));
   EXPECT_NE(std::string::npos, text.find("1 0 0 5 1 1 \n"));
   EXPECT_NE(SaveToText().find("<DiffractionDataSingleCrystal Name=\"sx\">"), std::string::npos);
}

TEST_F(SingleCrystalXMLTest, FaultyRowsAndValuesAreReportedAndTheRestIsKept)
{
   // Each case pairs the children of one element with a fragment of the expected report and the
   // number of reflections that must remain.
   struct Case
   {
      std::string children;
      const char* fault;
      long nbRefl;
   };
   // A bad value ends the list: with x in row 2, row 1 is kept and the sound row 3 is lost, which
   // leaves 1. A row 0 0 0 is only skipped, so the row after it still counts. A refused option or
   // limit does not stop the children that follow.
   const Case cases[] = {
       {List("1 0 0 5 1 1  0 1 1 x 1 1  1 1 1 5 1 1"), "\"x\" in row 2", 1},
       {List("1 0 0 5 1 1  0 1 1 6 1"), "holds 5 of its 6 values", 1},
       {List("0 0 0 5 1 1  1 0 0 5 1 1"), "1 reflection(s) 0 0 0", 1},
       {"<Option Name=\"Twinning correction\" Choice=\"2\"/>" + List("1 0 0 5 1 1"), "choice 2", 1},
       {"<MaxSinThetaOvLambda>big</MaxSinThetaOvLambda>", "\"big\"", 0},
   };
   CoutCapture quiet;
   VarnexTest::MakeCopperCrystal("C1");
   for (const Case& c : cases)
   {
      auto* data = new DiffractionDataSingleCrystal;
      EXPECT_NE(std::string::npos,
                Read(*data, Element(" Crystal=\"C1\"", c.children)).find(c.fault))
          << c.children;
      EXPECT_EQ(c.nbRefl, data->GetNbRefl()) << c.children;
      // A refused value leaves what was there before: choice 0 and the limit 10.
      EXPECT_EQ(0, data->GetTwinningOption().GetChoice());
      EXPECT_EQ(10.f, data->GetMaxSinThetaOvLambda());
      EXPECT_NO_THROW(Write(*data));
   }
}

TEST_F(SingleCrystalXMLTest, OnlyTheElementsOwnParameterNameSetsTheTemperatureFactor)
{
   auto* data = new DiffractionDataSingleCrystal;
   // A parameter of another name is passed over without a report, hence the empty message and the
   // factor still 0.
   EXPECT_EQ(Read(*data, Element("", "<Par Name=\"Global Biso\">0.5</Par>")), "");
   EXPECT_EQ(0.f, data->GetGlobalBiso());
   EXPECT_EQ(Read(*data, Element("", "<Par Name=\"globalBiso\">0.5</Par>")), "");
   EXPECT_EQ(0.5f, data->GetGlobalBiso());
}

TEST_F(SingleCrystalXMLTest, AMissingCrystalStopsTheLoadAndTheEmergencySaveWritesTheDataSet)
{
   std::string output;
   // The element gives its Name before its Crystal, so the data set is already called sx when the
   // lookup of "nowhere" fails. That is why the saved file can be searched for that name.
   const std::string message = LoadText(
       "<Varnex>" + Element(" Crystal=\"nowhere\"", List("1 0 0 5 1 1")) + "</Varnex>", &output);
   EXPECT_NE(std::string::npos, message.find("ObjRegistry<T>::Find(nowhere): Not found !!"));
   ASSERT_EQ(1, gAllDiffractionDataSingleCrystals.GetNb());
   EXPECT_FALSE(gAllDiffractionDataSingleCrystals.GetObject(0).HasCrystal());
   bool saved = false;
   // The saved file is found by the start of its name in the working directory.
   for (const auto& entry : std::filesystem::directory_iterator("."))
      if (entry.path().filename().string().starts_with("Varnex"))
         saved = VarnexTest::ReadFile(entry.path())
                     .find("<DiffractionDataSingleCrystal Name=\"sx\">") != std::string::npos;
   EXPECT_TRUE(saved) << output;
}

TEST_F(SingleCrystalXMLTest, AnOptionTheDataSetLacksStopsTheLoad)
{
   // An unknown option ends the load, unlike an unknown parameter, which is skipped.
   const std::string message =
       LoadText("<Varnex>" + Element("", "<Option Name=\"Other\" Choice=\"0\"/>") + "</Varnex>");
   EXPECT_NE(std::string::npos, message.find("ObjRegistry<T>::Find(Other): Not found !!"));
}
