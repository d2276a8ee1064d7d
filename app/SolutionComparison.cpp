/*
 * Measures how far a solved crystal lies from a published one when the two may differ in origin,
 * handedness, choice of symmetry image and atom order. It finds the origin choices that the
 * published space group allows, applies each to the solved atoms, and pairs them with the
 * published atoms of the same element so that the largest distance is as small as possible. The
 * choice with the smallest largest distance wins. Symmetry images are made for the published atoms
 * only, and distances use the published cell.
 */
#include "app/SolutionComparison.h"

#include <algorithm>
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

// Rounding down, not towards zero, brings negative values into the cell too: -0.25 becomes 0.75.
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
      // Shifting by a half around the wrap gives the signed difference nearest to 0. For 0.99999
      // and 0.00001 the difference 0.99998 becomes -0.00002, so the two count as equal. The
      // tolerance leaves room for the single precision of the orbit.
      const double d = Wrap(a.mX[k] - b.mX[k] + 0.5) - 0.5;
      if (std::fabs(d) > 1e-4)
         return false;
   }
   return true;
}

// Every point of one set has its equal in the other.
bool SameSets(const std::vector<Frac>& a, const std::vector<Frac>& b)
{
   // Only the way from a to b is tested. That proves the sets equal when both have the same number
   // of points and those of a differ from each other modulo the lattice.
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
   // The sign comes before the shift: 0.1 with sign -1 and shift 1/2 gives 0.4. The other order
   // would invert through a different point.
   for (int k = 0; k < 3; ++k)
      q.mX[k] = choice.mSign * p.mX[k] + choice.mShift[k];
   return q;
}

// The shortest distance (A) between p and any image of the orbit.
double DistanceToOrbit(const UnitCell& cell, const Frac& p, const std::vector<Frac>& orbit)
{
   // Holds the squared distance until the return, which saves a square root for each image.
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
               // Converts x, y and z in place from fractions of the cell to orthogonal lengths.
               cell.FracToOrthCoords(x, y, z);
               best = std::min(best, static_cast<double>(x * x + y * y + z * z));
            }
   }
   return std::sqrt(best);
}

// Kuhn's augmenting paths: can row r be given a column within the threshold, moving earlier
// rows to other columns?
bool Augment(const std::vector<std::vector<double>>& d, double threshold, size_t r,
             std::vector<bool>& seen, std::vector<long>& rowOfColumn)
{
   for (size_t c = 0; c < d.size(); ++c)
   {
      if (d[r][c] > threshold || seen[c])
         continue;
      // Marked before the recursion, so that a chain of moves cannot come back to this column and
      // recurse forever. The marks last for one row's search.
      seen[c] = true;
      // A free column is taken at once; a taken one only if its row can move. If row 0 holds
      // column 0 and row 1 can use no other, row 0 is sent to column 1 and row 1 gets column 0. A
      // failed search changes no assignment.
      if (rowOfColumn[c] < 0 || Augment(d, threshold, rowOfColumn[c], seen, rowOfColumn))
      {
         rowOfColumn[c] = static_cast<long>(r);
         return true;
      }
   }
   return false;
}

// The one-to-one assignment of rows to columns of the square matrix whose largest entry is
// smallest: the column of each row.
std::vector<size_t> BottleneckAssignment(const std::vector<std::vector<double>>& d)
{
   std::vector<double> values;
   for (const std::vector<double>& row : d)
      values.insert(values.end(), row.begin(), row.end());
   std::sort(values.begin(), values.end());
   // The smallest possible largest entry is itself an entry of the matrix, so the sorted distinct
   // values are the only thresholds to try.
   values.erase(std::unique(values.begin(), values.end()), values.end());
   std::vector<long> rowOfColumn;
   auto matchesAll = [&](double threshold)
   {
      // Starts afresh each time, since pairs made under a larger threshold may be forbidden under
      // this one.
      rowOfColumn.assign(d.size(), -1);
      for (size_t r = 0; r < d.size(); ++r)
      {
         std::vector<bool> seen(d.size(), false);
         if (!Augment(d, threshold, r, seen, rowOfColumn))
            return false;
      }
      return true;
   };
   // Every threshold from the largest value on matches all rows.
   size_t lo = 0, hi = values.empty() ? 0 : values.size() - 1;
   // Bisection that keeps values[hi] a threshold that works. For rows {1, 5} and {2, 3} the values
   // are 1, 2, 3, 5: 2 fails because both rows need column 0, 3 works, and the search ends at 3.
   while (lo < hi)
   {
      const size_t mid = (lo + hi) / 2;
      if (matchesAll(values[mid]))
         hi = mid;
      else
         lo = mid + 1;
   }
   std::vector<size_t> columnOfRow(d.size());
   // Repeated because the last threshold tried may have been a failing one, which leaves an
   // incomplete assignment behind.
   if (!values.empty())
      matchesAll(values[lo]);
   for (size_t c = 0; c < d.size(); ++c)
      columnOfRow[rowOfColumn[c]] = c;
   return columnOfRow;
}

std::string FractionText(float x)
{
   static const char* const quarters[4] = {"0", "1/4", "1/2", "3/4"};
   // Meant for shifts of 0 to 3/4 in quarters: 0.75 gives 3 and so "3/4". A negative shift would
   // give a negative index.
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
         // Without a scattering power there is no element to match by; such components are left
         // out of the atom counts as well.
         if (comps(i).mpScattPow == nullptr)
            continue;
         // A Z-matrix scatterer's atoms have names of their own, as a molecule's have.
         const std::string label = molecule != nullptr
                                       ? molecule->GetAtom(i).GetName()
                                       : scatterer.GetComponentName(static_cast<int>(i));
         atoms.push_back(
             {label, comps(i).mpScattPow->GetSymbol(), comps(i).mX, comps(i).mY, comps(i).mZ});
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
   // Tries 128 candidates, the unchanged origin first. That one maps the group onto itself, so the
   // list is not empty.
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
               // With only an inversion centre, a shift of 1/4 takes -p to -p + 1/4 while the
               // moved point's image is -p - 1/4, half a cell away, so it is refused. A shift of
               // 1/2 leaves a difference of one whole cell and is accepted.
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
   const std::vector<LabelledPosition> reference = GetLabelledPositions(published);
   // The atoms of each element, by their index in the lists.
   std::map<std::string, std::pair<std::vector<size_t>, std::vector<size_t>>> elements;
   for (size_t i = 0; i < solved.size(); ++i)
      elements[solved[i].mSymbol].first.push_back(i);
   for (size_t j = 0; j < reference.size(); ++j)
      elements[reference[j].mSymbol].second.push_back(j);
   for (const auto& [symbol, atoms] : elements)
      if (atoms.first.size() != atoms.second.size())
         throw std::invalid_argument("the solution has " + std::to_string(atoms.first.size()) +
                                     " atoms of " + symbol + ", the published structure " +
                                     std::to_string(atoms.second.size()));
   std::vector<std::vector<Frac>> orbits;
   // Computed once, as the origin choice is applied to the solved atoms and leaves these orbits
   // unchanged.
   for (const LabelledPosition& p : reference)
      orbits.push_back(Orbit(published.GetSpaceGroup(), p.mX, p.mY, p.mZ));

   StructureComparison best;
   double bestSum = 0;
   bool first = true;
   for (const OriginChoice& choice : GetAllowedOriginChoices(published.GetSpaceGroup()))
   {
      StructureComparison trial;
      trial.mOrigin = choice;
      trial.mvAtom.resize(solved.size());
      double sum = 0;
      for (const auto& [symbol, atoms] : elements)
      {
         const std::vector<size_t>& rows = atoms.first;
         const std::vector<size_t>& columns = atoms.second;
         std::vector<std::vector<double>> d(rows.size(), std::vector<double>(columns.size()));
         for (size_t r = 0; r < rows.size(); ++r)
         {
            const LabelledPosition& s = solved[rows[r]];
            const Frac p = Apply(choice, Frac{{s.mX, s.mY, s.mZ}});
            for (size_t c = 0; c < columns.size(); ++c)
               d[r][c] = DistanceToOrbit(published, p, orbits[columns[c]]);
         }
         // Elements are independent, so the smallest largest distance within each also gives the
         // smallest one overall for this origin.
         const std::vector<size_t> assigned = BottleneckAssignment(d);
         for (size_t r = 0; r < rows.size(); ++r)
         {
            const double distance = d[r][assigned[r]];
            sum += distance;
            // Stored at the atom's own index, so the result follows the order of the solution and
            // not that of the elements.
            trial.mvAtom[rows[r]] = {solved[rows[r]].mLabel, symbol,
                                     reference[columns[assigned[r]]].mLabel,
                                     static_cast<float>(distance)};
         }
      }
      for (const AtomDistance& a : trial.mvAtom)
         if (trial.mMaxLabel.empty() || a.mDistance > trial.mMaxDistance)
         {
            trial.mMaxDistance = a.mDistance;
            trial.mMaxLabel = a.mLabel;
         }
      // The sum decides only between equal largest distances: with 0.2 in both, a sum of 0.9 beats
      // 1.1. On a full tie the earlier choice stays, which favours the unchanged origin.
      if (first || trial.mMaxDistance < best.mMaxDistance ||
          (trial.mMaxDistance == best.mMaxDistance && sum < bestSum))
      {
         best = trial;
         bestSum = sum;
         first = false;
      }
   }
   return best;
}

} // namespace Varnex
