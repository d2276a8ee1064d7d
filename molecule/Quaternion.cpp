/*
 * Rotation arithmetic on four floats, with their reading and writing as attributes of one XML
 * element. Construction with the unit flag set, multiplication and the reading of a unit element
 * all go through MakeUnit(), which refuses components that have no direction. Rotate() makes no
 * such test and takes the components as they are. Since Q0() to Q3() hand out writable references,
 * the norm can leave 1 even when the unit flag is set, so code that needs a pure rotation goes
 * through GetUnit() or MakeUnit() first.
 */
#include "molecule/Quaternion.h"

#include <cmath>
#include <sstream>

#include "core/VarnexException.h"
#include "core/XMLCrystTag.h"
#include "core/XMLElementReading.h"
#include "core/XMLReadLog.h"
#include "molecule/MolXMLAttributes.h"

namespace Varnex
{

namespace
{
std::string ComponentsText(float a, float b, float c, float d)
{
   std::ostringstream os;
   os << "(" << a << "," << b << "," << c << "," << d << ")";
   return os.str();
}
} // namespace

Quaternion::Quaternion() : mQ0(1), mQ1(0), mQ2(0), mQ3(0), mIsUnit(true) {}

Quaternion::Quaternion(float q0, float q1, float q2, float q3, bool isUnit)
    : mQ0(q0), mQ1(q1), mQ2(q2), mQ3(q3), mIsUnit(isUnit)
{
   if (mIsUnit)
      MakeUnit();
}

Quaternion Quaternion::FromAxisAngle(float angle, float x, float y, float z)
{
   const float r = std::sqrt(x * x + y * y + z * z);
   // Written as a negated comparison so that a NaN length fails it too; the second test catches an
   // infinite length, as when the squares overflow.
   if (!(r > 0) || !std::isfinite(r))
      throw VarnexException("Quaternion::FromAxisAngle(): the rotation axis (" +
                            MolXMLNumberText(x) + "," + MolXMLNumberText(y) + "," +
                            MolXMLNumberText(z) + ") has no direction");
   // Dividing by r below gives the axis unit length: a turn by pi about (0, 0, 2) has s = 1 and r
   // = 2, which gives (0, 0, 0, 1) up to rounding.
   const float s = std::sin(angle * 0.5f);
   return Quaternion(std::cos(angle * 0.5f), x * s / r, y * s / r, z * s / r, true);
}

Quaternion& Quaternion::operator*=(const Quaternion& b)
{
   // Each result needs the old value of all four components, so nothing is stored until all are
   // computed. This also lets a quaternion be multiplied by itself, where b is this object.
   const float q1 = mQ0 * b.mQ1 + mQ1 * b.mQ0 + mQ2 * b.mQ3 - mQ3 * b.mQ2;
   const float q2 = mQ0 * b.mQ2 + mQ2 * b.mQ0 + mQ3 * b.mQ1 - mQ1 * b.mQ3;
   const float q3 = mQ0 * b.mQ3 + mQ3 * b.mQ0 + mQ1 * b.mQ2 - mQ2 * b.mQ1;
   const float q0 = mQ0 * b.mQ0 - mQ1 * b.mQ1 - mQ2 * b.mQ2 - mQ3 * b.mQ3;
   mQ0 = q0;
   mQ1 = q1;
   mQ2 = q2;
   mQ3 = q3;
   // Keeps rounding errors from building up over a long chain of products.
   MakeUnit();
   return *this;
}

void Quaternion::Rotate(float& x, float& y, float& z) const
{
   // The vector part of q (0, v) q*, written out.
   const float t0 = -mQ1 * x - mQ2 * y - mQ3 * z;
   // With t0, these hold the product q (0, v). They must be complete before x, y and z are
   // overwritten below. For a quarter turn about z, q = (0.707, 0, 0, 0.707), the vector (1, 0, 0)
   // gives t1 = t2 = 0.707 and ends as (0, 1, 0).
   const float t1 = mQ0 * x + mQ2 * z - mQ3 * y;
   const float t2 = mQ0 * y - mQ1 * z + mQ3 * x;
   const float t3 = mQ0 * z + mQ1 * y - mQ2 * x;
   x = -t0 * mQ1 + t1 * mQ0 - t2 * mQ3 + t3 * mQ2;
   y = -t0 * mQ2 + t2 * mQ0 + t1 * mQ3 - t3 * mQ1;
   z = -t0 * mQ3 + t3 * mQ0 - t1 * mQ2 + t2 * mQ1;
}

void Quaternion::MakeUnit()
{
   const float norm = std::sqrt(mQ0 * mQ0 + mQ1 * mQ1 + mQ2 * mQ2 + mQ3 * mQ3);
   // A zero quaternion would give NaN coordinates; say so instead.
   if (!(norm > 0) || !std::isfinite(norm))
      throw VarnexException("Quaternion::MakeUnit(): the quaternion " +
                            ComponentsText(mQ0, mQ1, mQ2, mQ3) + " has no direction");
   mQ0 /= norm;
   mQ1 /= norm;
   mQ2 /= norm;
   mQ3 /= norm;
}

Quaternion Quaternion::GetUnit() const
{
   Quaternion unit(*this);
   unit.MakeUnit();
   return unit;
}

void Quaternion::XMLOutput(std::ostream& os, int indent) const
{
   XMLWriteIndent(os, indent);
   XMLCrystTag tag("Quaternion", false, true);
   tag.AddAttribute("Q0", MolXMLNumberText(mQ0));
   tag.AddAttribute("Q1", MolXMLNumberText(mQ1));
   tag.AddAttribute("Q2", MolXMLNumberText(mQ2));
   tag.AddAttribute("Q3", MolXMLNumberText(mQ3));
   tag.AddAttribute("IsUnitQuaternion", mIsUnit ? "1" : "0");
   os << tag << std::endl;
}

void Quaternion::XMLInput(std::istream&, const XMLCrystTag& tag)
{
   // Reading goes into a copy that replaces this object only at the end, so a rejected element
   // changes nothing. As the copy starts from the present values, an attribute that is absent
   // keeps its component or flag.
   Quaternion read(*this);
   float* components[] = {&read.mQ0, &read.mQ1, &read.mQ2, &read.mQ3};
   const char* names[] = {"Q0", "Q1", "Q2", "Q3"};
   for (unsigned int i = 0; i < tag.GetNbAttribute(); ++i)
   {
      const std::string& attribute = tag.GetAttributeName(i);
      const std::string& text = tag.GetAttributeValue(i);
      for (int k = 0; k < 4; ++k)
         if (attribute == names[k])
            MolXMLParseFloat("Quaternion", "", attribute, text, *components[k]);
      if (attribute == "IsUnitQuaternion")
      {
         int flag = 0;
         if (XMLParseNumber(text, flag) && (flag == 0 || flag == 1))
            read.mIsUnit = flag == 1;
         else
            XMLReportReadProblem("XML: \"Quaternion\": \"" + text +
                                 "\" is not a valid \"IsUnitQuaternion\"; ignored");
      }
   }
   // Tested after the loop, because attributes may come in any order, and whatever the unit flag
   // says. A norm that passes here also passes in MakeUnit(), so bad components are reported
   // rather than thrown.
   const float norm2 =
       read.mQ0 * read.mQ0 + read.mQ1 * read.mQ1 + read.mQ2 * read.mQ2 + read.mQ3 * read.mQ3;
   if (!(norm2 > 0) || !std::isfinite(norm2))
   {
      XMLReportReadProblem(
          "XML: \"Quaternion\": " + ComponentsText(read.mQ0, read.mQ1, read.mQ2, read.mQ3) +
          " is no rotation; the orientation is kept");
      return;
   }
   // A unit element with components 2, 0, 0, 0 is therefore stored as 1, 0, 0, 0.
   if (read.mIsUnit)
      read.MakeUnit();
   *this = read;
}

} // namespace Varnex
