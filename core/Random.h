#ifndef VARNEX_CORE_RANDOM_H
#define VARNEX_CORE_RANDOM_H

namespace Varnex
{

// The program's one random generator. It returns 15-bit values, 0 .. VARNEX_RAND_MAX, so that the
// model's uniform draws VarnexRand() / 32767 lie in [0, 1] on every platform.
constexpr int VARNEX_RAND_MAX = 32767;
int VarnexRand();

// A uniform draw in [0, 1].
inline float RandomUniform()
{
   return static_cast<float>(VarnexRand()) / VARNEX_RAND_MAX;
}

// Seeds the generator; tests use it for reproducible runs.
void SeedRandom(unsigned int seed);

// Seeds the generator from the clock unless it was already seeded in this process; repeated
// calls (every randomisation, every new optimiser) leave a running search's sequence alone.
void SeedRandomFromTimeOnce();

} // namespace Varnex

#endif
