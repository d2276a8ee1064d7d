/*
 * Turns the argument words into settings in one pass from left to right. Numbers go through strict
 * parsers that write their result only on success, so a refused value leaves the setting as it
 * was. Input files are loaded during the pass, through the caller's function, so a mistake later
 * in the line is found only after the earlier files are loaded. The first error ends the pass, and
 * the settings read up to there stay changed.
 */
#include "app/CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>

namespace Varnex
{

namespace
{
// The whole text must be the number: "1e5x" or an empty value is refused, not half read.
bool ParseLong(const std::string& text, long& value)
{
   if (text.empty())
      return false;
   char* end = nullptr;
   // strtol sets errno on failure but does not clear it on success, so an old error would refuse a
   // good number.
   errno = 0;
   const long v = std::strtol(text.c_str(), &end, 10);
   // A number too large for a long sets ERANGE and is refused, not clamped. A minus sign is
   // accepted.
   if (errno != 0 || *end != '\0')
      return false;
   value = v;
   return true;
}

bool ParseFloat(const std::string& text, float& value)
{
   if (text.empty())
      return false;
   char* end = nullptr;
   errno = 0;
   const float v = std::strtof(text.c_str(), &end);
   // strtof reads "inf" and "nan" as whole numbers without an error, hence the separate test for a
   // finite value.
   if (errno != 0 || *end != '\0' || !std::isfinite(v))
      return false;
   value = v;
   return true;
}
} // namespace

void PrintUsage()
{
   std::cout << "command-line arguments:" << std::endl
             << "   -i input.xml: input 'in.xml' file" << std::endl
             << "   --loadfouriergrd map.grd: load and display 'map.grd' fourier map with (first) "
                "crystal structure"
             << std::endl
             << "   --nogui: run without GUI, automatically launches optimization" << std::endl
             << "      options with --nogui:" << std::endl
             << "         -n 10000     : run for 10000 trials at most (default: 1000000)"
             << std::endl
             << "         -o out.xml   : output in 'out.xml'" << std::endl
             << "         --randomize  : randomize initial configuration" << std::endl
             << "         --silent     : (almost) no text output" << std::endl
             << "         --finalcost 0.15 : run optimization until cost < 0.15" << std::endl
             << std::endl;
}

CommandLineStatus ParseCommandLine(int argc, const char* const* argv, const InputLoader& load,
                                   CommandLineSettings& settings)
{
   for (int i = 1; i < argc; ++i)
   {
      const std::string arg = argv[i];
      if (arg.empty() || arg[0] != '-')
      {
         // Skipped as before, but a file meant for loading must not vanish without a word.
         const std::string notice =
             "Tarkel: \"" + arg + "\" was ignored: -i loads a file (-i " + arg + ")";
         std::cout << notice << std::endl;
         std::cerr << notice << std::endl;
         continue;
      }
      // An option that takes a value must have one.
      const bool hasValue = i + 1 < argc;
      // The next word is the value even when it starts with a dash: "-n -5" reads -5 and does not
      // look for an option "-5".
      const std::string value = hasValue ? argv[i + 1] : "";
      if (arg == "--nogui")
      {
         settings.mUseGui = false;
         std::cout << "Running Tarkel without GUI" << std::endl;
      }
      else if (arg == "--randomize")
      {
         settings.mRandomize = true;
         std::cout << "Randomizing parameters before running" << std::endl;
      }
      else if (arg == "--silent")
      {
         settings.mSilent = true;
         std::cout << "Running Tarkel quietly" << std::endl;
      }
      else if (arg == "--finalcost")
      {
         if (!hasValue || !ParseFloat(value, settings.mFinalCost))
            return CommandLineStatus::Usage;
         // Steps over the value, which the loop would otherwise take for an option or a stray
         // word.
         ++i;
         std::cout << "Tarkel will stop after reaching cost:" << settings.mFinalCost << std::endl;
      }
      else if (arg == "-n")
      {
         if (!hasValue || !ParseLong(value, settings.mNbTrial))
            return CommandLineStatus::Usage;
         ++i;
         std::cout << "Tarkel will run for " << settings.mNbTrial << " trials" << std::endl;
      }
      else if (arg == "-i")
      {
         if (!hasValue)
            return CommandLineStatus::Usage;
         ++i;
         // Files load in the order of their "-i" options, and a failure does not undo the earlier
         // loads.
         if (!load(value))
            return CommandLineStatus::LoadFailed;
      }
      else if (arg == "-o")
      {
         if (!hasValue)
            return CommandLineStatus::Usage;
         ++i;
         settings.mOutputFile = value;
      }
      else if (arg == "--loadfouriergrd")
      {
         if (!hasValue)
            return CommandLineStatus::Usage;
         ++i;
         settings.mLoadFourierMaps = true;
         // Repeating this option adds a map, whereas a repeated "-o" replaces the file name.
         settings.mFourierMapFiles.push_back(value);
      }
      else if (arg == "--only3d")
         settings.mOnly3D = true;
      else
         return CommandLineStatus::Usage;
   }
   return CommandLineStatus::Ok;
}

} // namespace Varnex
