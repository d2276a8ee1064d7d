#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "app/SolutionComparison.h"
#include "crystal/Atom.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "crystal/ZScatterer.h"
#include "molecule/Molecule.h"
#include "support/TestSupport.h"

using namespace Varnex;

namespace
{
struct Site
{
   const char* mLabel;
   const char* mSymbol;
   float mX, mY, mZ;
};

// Anglesite, PbSO4.
const Site kAnglesite[] = {{"Pb", "Pb", 0.1879f, 0.25f, 0.1670f},
                           {"S", "S", 0.0633f, 0.25f, 0.6842f},
                           {"O1", "O", 0.9083f, 0.25f, 0.5953f},
                           {"O2", "O", 0.1939f, 0.25f, 0.5428f},
                           {"O3", "O", 0.0810f, 0.0269f, 0.8086f}};

Crystal* MakeAnglesite(const Site (&sites)[5])
{
   Crystal* crystal = new Crystal(8.482f, 5.398f, 6.959f, "Pnma");
   for (const char* symbol : {"Pb", "S", "O"})
      crystal->AddScatteringPower(new ScatteringPowerAtom(symbol, symbol));
   for (const Site& s : sites)
      crystal->AddScatterer(
          new Atom(s.mX, s.mY, s.mZ, s.mLabel, &crystal->GetScatteringPower(s.mSymbol)));
   return crystal;
}

std::vector<std::string> ChoiceTexts(const std::string& symbol)
{
   Crystal crystal(5, 6, 7, symbol);
   std::vector<std::string> texts;
   for (const OriginChoice& c : GetAllowedOriginChoices(crystal.GetSpaceGroup()))
      texts.push_back(OriginChoiceText(c));
   return texts;
}
} // namespace

TEST(SolutionComparison, AllowedOriginChoicesAreThoseThatKeepTheGroup)
{
   // P-42_1m: the shifts of its structure seminvariants and the inversion of its Euclidean
   // normaliser (as cctbx gives them).
   EXPECT_EQ(
       (std::vector<std::string>{"(0, 0, 0)", "(0, 0, 1/2)", "(1/2, 1/2, 0)", "(1/2, 1/2, 1/2)",
                                 "(0, 0, 0) and inversion", "(0, 0, 1/2) and inversion",
                                 "(1/2, 1/2, 0) and inversion", "(1/2, 1/2, 1/2) and inversion"}),
       ChoiceTexts("P-421m"));
   // Pnma, P2_12_12_1: half-cell shifts, either hand; I-42d takes the inversion with a shift
   // of (1/2, 0, 1/4) and a cubic F group halves of the body diagonal only.
   EXPECT_EQ(16u, ChoiceTexts("Pnma").size());
   EXPECT_EQ(16u, ChoiceTexts("P212121").size());
   const std::vector<std::string> i42d = ChoiceTexts("I-42d");
   EXPECT_EQ(8u, i42d.size());
   EXPECT_NE(i42d.end(), std::find(i42d.begin(), i42d.end(), "(1/2, 0, 1/4) and inversion"));
   EXPECT_EQ(std::find(i42d.begin(), i42d.end(), "(0, 0, 0) and inversion"), i42d.end());
}

TEST(SolutionComparison, FindsTheOriginShiftAndSymmetryCopiesOfEachAtom)
{
   std::unique_ptr<Crystal> published(MakeAnglesite(kAnglesite));
   // The solution's origin is shifted by (1/2, 0, 1/2); Pb sits on a symmetric copy (-x, -y, -z
   // of x, 1/4, z), and O3 is 0.05 A off along b.
   Site moved[5];
   for (int i = 0; i < 5; ++i)
   {
      moved[i] = kAnglesite[i];
      moved[i].mX += 0.5f;
      moved[i].mZ += 0.5f;
   }
   moved[0].mX = 0.5f - 0.1879f;
   moved[0].mY = 0.75f;
   moved[0].mZ = 0.5f - 0.1670f;
   moved[4].mY += 0.05f / 5.398f;
   std::unique_ptr<Crystal> solution(MakeAnglesite(moved));

   const StructureComparison result = CompareStructures(*published, *solution);
   EXPECT_EQ("(1/2, 0, 1/2)", OriginChoiceText(result.mOrigin));
   ASSERT_EQ(5u, result.mvAtom.size());
   for (int i = 0; i < 4; ++i)
   {
      EXPECT_EQ(kAnglesite[i].mLabel, result.mvAtom[i].mLabel);
      EXPECT_EQ(kAnglesite[i].mLabel, result.mvAtom[i].mPublishedLabel);
      EXPECT_NEAR(0, result.mvAtom[i].mDistance, 2e-4) << kAnglesite[i].mLabel;
   }
   EXPECT_NEAR(0.05, result.mvAtom[4].mDistance, 2e-4);
   EXPECT_EQ("O3", result.mMaxLabel);
   EXPECT_NEAR(0.05, result.mMaxDistance, 2e-4);
}

TEST(SolutionComparison, DistancesAreMinimumImagesInAnObliqueCell)
{
   // Monoclinic, beta = 120 degrees: fractional (0.9, 0, 0.9) lies 0.1 a + 0.1 c from the origin
   // through the corner, not across the cell.
   const float beta = 120 * static_cast<float>(M_PI) / 180;
   Crystal published(5, 5, 5, M_PI / 2, beta, M_PI / 2, "P1");
   Crystal solution(5, 5, 5, M_PI / 2, beta, M_PI / 2, "P1");
   published.AddScatteringPower(new ScatteringPowerAtom("C", "C"));
   solution.AddScatteringPower(new ScatteringPowerAtom("C", "C"));
   published.AddScatterer(new Atom(0, 0, 0, "C1", &published.GetScatteringPower("C")));
   solution.AddScatterer(new Atom(0.9f, 0.f, 0.9f, "C1", &solution.GetScatteringPower("C")));
   // P1 allows any origin: only the atom's own shift counts, so give it a second atom.
   published.AddScatterer(new Atom(0.5f, 0.5f, 0.5f, "C2", &published.GetScatteringPower("C")));
   solution.AddScatterer(new Atom(0.5f, 0.5f, 0.5f, "C2", &solution.GetScatteringPower("C")));
   const StructureComparison result = CompareStructures(published, solution);
   // |0.1 a + 0.1 c| with an angle of 120 degrees between them: 0.5 A.
   EXPECT_NEAR(0.5, result.mvAtom[0].mDistance, 1e-4);
   EXPECT_NEAR(0, result.mvAtom[1].mDistance, 1e-4);
}

TEST(SolutionComparison, MoleculeAndZMatrixAtomsAreLabelledByTheirNamesAndDummiesLeftOut)
{
   Crystal crystal(10, 10, 10, "P1");
   crystal.AddScatteringPower(new ScatteringPowerAtom("C", "C"));
   crystal.AddScatteringPower(new ScatteringPowerAtom("O", "O"));
   crystal.AddScatterer(new Atom(0.1f, 0.2f, 0.3f, "Ow", &crystal.GetScatteringPower("O")));
   Molecule* mol = new Molecule(crystal, "CO");
   mol->AddAtom(0, 0, -0.5f, &crystal.GetScatteringPower("C"), "C1");
   mol->AddAtom(0, 0, 0, nullptr, "Centre");
   mol->AddAtom(0, 0, 0.5f, &crystal.GetScatteringPower("O"), "O1");
   mol->SetX(0.5f);
   mol->SetY(0.5f);
   mol->SetZ(0.5f);
   crystal.AddScatterer(mol);
   ZScatterer* z = new ZScatterer("CO2", crystal, 0.2f, 0.2f, 0.2f);
   z->AddAtom("Cz", &crystal.GetScatteringPower("C"), 0, 0, 0, 0, 0, 0, 1);
   z->AddAtom("Mid", nullptr, 0, 0.6f, 0, 0, 0, 0, 1);
   z->AddAtom("Oz", &crystal.GetScatteringPower("O"), 0, 1.2f, 0, 0, 0, 0, 1);
   crystal.AddScatterer(z);

   const std::vector<LabelledPosition> atoms = GetLabelledPositions(crystal);
   ASSERT_EQ(5u, atoms.size());
   EXPECT_EQ("Cz", atoms[3].mLabel);
   EXPECT_EQ("Oz", atoms[4].mLabel);
   EXPECT_EQ("Ow", atoms[0].mLabel);
   EXPECT_EQ("C", atoms[1].mSymbol);
   EXPECT_EQ("C1", atoms[1].mLabel);
   EXPECT_EQ("O1", atoms[2].mLabel);
   EXPECT_NEAR(0.2f, atoms[0].mY, 1e-6);
   // The molecule's mean is at its centre; its axis, unturned, along c.
   EXPECT_NEAR(0.5f - 0.05f, atoms[1].mZ, 1e-5);
   EXPECT_NEAR(0.5f + 0.05f, atoms[2].mZ, 1e-5);
}

TEST(SolutionComparison, AtomsOfOneElementMayTradePlaces)
{
   std::unique_ptr<Crystal> published(MakeAnglesite(kAnglesite));
   // O1 and O2 swapped, and O3 renamed: each O is matched with the published O nearest to it.
   Site swapped[5];
   std::copy(std::begin(kAnglesite), std::end(kAnglesite), swapped);
   std::swap(swapped[2].mLabel, swapped[3].mLabel);
   swapped[4].mLabel = "Ox";
   std::unique_ptr<Crystal> solution(MakeAnglesite(swapped));
   const StructureComparison result = CompareStructures(*published, *solution);
   EXPECT_NEAR(0, result.mMaxDistance, 2e-4);
   ASSERT_EQ(5u, result.mvAtom.size());
   EXPECT_EQ("O2", result.mvAtom[2].mLabel);
   EXPECT_EQ("O1", result.mvAtom[2].mPublishedLabel);
   EXPECT_EQ("O1", result.mvAtom[3].mLabel);
   EXPECT_EQ("O2", result.mvAtom[3].mPublishedLabel);
   EXPECT_EQ("O3", result.mvAtom[4].mPublishedLabel);

   // One published O far from every solved one: the matching is one to one, so two solved O
   // atoms on one published site leave the third site unmatched.
   Site crowded[5];
   std::copy(std::begin(kAnglesite), std::end(kAnglesite), crowded);
   crowded[3].mX = crowded[2].mX;
   crowded[3].mZ = crowded[2].mZ;
   std::unique_ptr<Crystal> twice(MakeAnglesite(crowded));
   const StructureComparison doubled = CompareStructures(*published, *twice);
   EXPECT_GT(doubled.mMaxDistance, 0.5f);
}

TEST(SolutionComparison, RefusesCrystalsWithOtherAtoms)
{
   std::unique_ptr<Crystal> published(MakeAnglesite(kAnglesite));
   Site changed[5];
   std::copy(std::begin(kAnglesite), std::end(kAnglesite), changed);
   changed[1].mSymbol = "O";
   std::unique_ptr<Crystal> solution(MakeAnglesite(changed));
   EXPECT_THROW(CompareStructures(*published, *solution), std::invalid_argument);
}
