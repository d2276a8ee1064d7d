/*
 * Holds the program's single random generator and cuts its 32-bit output down to 15 bits. The
 * first draw seeds it from the clock unless a seed was set before, so a caller that wants a
 * repeatable sequence calls SeedRandom first.
 */
#include "core/Random.h"

#include <chrono>
#include <cstdint>

namespace Varnex
{

namespace
{
// xoshiro128**: small, fast and well distributed; the model draws in its hot loops.
struct Generator
{
   std::uint32_t s[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x85A308D3u};
   bool seeded = false;

   static std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

   std::uint32_t Next()
   {
      // The result comes from the state before it is advanced, so this line must precede the
      // updates.
      const std::uint32_t result = Rotl(s[1] * 5, 7) * 9;
      const std::uint32_t t = s[1] << 9;
      s[2] ^= s[0];
      s[3] ^= s[1];
      s[1] ^= s[2];
      s[0] ^= s[3];
      s[2] ^= t;
      s[3] = Rotl(s[3], 11);
      return result;
   }

   void Seed(std::uint64_t seed)
   {
      // splitmix64 spreads any seed over the whole state and never leaves it all zero.
      for (int i = 0; i < 4; i += 2)
      {
         // Each of the two rounds makes 64 bits, which fill two of the four state words.
         seed += 0x9E3779B97F4A7C15ull;
         std::uint64_t z = seed;
         z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
         z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
         z ^= z >> 31;
         s[i] = static_cast<std::uint32_t>(z);
         s[i + 1] = static_cast<std::uint32_t>(z >> 32);
      }
      seeded = true;
   }
};

Generator gGenerator;
} // namespace

int VarnexRand()
{
   if (!gGenerator.seeded)
      SeedRandomFromTimeOnce();
   // Keeps the top 15 bits: 0xFFFFFFFF >> 17 is 32767.
   return static_cast<int>(gGenerator.Next() >> 17);
}

void SeedRandom(unsigned int seed)
{
   // Restarts the sequence even when already seeded.
   gGenerator.Seed(seed);
}

void SeedRandomFromTimeOnce()
{
   if (gGenerator.seeded)
      return;
   const auto now = std::chrono::system_clock::now().time_since_epoch();
   gGenerator.Seed(static_cast<std::uint64_t>(
       std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

} // namespace Varnex
