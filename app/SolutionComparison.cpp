#include "app/SolutionComparison.h"

#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>

#include "crystal/Atom.h"
#include "crystal/Crystal.h"
#include "molecule/Molecule.h"

namespace Varnex
{

namespace
{
struct Frac
{
   double mX[3];
};

double Wrap(double x)
{
   return x - std::floor(x);
}

// The orbit of a position under every operator of the group, lattice translations included.
std::vector<Frac> Orbit(const SpaceGroup& group, double x, double y, double z)
{
   const CrystMatrix<float> pos = group.GetSymmetricPositions(
       static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
   std::vector<Frac> orbit(pos.GetNbRow());
   for (long i = 0; i < pos.GetNbRow(); ++i)
      for (int k = 0; k < 3; ++k)
         orbit[i].mX[k] = pos(i, k);
   return orbit;
}

bool SameModuloLattice(const Frac& a, const Frac& b)
{
   for (int k = 0; k < 3; ++k)
   {
      const double d = Wrap(a.mX[k] - b.mX[k] + 0.5) - 0.5;
      if (std::fabs(d) > 1e-4)
         return false;
   }
   return true;
}

// Every point of one set has its equal in the other.
bool SameSets(const std::vector<Frac>& a, const std::vector<Frac>& b)
{
   for (const Frac& p : a)
   {
      bool found = false;
      for (const Frac& q : b)
         found = found || SameModuloLattice(p, q);
      if (!found)
         return false;
   }
   return true;
}

Frac Apply(const OriginChoice& choice, const Frac& p)
{
   Frac q;
   for (int k = 0; k < 3; ++k)
      q.mX[k] = choice.mSign * p.mX[k] + choice.mShift[k];
   return q;
}

// The shortest distance (A) between p and any image of the orbit.
double DistanceToOrbit(const UnitCell& cell, const Frac& p, const std::vector<Frac>& orbit)
{
   double best = std::numeric_limits<double>::max();
   for (const Frac& q : orbit)
   {
      double d[3];
      for (int k = 0; k < 3; ++k)
         d[k] = Wrap(p.mX[k] - q.mX[k] + 0.5) - 0.5;
      // The nearest image of an oblique cell may lie one cell beyond the wrapped difference.
      for (int i = -1; i <= 1; ++i)
         for (int j = -1; j <= 1; ++j)
            for (int l = -1; l <= 1; ++l)
            {
               float x = static_cast<float>(d[0] + i), y = static_cast<float>(d[1] + j),
                     z = static_cast<float>(d[2] + l);
               cell.FracToOrthCoords(x, y, z);
               best = std::min(best, static_cast<double>(x * x + y * y + z * z));
            }
   }
   return std::sqrt(best);
}

std::map<std::string, Frac> PositionsByLabel(const std::vector<LabelledPosition>& atoms,
                                             const char* which)
{
   std::map<std::string, Frac> byLabel;
   for (const LabelledPosition& a : atoms)
      if (!byLabel.emplace(a.mLabel, Frac{{a.mX, a.mY, a.mZ}}).second)
         throw std::invalid_argument(std::string("the ") + which +
                                     " structure has two atoms labelled \"" + a.mLabel + "\"");
   return byLabel;
}

std::string FractionText(float x)
{
   static const char* const quarters[4] = {"0", "1/4", "1/2", "3/4"};
   return quarters[static_cast<int>(std::lround(x * 4)) % 4];
}
} // namespace

std::vector<LabelledPosition> GetLabelledPositions(const Crystal& crystal)
{
   std::vector<LabelledPosition> atoms;
   for (long s = 0; s < crystal.GetNbScatterer(); ++s)
   {
      const Scatterer& scatterer = crystal.GetScatterer(s);
      const ScatteringComponentList& comps = scatterer.GetScatteringComponentList();
      const Molecule* molecule = dynamic_cast<const Molecule*>(&scatterer);
      for (long i = 0; i < comps.GetNbComponent(); ++i)
      {
         if (comps(i).mpScattPow == nullptr)
            continue;
         std::string label;
         if (molecule != nullptr)
            label = molecule->GetAtom(i).GetName();
         else if (dynamic_cast<const Atom*>(&scatterer) != nullptr)
            label = scatterer.GetName();
         else
            label = scatterer.GetName() + "#" + std::to_string(i);
         atoms.push_back({label, comps(i).mX, comps(i).mY, comps(i).mZ});
      }
   }
   return atoms;
}

std::vector<OriginChoice> GetAllowedOriginChoices(const SpaceGroup& group)
{
   // A general position: the group maps onto itself exactly when the choice carries this orbit
   // onto the orbit of the transformed point.
   const Frac probe{{0.1234, 0.3789, 0.6151}};
   std::vector<OriginChoice> choices;
   for (int sign : {1, -1})
      for (int i = 0; i < 4; ++i)
         for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
            {
               OriginChoice choice;
               choice.mSign = sign;
               choice.mShift[0] = i / 4.f;
               choice.mShift[1] = j / 4.f;
               choice.mShift[2] = k / 4.f;
               std::vector<Frac> image;
               for (const Frac& p : Orbit(group, probe.mX[0], probe.mX[1], probe.mX[2]))
                  image.push_back(Apply(choice, p));
               const Frac moved = Apply(choice, probe);
               if (SameSets(image, Orbit(group, moved.mX[0], moved.mX[1], moved.mX[2])))
                  choices.push_back(choice);
            }
   return choices;
}

std::string OriginChoiceText(const OriginChoice& choice)
{
   std::string text = "(" + FractionText(choice.mShift[0]) + ", " + FractionText(choice.mShift[1]) +
                      ", " + FractionText(choice.mShift[2]) + ")";
   if (choice.mSign < 0)
      text += " and inversion";
   return text;
}

StructureComparison CompareStructures(const Crystal& published, const Crystal& solution)
{
   const std::vector<LabelledPosition> solved = GetLabelledPositions(solution);
   const std::map<std::string, Frac> reference =
       PositionsByLabel(GetLabelledPositions(published), "published");
   PositionsByLabel(solved, "solved");

   std::vector<std::vector<Frac>> orbits;
   for (const LabelledPosition& atom : solved)
   {
      const auto found = reference.find(atom.mLabel);
      if (found == reference.end())
         throw std::invalid_argument("the published structure has no atom labelled \"" +
                                     atom.mLabel + "\"");
      const Frac& p = found->second;
      orbits.push_back(Orbit(published.GetSpaceGroup(), p.mX[0], p.mX[1], p.mX[2]));
   }

   StructureComparison best;
   best.mMaxDistance = std::numeric_limits<float>::max();
   for (const OriginChoice& choice : GetAllowedOriginChoices(published.GetSpaceGroup()))
   {
      StructureComparison trial;
      trial.mOrigin = choice;
      for (size_t i = 0; i < solved.size(); ++i)
      {
         const Frac p = Apply(choice, Frac{{solved[i].mX, solved[i].mY, solved[i].mZ}});
         const float d = static_cast<float>(DistanceToOrbit(published, p, orbits[i]));
         trial.mvAtom.push_back({solved[i].mLabel, d});
         if (trial.mMaxLabel.empty() || d > trial.mMaxDistance)
         {
            trial.mMaxDistance = d;
            trial.mMaxLabel = solved[i].mLabel;
         }
      }
      if (trial.mMaxDistance < best.mMaxDistance)
         best = trial;
   }
   return best;
}

} // namespace Varnex
