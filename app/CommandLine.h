#ifndef TARKEL_APP_COMMANDLINE_H
#define TARKEL_APP_COMMANDLINE_H

#include <functional>
#include <string>
#include <vector>

namespace Varnex
{

// What the command line asks for.
struct CommandLineSettings
{
   bool mUseGui = true;
   bool mRandomize = false;
   bool mSilent = false;
   long mNbTrial = 1000000;
   float mFinalCost = 0;
   std::string mOutputFile = "Tarkel-out.xml";
   bool mLoadFourierMaps = false;
   std::vector<std::string> mFourierMapFiles;
   bool mOnly3D = false;
};

enum class CommandLineStatus
{
   Ok,
   Usage,     // an unknown option, or an option without a valid value
   LoadFailed // an "-i" file could not be loaded; the loader has said why
};

// Loads one "-i" file at once, as the option is read; returns false when the load failed.
using InputLoader = std::function<bool(const std::string& fileName)>;

// Reads the arguments after the program name, announcing each option on standard output.
CommandLineStatus ParseCommandLine(int argc, const char* const* argv, const InputLoader& load,
                                   CommandLineSettings& settings);

void PrintUsage();

} // namespace Varnex

#endif
