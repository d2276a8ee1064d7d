#ifndef TARKEL_APP_PATTERNSIMULATION_H
#define TARKEL_APP_PATTERNSIMULATION_H

namespace Varnex
{

class Crystal;
class PowderPattern;

// A uniform draw in (0, 1), never 0 nor 1, with 30 bits from the program's generator.
double RandomOpenUniform();

// A count drawn from the Poisson distribution of that mean (0 for a mean of 0 or less). The draw
// is exact at every mean: a product of uniform draws for each part of the mean up to 200, the
// count being the sum of the parts' counts.
long RandomPoisson(double mean);

// Replaces the pattern's observed data by a measurement simulated from its components: the
// scalable ones (the crystalline phases) are scaled together so that their highest point reaches
// peakCounts, the others (the background) added as they are, and every point drawn from the
// Poisson distribution of that mean. The scale factors are set to the scale used; sigmas and
// weights follow the counts. The pattern must have its grid.
void SimulatePowderPattern(PowderPattern& pattern, float peakCounts);

// Turns every molecule of the crystal to an orientation drawn uniformly over all rotations.
void RandomizeMoleculeOrientations(Crystal& crystal);

// The program "simulate_pattern [--seed N] [--peak COUNTS] [--points N] published.xml
// example.xml", which made the examples: loads the published structure's environment file,
// simulates the observed data of its first powder pattern (on N points when given, else on its
// present grid), saves the file again, then scatters the free parameters of every optimisation
// object and the orientations of the molecules and saves that as the example. Exit code 0 when
// both files are written, 1 for the usage text, 2 on failure.
int SimulatePatternMain(int argc, const char* const* argv);

} // namespace Varnex

#endif
