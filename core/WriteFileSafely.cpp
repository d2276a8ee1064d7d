#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <locale>
#include <optional>
#include <ostream>
#include <streambuf>
#include <thread>
#include <vector>

#include "core/SaveAll.h"

namespace Varnex
{

namespace
{
std::string ErrnoText(int error)
{
   return std::strerror(error);
}

// An output buffer over a file descriptor that keeps the first write error, so that a full disk
// is reported with the system's own reason.
class FdOutputBuffer : public std::streambuf
{
public:
   explicit FdOutputBuffer(int fd) : mFd(fd), mBuffer(1 << 16)
   {
      setp(mBuffer.data(), mBuffer.data() + mBuffer.size());
   }
   int GetError() const { return mError; }

protected:
   int_type overflow(int_type c) override
   {
      if (!Drain())
         return traits_type::eof();
      if (!traits_type::eq_int_type(c, traits_type::eof()))
      {
         *pptr() = traits_type::to_char_type(c);
         pbump(1);
      }
      return traits_type::not_eof(c);
   }
   int sync() override { return Drain() ? 0 : -1; }

private:
   bool Drain()
   {
      const char* p = pbase();
      while (mError == 0 && p < pptr())
      {
         const ssize_t n = ::write(mFd, p, static_cast<std::size_t>(pptr() - p));
         if (n < 0 && errno == EINTR)
            continue;
         if (n < 0)
            mError = errno;
         else
            p += n;
      }
      setp(mBuffer.data(), mBuffer.data() + mBuffer.size());
      return mError == 0;
   }

   int mFd;
   int mError = 0;
   std::vector<char> mBuffer;
};

// Writes everything through the descriptor; returns the errno of the first failure, 0 if none.
int WriteThrough(int fd, const std::function<void(std::ostream&)>& write)
{
   FdOutputBuffer buffer(fd);
   std::ostream os(&buffer);
   os.imbue(std::locale::classic());
   write(os);
   os.flush();
   if (buffer.GetError() != 0)
      return buffer.GetError();
   return os ? 0 : EIO;
}

std::string FolderOf(const std::string& path)
{
   const std::string::size_type slash = path.rfind('/');
   if (slash == std::string::npos)
      return ".";
   return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows a chain of symbolic links to the name of the file at its end (which may not exist).
std::string FollowLinks(std::string path)
{
   for (int hop = 0; hop < 40; ++hop)
   {
      struct stat st
      {
      };
      if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
         return path;
      std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 2);
      const ssize_t n = ::readlink(path.c_str(), target.data(), target.size() - 1);
      if (n < 0)
         return path;
      const std::string link(target.data(), static_cast<std::size_t>(n));
      path = link[0] == '/' ? link : FolderOf(path) + "/" + link;
   }
   return path;
}

// The temporary file of the save in progress, published for a signal handler: the name is
// written before the flag is set, and the flag is cleared before the name changes.
char gTemporaryInProgress[4096];
std::atomic<bool> gHasTemporary{false};
std::atomic<bool> gTemporarySlotTaken{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read in a signal handler");

// Blocks every signal on this thread for its life, so that a handler that ends the process
// never falls between creating a temporary file and publishing its name.
class SignalsHeld
{
public:
   SignalsHeld()
   {
      sigset_t all;
      sigfillset(&all);
      pthread_sigmask(SIG_BLOCK, &all, &mOld);
   }
   ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &mOld, nullptr); }
   SignalsHeld(const SignalsHeld&) = delete;
   SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
   sigset_t mOld;
};

// Publishes a temporary file's name while it lives, when no other save has published one (two
// threads may save at once; the handler needs only one name at a time).
class PublishedTemporary
{
public:
   explicit PublishedTemporary(const std::string& name)
   {
      bool taken = false;
      if (name.size() >= sizeof(gTemporaryInProgress) ||
          !gTemporarySlotTaken.compare_exchange_strong(taken, true))
         return;
      name.copy(gTemporaryInProgress, name.size());
      gTemporaryInProgress[name.size()] = '\0';
      gHasTemporary = true;
      mOwnsSlot = true;
   }
   ~PublishedTemporary()
   {
      if (!mOwnsSlot)
         return;
      gHasTemporary = false;
      gTemporarySlotTaken = false;
   }
   PublishedTemporary(const PublishedTemporary&) = delete;
   PublishedTemporary& operator=(const PublishedTemporary&) = delete;

private:
   bool mOwnsSlot = false;
};

// Opens a FIFO without blocking: with no reader the open fails at once (ENXIO), and is tried
// again until one comes or the wait is over. Writes then block as usual.
int OpenFifo(const std::string& path)
{
   const auto deadline =
       std::chrono::steady_clock::now() + std::chrono::seconds(kFifoReaderWaitSeconds);
   for (;;)
   {
      const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0)
      {
         const int flags = ::fcntl(fd, F_GETFL);
         if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1)
         {
            const int error = errno;
            ::close(fd);
            errno = error;
            return -1;
         }
         return fd;
      }
      if (errno != ENXIO && errno != EINTR)
         return -1;
      if (std::chrono::steady_clock::now() >= deadline)
      {
         errno = ENXIO;
         return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
   }
}

SaveResult WriteInPlace(const std::string& path, bool isFifo,
                        const std::function<void(std::ostream&)>& write)
{
   const int fd = isFifo ? OpenFifo(path) : ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
   if (fd < 0 && isFifo && errno == ENXIO)
      return SaveResult::Failure("no program opened the FIFO for reading within " +
                                 std::to_string(kFifoReaderWaitSeconds) + " s");
   if (fd < 0)
      return SaveResult::Failure(ErrnoText(errno));
   int error = 0;
   try
   {
      error = WriteThrough(fd, write);
   }
   catch (...)
   {
      ::close(fd);
      throw;
   }
   if (::close(fd) != 0 && error == 0)
      error = errno;
   return error == 0 ? SaveResult() : SaveResult::Failure(ErrnoText(error));
}

// Creates a temporary file beside `path` that did not exist before (never a planted link).
int CreateUniqueTemporary(const std::string& path, std::string& tmpName)
{
   static std::atomic<unsigned long> counter{0};
   for (int attempt = 0; attempt < 100; ++attempt)
   {
      tmpName = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
      const int fd = ::open(tmpName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0 || errno != EEXIST)
         return fd;
   }
   errno = EEXIST;
   return -1;
}

SaveResult Replace(const std::string& path, const struct stat* old,
                   const std::function<void(std::ostream&)>& write)
{
   std::string tmpName;
   std::optional<PublishedTemporary> published;
   int fd = -1;
   {
      const SignalsHeld held;
      fd = CreateUniqueTemporary(path, tmpName);
      if (fd < 0)
         return SaveResult::Failure(ErrnoText(errno));
      published.emplace(tmpName);
   }
   int error = 0;
   try
   {
      if (old != nullptr)
      {
         // The owner too where the system lets us (as root): a user's file stays the user's.
         if (::fchown(fd, old->st_uid, old->st_gid) != 0 && errno != EPERM)
            error = errno;
         if (error == 0 && ::fchmod(fd, old->st_mode & 07777) != 0)
            error = errno;
      }
      if (error == 0)
         error = WriteThrough(fd, write);
   }
   catch (...)
   {
      ::close(fd);
      ::unlink(tmpName.c_str());
      throw;
   }
   // On disk before the rename, so that a crash never leaves an empty file under the name.
   if (error == 0 && ::fsync(fd) != 0)
      error = errno;
   if (::close(fd) != 0 && error == 0)
      error = errno;
   if (error == 0 && ::rename(tmpName.c_str(), path.c_str()) != 0)
      error = errno;
   if (error != 0)
   {
      ::unlink(tmpName.c_str());
      return SaveResult::Failure(ErrnoText(error));
   }
   // The rename itself reaches the disk with the folder.
   const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
   if (folder >= 0)
   {
      ::fsync(folder);
      ::close(folder);
   }
   return SaveResult();
}
} // namespace

void RemoveTemporaryOfSaveInProgress()
{
   if (gHasTemporary)
      ::unlink(gTemporaryInProgress);
}

SaveResult WriteFileSafely(const std::string& fileName,
                           const std::function<void(std::ostream&)>& write)
{
   if (fileName.empty())
      return SaveResult::Failure(ErrnoText(ENOENT));
   const std::string path = FollowLinks(fileName);
   struct stat st
   {
   };
   if (::stat(path.c_str(), &st) != 0)
   {
      if (errno != ENOENT)
         return SaveResult::Failure(ErrnoText(errno));
      return Replace(path, nullptr, write);
   }
   if (S_ISDIR(st.st_mode))
      return SaveResult::Failure(ErrnoText(EISDIR));
   if (!S_ISREG(st.st_mode))
      return WriteInPlace(path, S_ISFIFO(st.st_mode), write);
   return Replace(path, &st, write);
}

} // namespace Varnex
