#ifndef VARNEX_TESTS_TESTSUPPORT_H
#define VARNEX_TESTS_TESTSUPPORT_H

#include <filesystem>
#include <sstream>
#include <string>

namespace VarnexTest
{

// Captures everything written to std::cout while it lives.
class CoutCapture
{
public:
   CoutCapture();
   ~CoutCapture();
   CoutCapture(const CoutCapture&) = delete;
   CoutCapture& operator=(const CoutCapture&) = delete;
   std::string str() const { return mBuffer.str(); }

private:
   std::ostringstream mBuffer;
   std::streambuf* mpOld;
};

// A fresh temporary folder, made the current directory while the object lives, then removed.
class TempDir
{
public:
   TempDir();
   ~TempDir();
   TempDir(const TempDir&) = delete;
   TempDir& operator=(const TempDir&) = delete;
   const std::filesystem::path& path() const { return mPath; }

private:
   std::filesystem::path mPath;
   std::filesystem::path mOldCwd;
};

std::string ReadFile(const std::filesystem::path& path);

} // namespace VarnexTest

#endif
