/*
 * Turns observed powder-pattern text files into an even 2theta grid with intensities and, where
 * the format has them, sigmas. Formats that state their grid or point count have it checked first,
 * and only then are arrays of that size allocated and filled in file order. The column formats and
 * the LLB G42 one instead collect points in growing vectors until the data end, and count them
 * afterwards. Bad input leaves through the reader's Fail, so a result is returned only after the
 * whole read succeeded. The calls share no state: each has its own TextDataReader, whose position
 * makes the order of reads matter.
 */
#include "diffraction/PowderPatternFileFormats.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <string_view>

#include "diffraction/TextDataReader.h"

namespace Varnex
{

namespace
{
// The message ends in a colon because the file name is to follow it.
std::string OpenError(const std::string& importer)
{
   return "PowderPattern::" + importer + "() : Error opening file for input:";
}

TextDataReader OpenReader(const std::string& fileName, const std::string& importer)
{
   return TextDataReader(fileName, "PowderPattern::" + importer + "()", OpenError(importer));
}

// Streams with the default six significant digits, so 0.05f appears as 0.05 where std::to_string
// would give 0.050000.
std::string Text(double value)
{
   std::ostringstream os;
   os << value;
   return os.str();
}

// Used by the formats whose count is known only at the end: the final size of the grown vector
// sets that of the CrystVector.
CrystVector<float> ToCrystVector(const std::vector<float>& values)
{
   CrystVector<float> v(static_cast<long>(values.size()));
   for (std::size_t i = 0; i < values.size(); ++i)
      v(static_cast<long>(i)) = values[i];
   return v;
}

// Written as !(step > 0) so that NaN, which fails every ordering comparison, is refused along with
// zero and negative steps. Readers that derive the count from the grid call this first, because
// the count divides by the step.
void CheckStep(const TextDataReader& reader, float step)
{
   if (!(step > 0))
      reader.Fail("the 2theta step " + Text(step) + " is not positive");
}

// The number of points of a grid given by its ends, from the format's own rule (computed in
// double from the values as read), refused when it is not between 2 and the largest count.
long GridPointCount(const TextDataReader& reader, double count, float min, float max, float step)
{
   // The negated test also catches a NaN count, and a last angle below the first, which makes the
   // count too small.
   if (!(count >= 2))
      reader.Fail("the grid from " + Text(min) + " to " + Text(max) + " by " + Text(step) +
                  " holds fewer than 2 points");
   // Huge or infinite counts must stop here, ahead of the cast below: converting a double that
   // does not fit in a long is undefined behaviour.
   if (count > kMaxPowderPatternPoints + 1.0)
      reader.Fail("the grid from " + Text(min) + " to " + Text(max) + " by " + Text(step) +
                  " holds more than " + std::to_string(kMaxPowderPatternPoints) + " points");
   return static_cast<long>(count);
}

// For counts that do not come from GridPointCount. ReadColumns also relies on it before dividing
// by nb - 1.
void CheckPointCount(const TextDataReader& reader, long nb)
{
   if (nb < 2)
      reader.Fail("the file holds fewer than 2 points (" + std::to_string(nb) + ")");
}

// The caller must have bounded nb, since the full array is allocated before the first value is
// read. On a short file, i is the number of values already read, as in "after 3 of 5 intensities".
CrystVector<float> ReadValues(TextDataReader& reader, long nb, const std::string& what)
{
   CrystVector<float> values(nb);
   for (long i = 0; i < nb; ++i)
      if (!reader.TryNextFloat(values(i)))
         reader.Fail("the file ends after " + std::to_string(i) + " of " + std::to_string(nb) +
                     " " + what);
   return values;
}

// Reads on from where ReadValues stopped, so it has to be called after it. A sigma of zero is
// accepted.
CrystVector<float> ReadSigmas(TextDataReader& reader, long nb)
{
   CrystVector<float> sigma(nb);
   for (long i = 0; i < nb; ++i)
   {
      if (!reader.TryNextFloat(sigma(i)))
         reader.Fail("the file ends after " + std::to_string(i) + " of " + std::to_string(nb) +
                     " sigmas");
      if (sigma(i) < 0)
         reader.Fail("the sigma " + Text(sigma(i)) + " is negative");
   }
   return sigma;
}

// Formats that give the first angle, the step and the number of points, then the intensities
// (and the sigmas).
PowderPatternFileData GridData(float min, float step, CrystVector<float> obs,
                               CrystVector<float> sigma = CrystVector<float>())
{
   // mUnmeasuredPoints stays empty here; the LLB G42 reader fills it afterwards.
   PowderPatternFileData data;
   data.m2ThetaMinDegree = min;
   data.m2ThetaStepDegree = step;
   data.mObs = std::move(obs);
   data.mSigma = std::move(sigma);
   return data;
}

// The two- and three-column formats: every value of every line, the grid from the first and
// last angle.
PowderPatternFileData ReadColumns(const std::string& fileName, int nbSkip, bool withSigma,
                                  const std::string& importer)
{
   TextDataReader reader(fileName, "PowderPattern::" + importer + "()",
                         "PowderPattern::" + importer + "():Error opening file for input:");
   for (int i = 0; i < nbSkip; ++i)
      reader.SkipLine("the end of its " + std::to_string(nbSkip) + " header lines");
   const int nbColumn = withSigma ? 3 : 2;
   std::vector<float> tth, obs, sigma;
   // One line number per point, kept because the grid is known only after the last angle, yet an
   // angle off the grid must be reported at its own line.
   std::vector<long> lines;
   for (;;)
   {
      float value[3] = {0, 0, 0};
      // The data may end only in front of an angle. Ending inside a point is an error, raised in
      // the loop below.
      if (!reader.TryNextFloat(value[0]))
         break;
      // Taken right after the angle, before reading the other columns can move the reader on.
      const long line = reader.GetLineNumber();
      for (int c = 1; c < nbColumn; ++c)
         if (!reader.TryNextFloat(value[c]))
            reader.Fail(withSigma ? "the last point lacks its intensity or sigma"
                                  : "the last point lacks its intensity");
      if (withSigma && value[2] < 0)
         reader.Fail("the sigma " + Text(value[2]) + " is negative");
      if (static_cast<long>(tth.size()) >= kMaxPowderPatternPoints)
         reader.Fail("the file holds more than " + std::to_string(kMaxPowderPatternPoints) +
                     " points");
      tth.push_back(value[0]);
      obs.push_back(value[1]);
      if (withSigma)
         sigma.push_back(value[2]);
      lines.push_back(line);
   }
   const long nb = static_cast<long>(tth.size());
   CheckPointCount(reader, nb);
   // The difference is taken in double, so that close angles do not lose digits before the
   // division. Angles that run downwards give a negative step, which CheckStep refuses.
   const float step = static_cast<float>((double(tth.back()) - tth.front()) / (nb - 1));
   CheckStep(reader, step);
   // The grid is taken as even: a file with uneven angles would put its intensities at the
   // wrong places without a word.
   for (long i = 0; i < nb; ++i)
      if (std::fabs(tth[i] - (double(tth.front()) + i * double(step))) > 0.5 * step)
      {
         // With the angles 10, 10.16 and 10.2 the step is 0.1, so the middle one belongs at 10.1.
         // It lies 0.06 away, beyond the allowed 0.05, and is refused.
         std::ostringstream what;
         what << "the 2theta " << tth[i] << " lies off the even grid from " << tth.front() << " to "
              << tth.back() << " in " << nb - 1 << " steps";
         reader.FailAtLine(lines[i], what.str());
      }
   PowderPatternFileData data;
   data.m2ThetaMinDegree = tth.front();
   data.m2ThetaStepDegree = step;
   data.mObs = ToCrystVector(obs);
   if (withSigma)
      data.mSigma = ToCrystVector(sigma);
   return data;
}

// Empty text counts as blank, so a line that ends exactly on a field boundary passes the check for
// leftovers.
bool IsBlankText(std::string_view text)
{
   return text.find_first_not_of(" \t") == std::string_view::npos;
}
} // namespace

PowderPatternFileData ReadPowderPatternFullprof(const std::string& fileName)
{
   TextDataReader reader = OpenReader(fileName, "ImportPowderPatternFullprof");
   const float min = reader.NextFloat("the first 2theta");
   const float step = reader.NextFloat("the 2theta step");
   const float max = reader.NextFloat("the last 2theta");
   reader.SkipRestOfLine();
   CheckStep(reader, step);
   // The extra 0.001 makes up for rounding in the quotient. From 10 to 20 by 0.05, the float step
   // is slightly above 0.05 and the quotient about 199.999997; adding 1 alone would truncate to
   // 200 points, while adding 1.001 gives the right 201.
   const long nb = GridPointCount(reader, (double(max) - min) / step + 1.001, min, max, step);
   return GridData(min, step, ReadValues(reader, nb, "intensities"));
}

PowderPatternFileData ReadPowderPatternFullprof4(const std::string& fileName)
{
   TextDataReader reader = OpenReader(fileName, "ImportPowderPatternFullprof4");
   const float min = reader.NextFloat("the first 2theta");
   const float step = reader.NextFloat("the 2theta step");
   const float max = reader.NextFloat("the last 2theta");
   reader.SkipRestOfLine();
   CheckStep(reader, step);
   const long nb = GridPointCount(reader, (double(max) - min) / step + 1.0001, min, max, step);
   CrystVector<float> obs(nb), sigma(nb);
   // Intensities and sigmas fill up separately because their lines alternate. With 12 points the
   // lines hold 10 intensities, 10 sigmas, 2 intensities and 2 sigmas, and the loop runs until
   // both counters reach 12.
   long nbObs = 0, nbSigma = 0;
   std::string line;
   for (bool intensityLine = true; nbObs < nb || nbSigma < nb; intensityLine = !intensityLine)
   {
      if (!reader.ReadLine(line))
         reader.Fail("the file ends after " + std::to_string(nbObs) + " intensities and " +
                     std::to_string(nbSigma) + " sigmas of " + std::to_string(nb));
      // Ten fields of 8 characters, the last one possibly cut short by the end of the line;
      // each is read on its own, so a negative number or an exponent never spills into its
      // neighbour.
      for (std::size_t start = 0, field = 0; start < line.size() && field < 10; start += 8, ++field)
      {
         // substr clips at the end of the line, so a short last field is passed on with the
         // characters it has. Anything past the tenth field is ignored.
         const std::string_view text = std::string_view(line).substr(start, 8);
         float value = 0;
         if (!ParseFixedField(text, value))
            reader.Fail("the field " + NumberFault(text));
         // Fields beyond the nb-th value are still parsed, and fail if malformed, but they are not
         // stored.
         if (intensityLine && nbObs < nb)
            obs(nbObs++) = value;
         else if (!intensityLine && nbSigma < nb)
         {
            if (value < 0)
               reader.Fail("the sigma " + Text(value) + " is negative");
            sigma(nbSigma++) = value;
         }
      }
   }
   return GridData(min, step, std::move(obs), std::move(sigma));
}

PowderPatternFileData ReadPowderPatternPSI_DMC(const std::string& fileName)
{
   TextDataReader reader = OpenReader(fileName, "ImportPowderPatternPSI_DMC");
   reader.SkipLine("its first header line");
   reader.SkipLine("its second header line");
   const float min = reader.NextFloat("the first 2theta");
   const float step = reader.NextFloat("the 2theta step");
   const float max = reader.NextFloat("the last 2theta");
   reader.SkipRestOfLine();
   CheckStep(reader, step);
   // The tolerance here is 0.001 degree, added before the division, not a fraction of a step. From
   // 3 to 3.2 by 0.1 this gives 0.201 / 0.1 = 2.01, truncated to 2, plus 1: 3 points.
   const double count = std::trunc((double(max) - min + 0.001) / step) + 1;
   const long nb = GridPointCount(reader, count, min, max, step);
   // Read in a statement of its own: the order in which function arguments are evaluated is
   // unspecified, and the intensities must be read before the sigmas.
   CrystVector<float> obs = ReadValues(reader, nb, "intensities");
   return GridData(min, step, std::move(obs), ReadSigmas(reader, nb));
}

PowderPatternFileData ReadPowderPatternILL_D1AD2B(const std::string& fileName)
{
   TextDataReader reader = OpenReader(fileName, "ImportPowderPatternILL_D1AD2B");
   for (int i = 0; i < 3; ++i)
      reader.SkipLine("its three header lines");
   // The count is taken from the file and bounded by the largest allowed one, not derived from the
   // angles; CheckPointCount adds the lower bound before the arrays are allocated.
   const long nb = reader.NextCount("the number of points", kMaxPowderPatternPoints);
   CheckPointCount(reader, nb);
   reader.SkipRestOfLine();
   const float min = reader.NextFloat("the first 2theta");
   const float step = reader.NextFloat("the 2theta step");
   reader.SkipRestOfLine();
   CheckStep(reader, step);
   CrystVector<float> obs = ReadValues(reader, nb, "intensities");
   return GridData(min, step, std::move(obs), ReadSigmas(reader, nb));
}

PowderPatternFileData ReadPowderPatternXdd(const std::string& fileName)
{
   TextDataReader reader = OpenReader(fileName, "ImportPowderPatternXdd");
   reader.SkipLine("its header line");
   const float min = reader.NextFloat("the first 2theta");
   const float step = reader.NextFloat("the 2theta step");
   const float max = reader.NextFloat("the last 2theta");
   // These numbers are dropped but must be present and readable. The rest of the line is not
   // skipped, so the intensities start right behind the third number, even on the same line.
   for (int i = 0; i < 3; ++i)
      reader.NextFloat("the three numbers after the grid");
   CheckStep(reader, step);
   const long nb = GridPointCount(reader, (double(max) - min) / step + 1.001, min, max, step);
   return GridData(min, step, ReadValues(reader, nb, "intensities"));
}

PowderPatternFileData ReadPowderPatternSietronicsCPI(const std::string& fileName)
{
   TextDataReader reader = OpenReader(fileName, "ImportPowderPatternSietronicsCPI");
   reader.SkipLine("its header line");
   const float min = reader.NextFloat("the first 2theta");
   // The last angle comes before the step here, unlike in the Fullprof, PSI DMC and Xdd headers.
   const float max = reader.NextFloat("the last 2theta");
   const float step = reader.NextFloat("the 2theta step");
   CheckStep(reader, step);
   const long nb = GridPointCount(reader, (double(max) - min) / step + 1.001, min, max, step);
   reader.SkipPastWord("SCANDATA");
   return GridData(min, step, ReadValues(reader, nb, "intensities"));
}

// The header gives no last angle and this reader takes no count from it, so the number of points
// is the number of fields read before the closing line.
PowderPatternFileData ReadPowderPatternMultiDetectorLLBG42(const std::string& fileName)
{
   TextDataReader reader = OpenReader(fileName, "ImportPowderPatternMultiDetectorLLBG42");
   reader.SkipLine("its header line");
   float header[11];
   for (float& value : header)
      value = reader.NextFloat("the eleven numbers of the grid line");
   reader.SkipRestOfLine();
   const float step = header[2], min = header[6];
   CheckStep(reader, step);
   std::vector<float> obs, sigma;
   std::vector<long> unmeasured;
   std::string line;
   for (;;)
   {
      if (!reader.ReadLine(line))
         reader.Fail("the file ends without its closing line (a negative first number)");
      // std::from_chars does not skip leading blanks, so the number must be looked up from the
      // first character that is not a space or tab. Blank lines are passed over.
      const std::size_t first = line.find_first_not_of(" \t");
      if (first == std::string::npos)
         continue;
      // The closing line: its first number, however it goes on, is negative.
      float lead = 0;
      const auto [end, error] =
          std::from_chars(line.data() + first, line.data() + line.size(), lead);
      if (error == std::errc() && end != line.data() + first && lead < 0)
         break;
      // Only whole fields count. A line of 82 characters has 10 fields, and its last 2 characters
      // must be blank.
      const std::size_t nbField = line.size() / 8;
      if (!IsBlankText(std::string_view(line).substr(nbField * 8)))
         reader.Fail("the line ends in a field shorter than 8 characters");
      for (std::size_t f = 0; f < nbField; ++f)
      {
         const std::string_view field = std::string_view(line).substr(8 * f, 8);
         float nbDetector = 0, intensity = 0;
         if (!ParseFixedField(field.substr(0, 2), nbDetector) ||
             !ParseFixedField(field.substr(2), intensity))
            reader.Fail("the field \"" + std::string(field) +
                        "\" is not a detector count and an intensity");
         if (static_cast<long>(obs.size()) >= kMaxPowderPatternPoints)
            reader.Fail("the file holds more than " + std::to_string(kMaxPowderPatternPoints) +
                        " points");
         // A field with 4 detectors and intensity 400 gets sigma = sqrt(400 / 4) = 10. The test
         // also keeps a zero count out of the division.
         if (nbDetector > 0)
            sigma.push_back(std::sqrt(std::fabs(intensity) / nbDetector));
         else
         {
            // The size of obs before the push is the index of this very point. The zero sigma
            // keeps both vectors the same length, which the pattern needs in order to accept the
            // sigmas.
            unmeasured.push_back(static_cast<long>(obs.size()));
            sigma.push_back(0);
         }
         obs.push_back(intensity);
      }
   }
   CheckPointCount(reader, static_cast<long>(obs.size()));
   PowderPatternFileData data = GridData(min, step, ToCrystVector(obs), ToCrystVector(sigma));
   data.mUnmeasuredPoints = std::move(unmeasured);
   return data;
}

PowderPatternFileData ReadPowderPattern2ThetaObsSigma(const std::string& fileName, int nbSkip)
{
   return ReadColumns(fileName, nbSkip, true, "ImportPowderPattern2ThetaObsSigma");
}

PowderPatternFileData ReadPowderPattern2ThetaObs(const std::string& fileName, int nbSkip)
{
   return ReadColumns(fileName, nbSkip, false, "ImportPowderPattern2ThetaObs");
}

} // namespace Varnex
