#ifndef VARNEX_OPTIM_MONTECARLOSCHEDULES_H
#define VARNEX_OPTIM_MONTECARLOSCHEDULES_H

namespace Varnex
{

// Choices of the "Temperature Schedule" and "Displacement Amplitude Schedule" options.
enum AnnealingSchedule
{
   ANNEALING_CONSTANT = 0,
   ANNEALING_BOLTZMANN = 1,
   ANNEALING_CAUCHY = 2,
   ANNEALING_EXPONENTIAL = 3,
   ANNEALING_SMART = 4
};

// Parallel tempering advances this many worlds, world 0 the hottest.
constexpr int NB_TEMPERING_WORLD = 30;

// Temperatures built from the starting cost use its magnitude, never less than this: a starting
// cost of 0 or below must still give a positive ladder.
constexpr float TEMPERING_COST_FLOOR = 1e-6f;

// Simulated annealing: the new temperature and amplitude at trial n of nbTrial, from the current
// value and the fraction of moves accepted since the previous update. The result is always > 0
// (a formula that gives 0, as Boltzmann does for a run of one trial, falls back to the minimum).
float AnnealingTemperature(int schedule, float tMin, float tMax, float current, long n,
                           long nbTrial, float acceptedRatio);
float AnnealingAmplitude(int schedule, float aMin, float aMax, float current, long n, long nbTrial,
                         float acceptedRatio);

// Parallel tempering: the start temperature and amplitude of world w. World 0 under the Boltzmann
// and Cauchy formulas (which divide by zero there) takes the larger of the maximum and world 1's
// value, so it stays the hottest world.
float TemperingTemperature(int schedule, float tMin, float tMax, float startCost, int world);
float TemperingAmplitude(int schedule, float aMin, float aMax, int world);

// Parallel tempering, Smart schedules: a world's new value from its acceptance ratio over its last
// 100 trials. The temperature is not clamped but never reaches 0.
float SmartTemperingTemperature(float temperature, float acceptedRatio);
float SmartTemperingAmplitude(float amplitude, float aMin, float aMax, float acceptedRatio);

} // namespace Varnex

#endif
