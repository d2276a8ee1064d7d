#include "xml/XMLAttribute.h"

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
   XMLFindAttribute(tag, "Name", name);
   return name;
}

bool XMLIsOpening(const XMLCrystTag& tag, const char* name)
{
   return !tag.IsEndTag() && tag.GetName() == name;
}

} // namespace Varnex
