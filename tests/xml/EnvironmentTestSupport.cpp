#include "EnvironmentTestSupport.h"

#include <regex>
#include <sstream>

#include "optim/OptimizationObj.h"
#include "xml/EnvironmentFile.h"

using namespace Varnex;

namespace VarnexTest
{

EnvironmentTest::EnvironmentTest()
{
   DeleteEnvironment();
}

EnvironmentTest::~EnvironmentTest()
{
   DeleteEnvironment();
}

void EnvironmentTest::DeleteEnvironment()
{
   // The optimisation objects first: they name the others.
   while (gAllOptimizationObjs.GetNb() > 0)
      delete &gAllOptimizationObjs.GetObject(gAllOptimizationObjs.GetNb() - 1);
}

std::string EnvironmentTest::SaveToText()
{
   std::ostringstream os;
   XMLCrystStreamSaveAll(os);
   return MaskDate(os.str());
}

std::string EnvironmentTest::LoadText(const std::string& text)
{
   std::istringstream is(text);
   CoutCapture quiet;
   return XMLCrystStreamLoadAll(is).GetMessage();
}

std::string EnvironmentTest::MaskDate(const std::string& text)
{
   return std::regex_replace(text, std::regex("<Varnex Date=\"[^\"]*\">"),
                             "<Varnex Date=\"DATE\">");
}

std::string EnvironmentTest::ReadTestData(const std::string& name)
{
   return ReadFile(std::string(VARNEX_TEST_DATA_DIR) + "/xml/" + name);
}

} // namespace VarnexTest
