/*
 * Helpers for XML readers and writers: they look up attributes, options and crystals by name,
 * write and read the MaxSinThetaOvLambda element, and convert angles between radians in memory and
 * degrees in text. XMLDegreesText checks its text with XMLRadians, so the two conversions have to
 * stay consistent.
 */
#include "xml/XMLAttribute.h"

#include <cstdlib>
#include <iostream>
#include <vector>

#include "core/Angles.h"
#include "core/RefinableObj.h"
#include "core/VarnexException.h"
#include "core/XMLElementReading.h"
#include "core/XMLReadLog.h"
#include "crystal/Crystal.h"

namespace Varnex
{

bool XMLFindAttribute(const XMLCrystTag& tag, const std::string& name, std::string& value)
{
   for (unsigned int i = 0; i < tag.GetNbAttribute(); ++i)
      if (tag.GetAttributeName(i) == name)
      {
         value = tag.GetAttributeValue(i);
         return true;
      }
   return false;
}

std::string XMLParName(const XMLCrystTag& tag)
{
   std::string name;
   // The result needs no test: without a "Name" attribute the string keeps its initial empty
   // value.
   XMLFindAttribute(tag, "Name", name);
   return name;
}

bool XMLIsOpening(const XMLCrystTag& tag, const char* name)
{
   return !tag.IsEndTag() && tag.GetName() == name;
}

RefObjOpt& XMLFindOption(RefinableObj& obj, const std::string& name)
{
   // Searched from the last option down, so of two options with the same name the later one is
   // returned. An object without options skips the loop and fails below.
   for (long i = obj.GetNbOption() - 1; i >= 0; --i)
      if (obj.GetOption(i).GetName() == name)
         return obj.GetOption(i);
   std::cout << "ObjRegistry<T>::Find(" << name << "): Not found !!" << std::endl;
   throw VarnexException("ObjRegistry<T>::Find(" + name + "): Not found !!");
}

void XMLOutputMaxSinThetaOvLambda(std::ostream& os, int indent, float value)
{
   XMLCrystTag tag("MaxSinThetaOvLambda");
   XMLWriteIndent(os, indent);
   os << tag << XMLFloatText(value);
   tag.SetIsEndTag(true);
   os << tag;
}

void XMLInputMaxSinThetaOvLambda(std::istream& is, const XMLCrystTag& element,
                                 const std::string& owner, float& value)
{
   const std::vector<float> max = XMLReadNumbers<float>(is, element);
   // Only the first number is used; without one, value keeps what the caller had in it.
   if (max.empty())
      XMLReportReadProblem("XML: \"MaxSinThetaOvLambda\" of " + owner +
                           " holds no number; ignored");
   else
      value = max[0];
}

Crystal* XMLFindCrystal(const std::string& name)
{
   if (name.empty())
      return nullptr;
   return &gAllCrystals.GetObject(name);
}

std::string XMLDegreesText(float radians)
{
   const double degrees =
       static_cast<double>(static_cast<long double>(radians) * 57.29577951308232L);
   // The shortest text that passes the check is wanted, not the exact product: the float nearest
   // to a quarter turn, 1.5707964, is about 90.0000025 degrees, yet "90" already reads back as the
   // same float.
   return XMLShortestNumberText(degrees,
                                [radians](const std::string& text) {
                                   return XMLRadians(std::strtod(text.c_str(), nullptr)) == radians;
                                });
}

float XMLRadians(double degrees)
{
   return static_cast<float>(degrees * kDegToRad);
}

} // namespace Varnex
