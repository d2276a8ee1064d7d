/*
 * Covers the optimiser's life outside a run: construction, the option texts, the choice of
 * algorithm and limits, the trial move and the link to its window. Both constructors go through
 * InitDefaultOptions, which names the options before it selects their choices. UseAnnealing and
 * UseTempering only store settings, which RunSearch checks and uses later. ProposeMove is the one
 * part that runs during a search, once for each call of MakeTrial.
 */
#include "optim/MonteCarloObj.h"

#include <utility>

#include "core/Random.h"
#include "optim/MonteCarloSchedules.h"
#include "core/WindowFactories.h"

namespace Varnex
{

namespace
{
// Option texts, built once for the program and shared by every optimiser.
struct MonteCarloOptionTexts
{
   const std::string algorithmName = "Algorithm";
   const std::string algorithmChoices[2] = {"Simulated Annealing", "Parallel Tempering"};
   const std::string temperatureScheduleName = "Temperature Schedule";
   const std::string amplitudeScheduleName = "Displacement Amplitude Schedule";
   // The amplitude schedule shares these.
   const std::string scheduleChoices[5] = {"Constant", "Boltzmann", "Cauchy", "Exponential",
                                           "Smart"};
   const std::string historyName = "Save evolution of all parameters (for tests ONLY!!!)";
   const std::string historyChoices[4] = {"No (highly recommended)", "Every new best configuration",
                                          "Every accepted configuration", "Every configuration"};
};

// The texts are built on the first call, so they exist even for an optimiser constructed before
// main() begins. The options receive pointers into this one object, which lives until the program
// ends.
const MonteCarloOptionTexts& OptionTexts()
{
   static const MonteCarloOptionTexts texts;
   return texts;
}

} // namespace

MonteCarloObj::MonteCarloObj(const std::string& name)
    : OptimizationObj(name), mTemperatureMax(1.f), mTemperatureMin(1e-6f),
      mMutationAmplitudeMax(8.f), mMutationAmplitudeMin(0.125f)
{
   // The virtual InitOptions reached from here is this class's own version: a derived class is not
   // yet constructed, so its override does not run.
   InitDefaultOptions();
   gAllOptimizationObjs.Register(*this);
   // Seeding again would reset a running search's sequence (private optimisers are made during
   // runs), so the generator is seeded from the clock only once per process.
   SeedRandomFromTimeOnce();
}

// The default temperatures span a factor of 10 (0.03 to 0.003), against a million for a user's
// optimiser (1 to 1e-6). The name is empty, and passing false still registers the object.
MonteCarloObj::MonteCarloObj(bool internalUseOnly)
    : OptimizationObj(""), mTemperatureMax(0.03f), mTemperatureMin(0.003f),
      mMutationAmplitudeMax(16.f), mMutationAmplitudeMin(0.125f)
{
   InitDefaultOptions();
   if (!internalUseOnly)
      gAllOptimizationObjs.Register(*this);
   SeedRandomFromTimeOnce();
}

MonteCarloObj::~MonteCarloObj()
{
   // Reached by private optimisers as well, which were never registered, so Unregister has to
   // accept an object it does not know.
   gAllOptimizationObjs.Unregister(*this);
   // The window belongs to the registry window showing it; it must stop calling back.
   if (mpWXMonteCarloObj != nullptr)
      mpWXMonteCarloObj->Detach();
}

const std::string& MonteCarloObj::GetClassName() const
{
   static const std::string className = "MonteCarloObj";
   return className;
}

void MonteCarloObj::InitOptions()
{
   OptimizationObj::InitOptions();
   const MonteCarloOptionTexts& texts = OptionTexts();
   mGlobalOptimType.Init(2, &texts.algorithmName, texts.algorithmChoices);
   // A text's position is its choice number, so the texts must keep the order of
   // AnnealingSchedule: "Constant" is 0 and "Smart" is 4. The count passed must match the length
   // of the array.
   mAnnealingScheduleTemp.Init(5, &texts.temperatureScheduleName, texts.scheduleChoices);
   mAnnealingScheduleMutation.Init(5, &texts.amplitudeScheduleName, texts.scheduleChoices);
   mSaveTrackedData.Init(4, &texts.historyName, texts.historyChoices);
}

// The choices are selected after InitOptions because a choice number means something only once the
// option has its list. The history option gets no choice here and stays as Init leaves it.
void MonteCarloObj::InitDefaultOptions()
{
   InitOptions();
   mGlobalOptimType.SetChoice(ALGORITHM_TEMPERING);
   mAnnealingScheduleTemp.SetChoice(ANNEALING_SMART);
   mAnnealingScheduleMutation.SetChoice(ANNEALING_EXPONENTIAL);
}

void MonteCarloObj::UseAnnealing(int temperatureSchedule, float temperatureMax,
                                 float temperatureMin, int amplitudeSchedule, float amplitudeMax,
                                 float amplitudeMin, long nbTrialRetry, float minCostRetry,
                                 long maxNbTrialSinceBest)
{
   UseSchedules(ALGORITHM_ANNEALING, temperatureSchedule, temperatureMax, temperatureMin,
                amplitudeSchedule, amplitudeMax, amplitudeMin);
   mNbTrialRetry = nbTrialRetry;
   mMinCostRetry = minCostRetry;
   mMaxNbTrialSinceBest = maxNbTrialSinceBest;
}

void MonteCarloObj::UseTempering(int temperatureSchedule, float temperatureMax,
                                 float temperatureMin, int amplitudeSchedule, float amplitudeMax,
                                 float amplitudeMin)
{
   UseSchedules(ALGORITHM_TEMPERING, temperatureSchedule, temperatureMax, temperatureMin,
                amplitudeSchedule, amplitudeMax, amplitudeMin);
}

void MonteCarloObj::UseSchedules(int algorithm, int temperatureSchedule, float temperatureMax,
                                 float temperatureMin, int amplitudeSchedule, float amplitudeMax,
                                 float amplitudeMin)
{
   // Nothing is validated here. Limits that are zero, negative or swapped are stored as given and
   // make RunSearch throw when the next run starts.
   mGlobalOptimType.SetChoice(algorithm);
   mAnnealingScheduleTemp.SetChoice(temperatureSchedule);
   mTemperatureMax = temperatureMax;
   mTemperatureMin = temperatureMin;
   mAnnealingScheduleMutation.SetChoice(amplitudeSchedule);
   mMutationAmplitudeMax = amplitudeMax;
   mMutationAmplitudeMin = amplitudeMin;
}

void MonteCarloObj::ProposeMove(const RefParType* type)
{
   // The flags are cleared in a pass of their own. In a single loop, clearing the flag of a later
   // object could wipe one that an earlier object's move had just set, and that object could then
   // move twice in one trial.
   for (long i = 0; i < mRefinedObjList.GetNb(); ++i)
      mRefinedObjList.GetObject(i).ClearRandomMoveFlag();
   for (long i = 0; i < mRefinedObjList.GetNb(); ++i)
      mRefinedObjList.GetObject(i).RandomMove(mMutationAmplitude, type);
}

MonteCarloWindow* MonteCarloObj::WXCreate(ModelWindow* parent)
{
   // The window comes from a factory that the program installs. Where none is installed, callers
   // get a null pointer and must cope with having no window.
   if (gWindowFactories.monteCarloObj == nullptr)
      return nullptr;
   mpWXMonteCarloObj = gWindowFactories.monteCarloObj(parent, *this);
   return mpWXMonteCarloObj;
}

void MonteCarloObj::WXDestroy()
{
   // Forgotten only once it is gone: a run still reporting to it ends while it is destroyed.
   delete mpWXMonteCarloObj;
   // Without this reset WXGet would return a dangling pointer and the destructor would call Detach
   // on it. Calling WXDestroy with no window is harmless, since deleting null does nothing.
   mpWXMonteCarloObj = nullptr;
}

void MonteCarloObj::SetElapsedSecondsSourceForTests(std::function<double()> source)
{
   mElapsedSecondsSource = std::move(source);
}

} // namespace Varnex
