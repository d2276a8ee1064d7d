#ifndef VARNEX_MOLECULE_QUATERNION_H
#define VARNEX_MOLECULE_QUATERNION_H

#include <iosfwd>

namespace Varnex
{

class XMLCrystTag;

// A rotation quaternion (q0 scalar, q1 q2 q3 vector part) with a flag that asks the operations
// which say so to keep it of unit norm. A rotation by t about the axis n is
// (cos(t/2), n sin(t/2)); the product is Hamilton's, so turning by a*b turns first by b, then by a.
// A molecule's orientation parameters drive the four components through Q0() to Q3().
class Quaternion
{
public:
   // The identity rotation, unit flag set.
   Quaternion();
   // Normalised when the unit flag is set; a zero quaternion then raises VarnexException.
   Quaternion(float q0, float q1, float q2, float q3, bool isUnit = true);

   // The axis need not be of unit length; a zero axis raises VarnexException.
   static Quaternion FromAxisAngle(float angle, float x, float y, float z);

   // this = this * other, then normalised whatever the unit flag says.
   Quaternion& operator*=(const Quaternion& other);
   // Turns the vector in place. The quaternion is used as it stands: a non-unit quaternion also
   // scales the vector by its squared norm.
   void Rotate(float& x, float& y, float& z) const;
   // Divides by the norm; a zero (or non-finite) quaternion has no direction and raises
   // VarnexException, leaving the components unchanged.
   void MakeUnit();
   // The same rotation with unit norm, this one untouched.
   Quaternion GetUnit() const;

   float& Q0() { return mQ0; }
   float& Q1() { return mQ1; }
   float& Q2() { return mQ2; }
   float& Q3() { return mQ3; }
   const float& Q0() const { return mQ0; }
   const float& Q1() const { return mQ1; }
   const float& Q2() const { return mQ2; }
   const float& Q3() const { return mQ3; }
   bool IsUnit() const { return mIsUnit; }

   // The empty element "Quaternion" on its own line.
   void XMLOutput(std::ostream& os, int indent) const;
   // Takes the attributes of the tag the parent read; nothing more is read from the stream. A
   // unit quaternion that reads as zero is reported and the previous value kept.
   void XMLInput(std::istream& is, const XMLCrystTag& tag);

private:
   float mQ0;
   float mQ1;
   float mQ2;
   float mQ3;
   bool mIsUnit;
};

} // namespace Varnex

#endif
