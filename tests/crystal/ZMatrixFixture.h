/*
 * Reads reference Z-matrices from a text file so that tests can compare computed positions with
 * them. Each case is a header line with a row count and three angles, then that many rows of
 * references and internal coordinates, then as many positions.
 */
#ifndef VARNEX_TESTS_CRYSTAL_ZMATRIXFIXTURE_H
#define VARNEX_TESTS_CRYSTAL_ZMATRIXFIXTURE_H

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "crystal/ZMatrixPlacement.h"

namespace VarnexTest
{

using Point = std::array<double, 3>;

// One Z-matrix of tests/data/crystal/zmatrix_placement.txt (tools/gen_zmatrix_placement.py):
// rows, orientation, and the positions before the translation to the pivot.
struct ZMatrixFixtureCase
{
   float phi, chi, psi;
   std::vector<Varnex::ZMatrixRowGeometry> rows;
   std::vector<Point> expected;
};

inline std::vector<ZMatrixFixtureCase> ReadZMatrixFixture()
{
   std::ifstream in(VARNEX_TEST_DATA_DIR "/crystal/zmatrix_placement.txt");
   std::vector<ZMatrixFixtureCase> cases;
   std::string line;
   while (std::getline(in, line))
   {
      // The extractions below stop before the newline, so the next getline returns the rest of the
      // last line read; it is skipped here like any other line that does not start a case.
      if (line.rfind("zmatrix", 0) != 0)
         continue;
      std::istringstream head(line.substr(7));
      ZMatrixFixtureCase c;
      long n = 0;
      head >> n >> c.phi >> c.chi >> c.psi;
      for (long i = 0; i < n; ++i)
      {
         Varnex::ZMatrixRowGeometry row;
         in >> row.bondAtom >> row.angleAtom >> row.dihedAtom >> row.bondLength >> row.bondAngle >>
             row.dihedralAngle;
         c.rows.push_back(row);
      }
      for (long i = 0; i < n; ++i)
      {
         Point p;
         in >> p[0] >> p[1] >> p[2];
         c.expected.push_back(p);
      }
      cases.push_back(c);
   }
   return cases;
}

} // namespace VarnexTest

#endif
