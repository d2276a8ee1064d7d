#ifndef VARNEX_TESTS_SUPPORT_SCRATCHMOUNT_H
#define VARNEX_TESTS_SUPPORT_SCRATCHMOUNT_H

#include <sys/mount.h>

#include <filesystem>
#include <string>

namespace VarnexTest
{

// A small tmpfs mounted on a new folder for the test's life, where the test may mount one (as
// root, outside a locked-down container); IsMounted() says whether it could.
class ScratchMount
{
public:
   ScratchMount(const std::filesystem::path& folder, const std::string& options,
                unsigned long flags = 0)
       : mFolder(folder)
   {
      std::filesystem::create_directory(folder);
      mMounted = ::mount("tmpfs", folder.c_str(), "tmpfs", flags, options.c_str()) == 0;
   }
   ~ScratchMount()
   {
      if (mMounted)
         ::umount2(mFolder.c_str(), MNT_DETACH);
   }
   ScratchMount(const ScratchMount&) = delete;
   ScratchMount& operator=(const ScratchMount&) = delete;
   bool IsMounted() const { return mMounted; }
   // Makes the mounted file system read-only.
   bool RemountReadOnly()
   {
      return ::mount("tmpfs", mFolder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
   }

private:
   std::filesystem::path mFolder;
   bool mMounted = false;
};

} // namespace VarnexTest

#endif
