#include "molecule/MolXMLAttributes.h"

#include <iostream>
#include <locale>
#include <sstream>

#include "core/XMLElementReading.h"

namespace Varnex
{

std::string MolXMLNumberText(double value)
{
   std::ostringstream os;
   os.imbue(std::locale::classic());
   os << value;
   return os.str();
}

bool MolXMLParseFloat(const std::string& element, const std::string& owner,
                      const std::string& attribute, const std::string& text, float& value)
{
   if (XMLParseNumber(text, value))
      return true;
   std::cout << "XML: \"" << element << "\"" << (owner.empty() ? "" : " " + owner) << ": \"" << text
             << "\" is not a valid \"" << attribute << "\"; ignored" << std::endl;
   return false;
}

} // namespace Varnex
