#ifndef VARNEX_TESTS_XML_ENVIRONMENTTESTSUPPORT_H
#define VARNEX_TESTS_XML_ENVIRONMENTTESTSUPPORT_H

#include <gtest/gtest.h>

#include <string>

#include "support/TestSupport.h"

namespace Varnex
{
class Crystal;
class RefinableObj;
} // namespace Varnex

namespace VarnexTest
{

// A small registered crystal in P 1 21/c 1 with one copper atom.
Varnex::Crystal& MakeCopperCrystal(const std::string& name);
// The object's element written at depth 1.
std::string WriteElement(const Varnex::RefinableObj& obj);
// Reads the element into the object; the first read fault, empty when there was none. What
// the reader says on standard output is dropped.
std::string ReadElement(Varnex::RefinableObj& obj, const std::string& text);

// Each test starts and ends with an empty environment, in a folder of its own (a failed lookup
// makes the exception save the environment into the current folder).
class EnvironmentTest : public ::testing::Test
{
protected:
   EnvironmentTest();
   ~EnvironmentTest() override;

   static void DeleteEnvironment();
   // The fixture of the golden file: one crystal in P 21/c with two atomic powers and a sphere,
   // an atom, a dummy atom, a 4-row Z-matrix, a small molecule and two anti-bump distances, and
   // an optimisation object over it.
   static void MakeFixtureEnvironment();
   // The fixture of the diffraction-side golden file: two crystals, a single-crystal data set
   // with a tube radiation, a powder pattern with a spline background, a textured phase,
   // observed data and two excluded regions, and two optimisation objects over all of them.
   static void MakeDiffractionFixtureEnvironment();
   // The whole environment as the file would hold it, its date replaced by "DATE".
   static std::string SaveToText();
   // Loads the text as a file; the load's message, empty when it was read whole. What the
   // load wrote on standard output goes to output when given.
   static std::string LoadText(const std::string& text, std::string* output = nullptr);
   static std::string MaskDate(const std::string& text);
   static std::string ReadTestData(const std::string& name);

private:
   TempDir mDir;
};

} // namespace VarnexTest

#endif
