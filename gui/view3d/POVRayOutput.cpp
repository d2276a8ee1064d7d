/*
 * Writes atoms as POV-Ray text, picking the writer by the scatterer's run-time type. Positions
 * stay fractional while they are folded into the cell and, when all copies are wanted, tested
 * against a fixed box; only then are they made Cartesian for WriteSphere. Each atom's colour
 * declaration goes out before its spheres, because they refer to it by name.
 */
#include "gui/view3d/POVRayOutput.h"

#include <ostream>

#include "crystal/Atom.h"
#include "crystal/Crystal.h"
#include "crystal/ZScatterer.h"
#include "gui/view3d/DrawingStyle.h"
#include "gui/view3d/FractionalBox.h"

namespace Varnex
{

using namespace DrawingStyle;

namespace
{
// The scene's copies are kept by these fixed limits, whatever box the view shows.
constexpr FractionalBox kPOVRayBox = {-0.1f, 1.1f, -0.1f, 1.1f, -0.1f, 1.1f};

void WriteSphere(std::ostream& os, const std::string& colour, const Point& p, float radius)
{
   os << "   sphere " << std::endl;
   os << "   { <" << p[0] << "," << p[1] << "," << p[2] << ">," << radius << std::endl;
   os << "        finish { ambient 0.2 diffuse 0.8 phong 1}" << std::endl;
   os << "        pigment { colour " << colour << " }" << std::endl;
   os << "   }" << std::endl;
}
} // namespace

// Works byte by byte on a copy: "Fe1+" becomes "Fe1_", and a two-byte UTF-8 character becomes
// "__". Different names can give the same result, as "O(1)" and "O[1]" both give "O_1_".
std::string POVRayIdentifier(const std::string& name)
{
   std::string id = name;
   for (char& c : id)
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
         c = '_';
   return id;
}

std::ostream& POVRayOutput(std::ostream& os, const Scatterer& scatterer, bool onlyIndependent)
{
   // The cast selects the overload for the concrete type; passing the Scatterer itself would call
   // this function again without end.
   if (const auto* atom = dynamic_cast<const Atom*>(&scatterer))
      return POVRayOutput(os, *atom, onlyIndependent);
   if (const auto* z = dynamic_cast<const ZScatterer*>(&scatterer))
      return POVRayOutput(os, *z, onlyIndependent);
   return os;
}

std::ostream& POVRayOutput(std::ostream& os, const Atom& atom, bool onlyIndependent)
{
   if (atom.IsDummy())
      return os;
   const Crystal& crystal = atom.GetCrystal();
   // The prefix keeps the identifier from starting with a digit, which POV-Ray does not accept.
   const std::string colour = "colour_" + POVRayIdentifier(atom.GetName());
   const float radius = atom.GetRadius() / 3;
   const auto declare = [&] {
      os << "   #declare " << colour << "=" << atom.GetColourName() << ";" << std::endl;
   };
   if (onlyIndependent)
   {
      os << "// Description of Atom :" << atom.GetName() << std::endl;
      declare();
      const Point p = {Fold(atom.GetX()), Fold(atom.GetY()), Fold(atom.GetZ())};
      WriteSphere(os, colour, FracToOrth(crystal, p), radius);
      return os;
   }
   const CrystMatrix<float> positions = crystal.GetSpaceGroup().GetSymmetricPositions(
       atom.GetX(), atom.GetY(), atom.GetZ(), false, false, true);
   os << "// Description of Atom :" << atom.GetName() << "(" << positions.GetNbRow()
      << " symmetric atoms)" << std::endl;
   declare();
   // Counts spheres over all positions and translations, so it can pass the number of symmetric
   // atoms announced above.
   int written = 0;
   for (long r = 0; r < positions.GetNbRow(); ++r)
   {
      const Point folded = {Fold(positions(r, 0)), Fold(positions(r, 1)), Fold(positions(r, 2))};
      for (const Point& t : LatticeTranslations())
      {
         // The box limits are fractional, so the test comes before FracToOrth. A position folded
         // to (0.05, 0.5, 0.5) is kept there and again at x = 1.05, while y = 1.5 is left out.
         const Point p = {folded[0] + t[0], folded[1] + t[1], folded[2] + t[2]};
         if (!kPOVRayBox.Contains(p[0], p[1], p[2]))
            continue;
         os << "  // Symmetric #" << written++ << std::endl;
         WriteSphere(os, colour, FracToOrth(crystal, p), radius);
      }
   }
   return os;
}

std::ostream& POVRayOutput(std::ostream& os, const ZScatterer& scatterer, bool)
{
   scatterer.UpdateComponentList();
   os << "// Description of ZScatterer :" << scatterer.GetName() << std::endl;
   return os;
}

} // namespace Varnex
