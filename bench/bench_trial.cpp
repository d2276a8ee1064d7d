// Speed of the optimiser's trial on four realistic problems, each loaded from an environment
// file: trials per second of the default optimisation (parallel tempering) on one core, in
// processor time; the time of one structure-factor update and of one cost evaluation. A plain
// program, so that scripts can ask it for single figures:
//   bench_trial [--trials N]              every case (files generated in a temporary folder)
//   bench_trial generate DIR              writes the cases' environment files into DIR
//   bench_trial accepted-costs CASE|FILE N SEED [annealing|restarts]
//                                         trial, world, kind, cost and free parameters of every
//                                         accepted trial of a seeded run (for before/after
//                                         comparisons of the results); FILE an environment file
//                                         such as an example, the variant other settings
//   bench_trial trials CASE N             that case's trials alone (for a profiler)
//   bench_trial sf-dump CASE FILE         writes the crystal and reflection list of CASE as text
//                                         and prints its structure-factor updates per second
// CASE is a, b, c or d:
//   a  20-atom molecule in P21/c, 5000-point pattern, about 500 reflections, integrated cost
//   b  the same with the point-by-point cost
//   c  33-atom molecule, about 360 reflections, integrated cost
//   d  inorganic structure with six free atoms in Pnma, integrated cost
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/Angles.h"
#include "core/InformUser.h"
#include "core/Random.h"
#include "core/RefParType.h"
#include "crystal/Atom.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternBackground.h"
#include "diffraction/PowderPatternDiffraction.h"
#include "molecule/MolGeometry.h"
#include "molecule/Molecule.h"
#include "optim/MonteCarloObj.h"
#include "optim/MonteCarloSchedules.h"
#include "optim/OptimizationHistory.h"
#include "xml/EnvironmentFile.h"

using namespace Varnex;

namespace
{
void Quiet(const std::string&) {}

// Processor time of this process: the machine may be shared, and wall time would count the
// other programs' turns.
class CpuChronometer
{
public:
   CpuChronometer() : mStart(Now()) {}
   double GetElapsedSeconds() const { return Now() - mStart; }

private:
   static double Now()
   {
      timespec t{};
      clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
      return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
   }
   double mStart;
};

// Keeps the objects' reports out of the figures.
class QuietCout
{
public:
   QuietCout() : mpOld(std::cout.rdbuf(mSink.rdbuf())) {}
   ~QuietCout() { std::cout.rdbuf(mpOld); }
   QuietCout(const QuietCout&) = delete;
   QuietCout& operator=(const QuietCout&) = delete;

private:
   std::ostringstream mSink;
   std::streambuf* mpOld;
};

// A zigzag chain of nbCarbon carbons, each carrying the given substituents, held by bonds, bond
// angles and dihedral angles at their built values.
void BuildChain(Molecule& m, int nbCarbon, const std::vector<ScatteringPowerAtom*>& substituents,
                ScatteringPowerAtom* carbon)
{
   std::vector<MolAtom*> chain;
   std::vector<std::vector<MolAtom*>> side(nbCarbon);
   for (int i = 0; i < nbCarbon; ++i)
   {
      const float up = (i % 2 == 0) ? 1.f : -1.f;
      const float x0 = 1.26f * (i - nbCarbon / 2.f);
      chain.push_back(&m.AddAtom(x0, 0.44f * up, 0.1f * i, carbon, "C" + std::to_string(i)));
      for (std::size_t s = 0; s < substituents.size(); ++s)
      {
         const float dz = substituents.size() == 1 ? 0.3f : (s == 0 ? 0.9f : -0.9f);
         side[i].push_back(&m.AddAtom(x0, 1.5f * up, 0.1f * i + dz, substituents[s],
                                      substituents[s]->GetName() + std::to_string(i)));
      }
   }
   for (int i = 0; i < nbCarbon; ++i)
   {
      if (i > 0)
         m.AddBond(*chain[i - 1], *chain[i], BondLength(*chain[i - 1], *chain[i]), 0.01f, 0.05f);
      for (MolAtom* a : side[i])
         m.AddBond(*chain[i], *a, BondLength(*chain[i], *a), 0.01f, 0.05f);
   }
   for (int i = 1; i < nbCarbon; ++i)
   {
      if (i + 1 < nbCarbon)
         m.AddBondAngle(*chain[i - 1], *chain[i], *chain[i + 1],
                        BondAngle(*chain[i - 1], *chain[i], *chain[i + 1]), 0.02f, 0.05f);
      for (MolAtom* a : side[i])
         m.AddBondAngle(*chain[i - 1], *chain[i], *a, BondAngle(*chain[i - 1], *chain[i], *a),
                        0.02f, 0.05f);
   }
   for (int i = 1; i + 2 < nbCarbon; ++i)
      m.AddDihedralAngle(*chain[i - 1], *chain[i], *chain[i + 1], *chain[i + 2],
                         DihedralAngle(*chain[i - 1], *chain[i], *chain[i + 1], *chain[i + 2]),
                         0.05f, 0.2f);
}

ScatteringPowerAtom* AddPower(Crystal& crystal, const std::string& symbol, float biso)
{
   auto* power = new ScatteringPowerAtom(symbol, symbol, biso);
   crystal.AddScatteringPower(power);
   return power;
}

// The crystal of a case, as an environment file holds it.
Crystal* MakeCrystal(char id)
{
   if (id == 'd')
   {
      // Olivine-like: two metal sites, one tetrahedral site and three oxygens, all free atoms.
      auto* crystal = new Crystal(10.21f, 5.98f, 4.76f, 90 * kDegToRadF, 90 * kDegToRadF,
                                  90 * kDegToRadF, "Pnma");
      crystal->SetName("inorganic");
      ScatteringPowerAtom* mg = AddPower(*crystal, "Mg", 0.5f);
      ScatteringPowerAtom* si = AddPower(*crystal, "Si", 0.4f);
      ScatteringPowerAtom* o = AddPower(*crystal, "O", 0.6f);
      crystal->AddScatterer(new Atom(0.01f, 0.02f, 0.03f, "Mg1", mg));
      crystal->AddScatterer(new Atom(0.28f, 0.27f, 0.99f, "Mg2", mg));
      crystal->AddScatterer(new Atom(0.09f, 0.26f, 0.43f, "Si1", si));
      crystal->AddScatterer(new Atom(0.09f, 0.27f, 0.77f, "O1", o));
      crystal->AddScatterer(new Atom(0.45f, 0.22f, 0.22f, "O2", o));
      crystal->AddScatterer(new Atom(0.16f, 0.03f, 0.28f, "O3", o));
      return crystal;
   }
   auto* crystal = new Crystal(11.5f, 13.4f, 14.7f, 90 * kDegToRadF, 101 * kDegToRadF,
                               90 * kDegToRadF, "P 21/c");
   crystal->SetName(id == 'c' ? "organic33" : "organic20");
   ScatteringPowerAtom* c = AddPower(*crystal, "C", 1.5f);
   ScatteringPowerAtom* o = AddPower(*crystal, "O", 1.5f);
   auto* molecule = new Molecule(*crystal, "chain");
   crystal->AddScatterer(molecule);
   if (id == 'c')
      BuildChain(*molecule, 11, {o, AddPower(*crystal, "N", 1.5f)}, c);
   else
      BuildChain(*molecule, 10, {o}, c);
   molecule->SetX(0.23f);
   molecule->SetY(0.31f);
   molecule->SetZ(0.17f);
   return crystal;
}

std::string CaseFileName(char id)
{
   return std::string("trial_") + (id == 'b' ? 'a' : id) + ".xml";
}

void Generate(const std::filesystem::path& dir)
{
   QuietCout quiet;
   std::filesystem::create_directories(dir);
   for (char id : {'a', 'c', 'd'})
   {
      std::unique_ptr<Crystal> crystal(MakeCrystal(id));
      std::ofstream os(dir / CaseFileName(id));
      os.imbue(std::locale::classic());
      XMLCrystStreamSaveAll(os);
   }
}

// A case loaded from its file, with its pattern simulated at the file's structure, a background
// and the optimiser that holds them.
struct LoadedCase
{
   // pointByPoint: the point-by-point cost whatever the case says (the structure factors do not
   // depend on it).
   LoadedCase(const std::filesystem::path& dir, char id, bool pointByPoint = false)
   {
      QuietCout quiet;
      const XMLLoadResult result = XMLCrystFileLoadAll((dir / CaseFileName(id)).string());
      if (!result.IsOk() || gAllCrystals.GetNb() == 0)
         throw std::runtime_error("cannot load " + CaseFileName(id) + ": " + result.GetMessage());
      crystal.reset(&gAllCrystals.GetObject(gAllCrystals.GetNb() - 1));
      const bool inorganic = id == 'd';
      const float tthetaMax =
          inorganic ? 105 * kDegToRadF : (id == 'c' ? 49 * kDegToRadF : 55 * kDegToRadF);
      const unsigned int nbPoint = id == 'c' ? 4400 : 5000;
      const float step = (tthetaMax - 5 * kDegToRadF) / nbPoint;
      pattern = std::make_unique<PowderPattern>();
      pattern->SetWavelength(1.54056f);
      pattern->SetPowderPatternPar(5 * kDegToRadF, step, nbPoint);
      pattern->GetOption(0).SetChoice(id == 'b' || pointByPoint ? 1 : 0);
      auto* background = new PowderPatternBackground;
      pattern->AddPowderPatternComponent(*background);
      CrystVector<float> bx(3), by(3);
      bx(0) = 5 * kDegToRadF;
      bx(1) = (5 * kDegToRadF + tthetaMax) / 2;
      bx(2) = tthetaMax;
      by(0) = 50;
      by(1) = 30;
      by(2) = 20;
      background->SetInterpPoints(bx, by);
      phase = new PowderPatternDiffraction;
      phase->SetCrystal(*crystal);
      pattern->AddPowderPatternComponent(*phase);
      phase->GetPar("W")->SetValue(3e-6f); // FWHM 0.1 degrees
      CrystVector<float> obs(nbPoint);
      obs = 1.f;
      pattern->SetPowderPatternObs(obs);
      pattern->Prepare();
      obs = pattern->GetPowderPatternCalc();
      obs *= 1e4f / obs.GetMax();
      pattern->SetPowderPatternObs(obs);
      optimizer = std::make_unique<MonteCarloObj>("bench");
      optimizer->AddObject(*crystal);
      optimizer->AddObject(*pattern);
   }
   ~LoadedCase()
   {
      optimizer.reset();
      pattern.reset();
      crystal.reset();
   }
   LoadedCase(const LoadedCase&) = delete;
   LoadedCase& operator=(const LoadedCase&) = delete;

   std::unique_ptr<Crystal> crystal;
   std::unique_ptr<PowderPattern> pattern;
   PowderPatternDiffraction* phase = nullptr;
   std::unique_ptr<MonteCarloObj> optimizer;
};

RefinablePar& FirstMovingPar(Crystal& crystal)
{
   return crystal.GetScatterer(0).GetPar(0); // x of an atom or of a molecule's centre
}

// Structure-factor updates per second: one coordinate moves, F and |F|^2 follow, in the fast
// mode the optimiser uses.
double StructFactorUpdatesPerSecond(LoadedCase& c)
{
   QuietCout quiet;
   c.pattern->BeginOptimization(true, false);
   RefinablePar& x = FirstMovingPar(*c.crystal);
   float delta = 1e-3f;
   long nb = 0;
   double sum = 0;
   CpuChronometer chrono;
   while (chrono.GetElapsedSeconds() < 1.0)
   {
      for (int i = 0; i < 100; ++i, ++nb)
      {
         x.SetValue(x.GetValue() + delta);
         delta = -delta;
         sum += c.phase->GetFhklCalcSq()(0);
      }
   }
   const double rate = nb / chrono.GetElapsedSeconds();
   c.pattern->EndOptimization();
   return sum == -1 ? 0 : rate;
}

// Cost evaluations per second after one coordinate moved: the whole pattern's cost.
double CostEvaluationsPerSecond(LoadedCase& c)
{
   QuietCout quiet;
   c.pattern->BeginOptimization(true, false);
   RefinablePar& x = FirstMovingPar(*c.crystal);
   float delta = 1e-3f;
   long nb = 0;
   double sum = 0;
   CpuChronometer chrono;
   while (chrono.GetElapsedSeconds() < 1.0)
   {
      for (int i = 0; i < 100; ++i, ++nb)
      {
         x.SetValue(x.GetValue() + delta);
         delta = -delta;
         sum += c.pattern->GetLogLikelihood();
      }
   }
   const double rate = nb / chrono.GetElapsedSeconds();
   c.pattern->EndOptimization();
   return sum == -1 ? 0 : rate;
}

double TrialsPerSecond(LoadedCase& c, long nbTrial)
{
   QuietCout quiet;
   SeedRandom(1);
   long warmUp = 300;
   c.optimizer->RunSearch(warmUp, true, 0);
   long n = nbTrial;
   CpuChronometer chrono;
   c.optimizer->RunSearch(n, true, 0);
   return (nbTrial - n) / chrono.GetElapsedSeconds();
}

std::filesystem::path DefaultDir()
{
   return std::filesystem::temp_directory_path() /
          ("varnex_bench_trial_" + std::to_string(::getpid()));
}

int RunAll(long nbTrial)
{
   const std::filesystem::path dir = DefaultDir();
   Generate(dir);
   const char* titles[] = {"(a) 20-atom molecule, P21/c, 5000 points, integrated",
                           "(b) 20-atom molecule, P21/c, 5000 points, point by point",
                           "(c) 33-atom molecule, P21/c, integrated",
                           "(d) inorganic, 6 free atoms, Pnma, integrated"};
   std::cout << std::left << std::setw(58) << "case" << std::right << std::setw(7) << "refl"
             << std::setw(13) << "trials/s" << std::setw(13) << "SF upd (us)" << std::setw(13)
             << "cost (us)"
             << "\n";
   int i = 0;
   for (char id : {'a', 'b', 'c', 'd'})
   {
      std::cout << std::left << std::setw(58) << titles[i++] << std::right;
      try
      {
         LoadedCase c(dir, id);
         const double sf = StructFactorUpdatesPerSecond(c);
         const double cost = CostEvaluationsPerSecond(c);
         const double trials = TrialsPerSecond(c, nbTrial);
         std::cout << std::setw(7) << c.phase->GetNbRefl() << std::fixed << std::setprecision(0)
                   << std::setw(13) << trials << std::setprecision(2) << std::setw(13) << 1e6 / sf
                   << std::setw(13) << 1e6 / cost << std::endl;
      }
      catch (const std::exception& e)
      {
         // A cost this build lacks leaves the other cases standing.
         std::cout << "  not measured: " << e.what() << std::endl;
      }
   }
   std::filesystem::remove_all(dir);
   return 0;
}

// One case's trials alone, for a profiler.
int TrialsOnly(char id, long nbTrial)
{
   const std::filesystem::path dir = DefaultDir();
   Generate(dir);
   {
      LoadedCase c(dir, id);
      std::cout << "trials_per_second " << TrialsPerSecond(c, nbTrial) << "\n";
   }
   std::filesystem::remove_all(dir);
   return 0;
}

// Settings that take the run through more of the optimiser's roads than a file's own: simulated
// annealing with its restarts, or parallel tempering with its returns to the best configuration
// and random restarts.
void UseVariant(MonteCarloObj& optimizer, const std::string& variant, long nbTrial)
{
   if (variant.empty())
      return;
   if (variant != "annealing" && variant != "restarts")
      throw std::runtime_error("unknown variant " + variant);
   // Parallel tempering looks at its trials since the best one every 3000 trials: with 1 it
   // returns to the best twice, then restarts at random, again and again.
   const bool tempering = variant == "restarts";
   optimizer.UseAnnealing(ANNEALING_SMART, optimizer.GetTemperatureMax(),
                          optimizer.GetTemperatureMin(), ANNEALING_EXPONENTIAL,
                          optimizer.GetAmplitudeMax(), optimizer.GetAmplitudeMin(), nbTrial / 3, 0,
                          tempering ? 1 : nbTrial / 10);
   if (tempering)
      optimizer.GetAlgorithmOption().SetChoice(ALGORITHM_TEMPERING);
}

// Runs the optimiser seeded in dir and prints its history of accepted trials.
void PrintAcceptedCosts(MonteCarloObj& optimizer, const std::filesystem::path& dir, long nbTrial,
                        int seed, const std::string& variant)
{
   UseVariant(optimizer, variant, nbTrial);
   optimizer.SetName("accepted");
   optimizer.GetHistoryOption().SetChoice(HISTORY_ACCEPTED);
   std::filesystem::current_path(dir);
   SeedRandom(seed);
   {
      QuietCout quiet;
      long n = nbTrial;
      optimizer.RunSearch(n, true, 0);
   }
   std::ifstream is(optimizer.GetHistoryFileName());
   std::cout << is.rdbuf();
   std::filesystem::current_path(std::filesystem::temp_directory_path());
}

int AcceptedCosts(char id, long nbTrial, int seed, const std::string& variant)
{
   const std::filesystem::path dir = DefaultDir();
   Generate(dir);
   {
      LoadedCase c(dir, id);
      PrintAcceptedCosts(*c.optimizer, dir, nbTrial, seed, variant);
   }
   std::filesystem::remove_all(dir);
   return 0;
}

// The same for the last optimiser of an environment file (the examples).
int AcceptedCostsOfFile(const std::string& fileName, long nbTrial, int seed,
                        const std::string& variant)
{
   const std::filesystem::path path = std::filesystem::absolute(fileName);
   const std::filesystem::path dir = DefaultDir();
   std::filesystem::create_directories(dir);
   {
      QuietCout quiet;
      const XMLLoadResult result = XMLCrystFileLoadAll(path.string());
      if (!result.IsOk() || gAllOptimizationObjs.GetNb() == 0)
         throw std::runtime_error("cannot load " + fileName + ": " + result.GetMessage());
   }
   auto* optimizer = dynamic_cast<MonteCarloObj*>(
       &gAllOptimizationObjs.GetObject(gAllOptimizationObjs.GetNb() - 1));
   if (optimizer == nullptr)
      throw std::runtime_error(fileName + " holds no Monte-Carlo optimiser");
   PrintAcceptedCosts(*optimizer, dir, nbTrial, seed, variant);
   std::filesystem::remove_all(dir);
   return 0;
}

// The crystal (cell, Hall symbol, every atom's element, fractional coordinates, occupancy and
// Biso from the crystal's component list) and the phase's reflections, for an independent
// computation of the same structure factors.
int StructFactorDump(char id, const std::string& fileName)
{
   const std::filesystem::path dir = DefaultDir();
   Generate(dir);
   {
      LoadedCase c(dir, id, true);
      std::ofstream os(fileName);
      os.imbue(std::locale::classic());
      os << std::setprecision(9);
      os << "cell";
      for (int i = 0; i < 6; ++i)
         os << " " << (i < 3 ? c.crystal->LatticePar(i) : c.crystal->LatticePar(i) / kDegToRadF);
      os << "\nhall " << c.crystal->GetSpaceGroup().GetSymbolRecord().mHall << "\n";
      const ScatteringComponentList& list = c.crystal->GetScatteringComponentList();
      for (long i = 0; i < list.GetNbComponent(); ++i)
         os << "atom " << list(i).mpScattPow->GetSymbol() << " " << list(i).mX << " " << list(i).mY
            << " " << list(i).mZ << " " << list(i).mOccupancy << " "
            << list(i).mpScattPow->GetBiso() << "\n";
      for (long i = 0; i < c.phase->GetNbRefl(); ++i)
         os << "hkl " << c.phase->GetH()(i) << " " << c.phase->GetK()(i) << " "
            << c.phase->GetL()(i) << "\n";
      std::cout << "reflections " << c.phase->GetNbRefl() << "\n";
      std::cout << "atoms " << list.GetNbComponent() << "\n";
      std::cout << "updates_per_second " << StructFactorUpdatesPerSecond(c) << "\n";
   }
   std::filesystem::remove_all(dir);
   return 0;
}

int Usage()
{
   std::cerr << "usage: bench_trial [--trials N] | generate DIR | "
                "accepted-costs CASE|FILE N SEED [annealing|restarts] | "
                "trials CASE N | sf-dump CASE FILE\n";
   return 2;
}

bool IsCase(const std::string& s)
{
   return s.size() == 1 && s[0] >= 'a' && s[0] <= 'd';
}
} // namespace

int main(int argc, char** argv)
{
   gInformUserHook = Quiet;
   const std::vector<std::string> args(argv + 1, argv + argc);
   try
   {
      if (args.empty())
         return RunAll(30000);
      if (args.size() == 2 && args[0] == "--trials")
         return RunAll(std::stol(args[1]));
      if (args.size() == 2 && args[0] == "generate")
      {
         Generate(args[1]);
         return 0;
      }
      if ((args.size() == 4 || args.size() == 5) && args[0] == "accepted-costs")
      {
         const std::string variant = args.size() == 5 ? args[4] : "";
         if (IsCase(args[1]))
            return AcceptedCosts(args[1][0], std::stol(args[2]), std::stoi(args[3]), variant);
         return AcceptedCostsOfFile(args[1], std::stol(args[2]), std::stoi(args[3]), variant);
      }
      if (args.size() == 3 && args[0] == "trials" && IsCase(args[1]))
         return TrialsOnly(args[1][0], std::stol(args[2]));
      if (args.size() == 3 && args[0] == "sf-dump" && IsCase(args[1]))
         return StructFactorDump(args[1][0], args[2]);
   }
   catch (const std::exception& e)
   {
      std::cerr << e.what() << "\n";
      return 1;
   }
   return Usage();
}
