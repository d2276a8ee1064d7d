#ifndef VARNEX_CRYSTAL_ASYMMETRICUNIT_H
#define VARNEX_CRYSTAL_ASYMMETRICUNIT_H

namespace Varnex
{

class SpaceGroup;

// The smallest box [0, Xmax] x [0, Ymax] x [0, Zmax], with limits among 1/8, 1/6, 1/4, 1/3, 1/2,
// 2/3, 3/4 and 1, that holds a symmetric copy of every point of the cell (checked on a grid of
// test points). The distance table restricts itself to it.
class AsymmetricUnit
{
public:
   AsymmetricUnit() = default;
   void SetSpaceGroup(const SpaceGroup& spg);
   float Xmax() const { return mXmax; }
   float Ymax() const { return mYmax; }
   float Zmax() const { return mZmax; }

private:
   float mXmin = 0, mXmax = 1;
   float mYmin = 0, mYmax = 1;
   float mZmin = 0, mZmax = 1;
};

} // namespace Varnex

#endif
