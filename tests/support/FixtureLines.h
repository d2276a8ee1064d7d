#ifndef VARNEX_TESTS_FIXTURELINES_H
#define VARNEX_TESTS_FIXTURELINES_H

#include <fstream>
#include <istream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace VarnexTest
{

// The reader of the reference fixtures in tests/data, written by the scripts in tools/: lines
// "key value...", blank lines and '#' comments skipped. A key may be followed by lines of its own
// (a table), which the caller reads from Stream().
class FixtureLines
{
public:
   // file: relative to tests/data, e.g. "crystal/dist_table.txt".
   explicit FixtureLines(const std::string& file)
       : mIn(std::string(VARNEX_TEST_DATA_DIR) + "/" + file)
   {
      if (!mIn)
         throw std::runtime_error("cannot read the fixture " + file);
   }
   FixtureLines(const FixtureLines&) = delete;
   FixtureLines& operator=(const FixtureLines&) = delete;

   // To the next line with a key; false at the end of the file.
   bool Next()
   {
      std::string line;
      while (std::getline(mIn, line))
      {
         if (line.empty() || line[0] == '#')
            continue;
         mLine = line;
         mWords = std::istringstream(line);
         mKey.clear();
         mWords >> mKey;
         if (mKey.empty())
            continue;
         mWords >> std::ws;
         return true;
      }
      return false;
   }
   const std::string& Key() const { return mKey; }
   // The whole line, key included (a table row whose first column is no key).
   const std::string& Line() const { return mLine; }
   // The line's words after the key.
   std::istringstream& Words() { return mWords; }
   // The rest of the line as one text (a space-group symbol with its spaces).
   std::string Rest()
   {
      std::string rest;
      std::getline(mWords, rest);
      return rest;
   }
   std::istream& Stream() { return mIn; }

private:
   std::ifstream mIn;
   std::string mLine;
   std::string mKey;
   std::istringstream mWords;
};

} // namespace VarnexTest

#endif
