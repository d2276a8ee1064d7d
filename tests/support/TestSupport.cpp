/*
 * Redirects std::cout and the current folder for the life of an object, and reads whole files.
 */
#include "support/TestSupport.h"

#include <fstream>
#include <iostream>
#include <random>

namespace VarnexTest
{

CoutCapture::CoutCapture() : mpOld(std::cout.rdbuf(mBuffer.rdbuf())) {}

CoutCapture::~CoutCapture()
{
   // Must happen before mBuffer is destroyed, or std::cout would keep a dangling buffer.
   std::cout.rdbuf(mpOld);
}

TempDir::TempDir() : mOldCwd(std::filesystem::current_path())
{
   std::random_device rd;
   for (;;)
   {
      mPath = std::filesystem::temp_directory_path() / ("varnex-test-" + std::to_string(rd()));
      // False when the folder already exists; another number is then drawn.
      if (std::filesystem::create_directory(mPath))
         break;
   }
   std::filesystem::current_path(mPath);
}

TempDir::~TempDir()
{
   std::filesystem::current_path(mOldCwd);
   // With an error code, a failed removal does not throw from the destructor.
   std::error_code ec;
   std::filesystem::remove_all(mPath, ec);
}

std::string ReadFile(const std::filesystem::path& path)
{
   std::ifstream in(path, std::ios::binary);
   std::ostringstream ss;
   ss << in.rdbuf();
   return ss.str();
}

} // namespace VarnexTest
