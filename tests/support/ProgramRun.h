#ifndef VARNEX_TESTS_PROGRAMRUN_H
#define VARNEX_TESTS_PROGRAMRUN_H

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace TarkelTest
{

struct ProgramOutcome
{
   int mExitCode;
   std::string mOutput;
};

// Runs a program of the build in the current folder with no display, as a batch job would, and
// collects what it writes on both outputs.
inline ProgramOutcome RunProgram(const std::string& binary, const std::string& arguments)
{
   const std::string command =
       "env -u DISPLAY -u WAYLAND_DISPLAY " + binary + " " + arguments + " 2>&1";
   FILE* pipe = popen(command.c_str(), "r");
   std::string output;
   char buffer[4096];
   while (pipe != nullptr && fgets(buffer, sizeof(buffer), pipe) != nullptr)
      output += buffer;
   const int status = pipe != nullptr ? pclose(pipe) : -1;
   return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

} // namespace TarkelTest

#endif
