#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include <wx/choice.h>
#include <wx/textctrl.h>
#include <wx/time.h>

#include "GuiTestSupport.h"
#include "ScriptedDialogs.h"
#include "core/ObjRegistry.h"
#include "crystal/Crystal.h"
#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternBackground.h"
#include "diffraction/PowderPatternDiffraction.h"
#include "gui/WXFieldRefPar.h"
#include "gui/WXScrolledPage.h"
#include "gui/objects/WXPowderPattern.h"
#include "gui/objects/WXPowderPatternBackground.h"
#include "gui/objects/WXPowderPatternGraph.h"
#include "optim/OptimizationObj.h"
#include "support/TestSupport.h"
#include "xml/EnvironmentFile.h"

using namespace Varnex;
using namespace VarnexTest;

namespace
{
using Command = WXPowderPattern::Command;
const std::string kExamples = VARNEX_GUI_TEST_DATA_DIR "/../../examples/";

template <class W> W* As(ModelWindow* window)
{
   return dynamic_cast<W*>(dynamic_cast<wxWindow*>(window));
}

// Types a value into a parameter's field as a user does.
void Type(RefinablePar& par, const std::string& text)
{
   auto* field = As<WXFieldRefPar>(par.WXGet());
   ASSERT_NE(field, nullptr) << par.GetName();
   TypeInto(field->GetValueBox(), text);
   PressEnter(field->GetValueBox());
}

// The example of the measured pattern, with its published structure, loaded as a user would.
class MeasuredPattern : public GuiTest
{
protected:
   void SetUp() override
   {
      GuiTest::SetUp();
      CoutCapture quiet;
      ASSERT_TRUE(XMLCrystFileLoadAll(kExamples + "PbSO4-CuKa-published.xml").IsOk());
      ASSERT_EQ(gAllPowderPatterns.GetNb(), 1);
      mpExample = &gAllPowderPatterns.GetObject(0);
   }
   void TearDown() override
   {
      GuiTest::TearDown();
      gAllOptimizationObjs.DeleteAll();
      while (gTopRefinableObjs.GetNb() > 0)
      {
         RefinableObj* obj = &gTopRefinableObjs.GetObject(gTopRefinableObjs.GetNb() - 1);
         gTopRefinableObjs.Unregister(*obj);
         delete obj;
      }
   }
   PowderPattern* mpExample = nullptr;
   ScriptedDialogsScope mDialogs;
};
} // namespace

// A new pattern built in its window from the measured file: the tube, the import, a background
// and the crystal's phase, the zero shift and profile typed in; at the published structure it
// agrees with the example file as well as that file does.
TEST_F(MeasuredPattern, ImportedThroughTheWindowFitsAtThePublishedStructure)
{
   if (!std::filesystem::exists(kExamples + "PbSO4-CuKa.xys"))
      GTEST_SKIP() << "no measured pattern";
   const PowderPatternDiffraction& examplePhase =
       dynamic_cast<const PowderPatternDiffraction&>(mpExample->GetPowderPatternComponent(1));
   const auto& exampleBackground =
       dynamic_cast<const PowderPatternBackground&>(mpExample->GetPowderPatternComponent(0));
   const TempDir dir;
   const std::string points = (dir.path() / "background.txt").string();
   {
      std::ofstream out(points);
      for (long i = 0; i < exampleBackground.GetInterpPoint2Theta().GetNbElement(); ++i)
         out << exampleBackground.GetInterpPoint2Theta()(i) * 57.29577951308232 << " "
             << exampleBackground.GetInterpPointIntensity()(i) << "\n";
   }

   PowderPattern* pattern = new PowderPattern; // a top-level object, deleted with the others
   pattern->SetName("Measured");
   auto* window = As<WXPowderPattern>(pattern->WXCreate(mpPage));
   mpPage->AddWindow(window);
   const auto run = [&](Command c) { SendMenuCommand(window, WXPowderPattern::GetId(c)); };
   run(static_cast<Command>(static_cast<int>(Command::TubeFirst) + 4)); // Cu Ka12
   mDialogs->Answer(kExamples + "PbSO4-CuKa.xys");
   run(Command::Import2ThetaObsSigma);
   ASSERT_EQ(pattern->GetNbPoint(), 6001u);
   run(Command::AddBackground);
   mDialogs->Answer(points);
   SendMenuCommand(As<WXPowderPatternBackground>(pattern->GetPowderPatternComponent(0).WXGet()),
                   WXPowderPatternBackground::GetImportId());
   mDialogs->Answer(std::to_string(gAllCrystals.Find(examplePhase.GetCrystal())));
   run(Command::AddPhase);
   ASSERT_EQ(pattern->GetNbPowderPatternComponent(), 2);
   auto& phase = dynamic_cast<PowderPatternDiffraction&>(pattern->GetPowderPatternComponent(1));

   // The profile as a user sets it: pseudo-Voigt, U, V, W, Eta0 and the zero shift typed in.
   for (long i = 0; i < phase.GetNbOption(); ++i)
      if (phase.GetOption(i).GetName() == "Profile Type")
      {
         auto* field = As<WXFieldOption>(phase.GetOption(i).WXGet());
         field->GetChoiceControl()->SetSelection(2);
         wxCommandEvent choice(wxEVT_CHOICE, field->GetChoiceControl()->GetId());
         choice.SetInt(2);
         field->GetChoiceControl()->GetEventHandler()->ProcessEvent(choice);
      }
   for (const char* name : {"U", "V", "W", "Eta0", "Eta1"})
      Type(*phase.GetPar(name), std::to_string(examplePhase.GetPar(name)->GetDisplayValue()));
   Type(*pattern->GetPar("2Theta0"),
        std::to_string(mpExample->GetPar("2Theta0")->GetDisplayValue()));
   EXPECT_FLOAT_EQ(pattern->GetPar("2Theta0")->GetDisplayValue(),
                   mpExample->GetPar("2Theta0")->GetDisplayValue());

   run(Command::ShowGraph);
   run(Command::FitScaleRw);
   mpExample->Prepare();
   mpExample->FitScaleFactorForRw();
   const float exampleRwp = mpExample->GetRw();
   const float rwp = pattern->GetRw();
   std::cout << "Rwp of the measured PbSO4 pattern at the published structure: " << rwp
             << " (the example file: " << exampleRwp << ")" << std::endl;
   EXPECT_LT(rwp, 0.15f);
   EXPECT_NEAR(rwp, exampleRwp, 0.002f);
   WXPowderPatternGraph* graph = window->GetGraph();
   ASSERT_NE(graph, nullptr);
   graph->GetParent()->SetSize(900, 450);
   EXPECT_EQ(graph->GetView().GetNbCalcPoint(), 6001);
   SaveScreenshot(graph->GetParent(), "powder-graph-measured");
}

// The example solved on a worker while the graph follows: the worker hands over copies, the
// main thread only paints them.
TEST_F(MeasuredPattern, TheGraphFollowsARun)
{
   auto* window = As<WXPowderPattern>(mpExample->WXCreate(mpPage));
   mpPage->AddWindow(window);
   SendMenuCommand(window, WXPowderPattern::GetId(Command::ShowGraph));
   WXPowderPatternGraph* graph = window->GetGraph();
   ASSERT_NE(graph, nullptr);
   graph->GetParent()->SetSize(900, 450);
   const std::vector<float> before = graph->GetView().GetCalc();

   OptimizationObj& search = gAllOptimizationObjs.GetObject(0);
   search.RandomStart();
   std::atomic<bool> done{false};
   std::thread worker(
       [&]
       {
          long nbTrial = 150000;
          search.RunSearch(nbTrial, true, 0);
          done = true;
       });
   bool shot = false;
   const wxLongLong start = wxGetLocalTimeMillis();
   while (!done)
   {
      PumpEvents();
      wxMilliSleep(10);
      // A short run may end before 1.5 s: the first pattern handed over is shot then.
      if (!shot && (wxGetLocalTimeMillis() - start > 1500 || graph->GetView().GetCalc() != before))
      {
         SaveScreenshot(graph->GetParent(), "powder-graph-during-run");
         shot = true;
      }
   }
   worker.join();
   PumpEvents();
   EXPECT_TRUE(shot);
   EXPECT_NE(graph->GetView().GetCalc(), before) << "the run's patterns reached the graph";
}
