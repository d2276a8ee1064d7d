#ifndef VARNEX_MOLECULE_POLYHEDRONBUILDERS_H
#define VARNEX_MOLECULE_POLYHEDRONBUILDERS_H

#include <memory>
#include <string>

namespace Varnex
{

class Crystal;
class Molecule;
class ScatteringPower;

// Coordination polyhedra as restrained molecules of the crystal (which they are not added to): a
// central atom at the origin named after its power, corners named after theirs and numbered from
// 1 at the distance d, a bond from the centre to every corner, and bond angles at the centre or
// bonds along the edges that hold the shape. Every restraint has sigma 0.01 and delta 0.05 (in
// angstrom or radians). Nothing is checked: a distance of 0 or below gives a degenerate shape.
std::unique_ptr<Molecule> BuildTetrahedron(Crystal& crystal, const std::string& name,
                                           const ScatteringPower& centre,
                                           const ScatteringPower& corner, float d);
std::unique_ptr<Molecule> BuildOctahedron(Crystal& crystal, const std::string& name,
                                          const ScatteringPower& centre,
                                          const ScatteringPower& corner, float d);
std::unique_ptr<Molecule> BuildTrianglePlane(Crystal& crystal, const std::string& name,
                                             const ScatteringPower& centre,
                                             const ScatteringPower& corner, float d);
std::unique_ptr<Molecule> BuildSquarePlane(Crystal& crystal, const std::string& name,
                                           const ScatteringPower& centre,
                                           const ScatteringPower& corner, float d);
std::unique_ptr<Molecule> BuildCube(Crystal& crystal, const std::string& name,
                                    const ScatteringPower& centre, const ScatteringPower& corner,
                                    float d);
std::unique_ptr<Molecule> BuildTetragonalAntiprism(Crystal& crystal, const std::string& name,
                                                   const ScatteringPower& centre,
                                                   const ScatteringPower& corner, float d);
std::unique_ptr<Molecule> BuildTrigonalPrism(Crystal& crystal, const std::string& name,
                                             const ScatteringPower& centre,
                                             const ScatteringPower& corner, float d);
std::unique_ptr<Molecule> BuildIcosahedron(Crystal& crystal, const std::string& name,
                                           const ScatteringPower& centre,
                                           const ScatteringPower& corner, float d);

} // namespace Varnex

#endif
