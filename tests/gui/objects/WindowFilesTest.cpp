/*
 * Checks what the windows' save and import commands do to the file system when something goes
 * wrong: a full disk, a FIFO without a reader, and malformed or absent input. The fixture builds
 * one linked set of objects, and the tests look up an object's window and send it a menu command
 * with scripted file names. Saves are judged by the old file's content, the files left in the
 * folder and the message shown; refused imports by the exception and the folder's listing. The
 * file names are relative, so the temporary directory has to be set up before anything is written.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "CrystalWindowFixture.h"
#include "crystal/Atom.h"
#include "crystal/ZScatterer.h"
#include "core/VarnexException.h"
#include "diffraction/PowderPatternBackground.h"
#include "diffraction/PowderPatternDiffraction.h"
#include "gui/objects/WXDiffractionSingleCrystal.h"
#include "gui/objects/WXPowderPattern.h"
#include "gui/objects/WXPowderPatternBackground.h"
#include "gui/objects/WXPowderPatternDiffraction.h"
#include "gui/objects/WXZScatterer.h"
#include "support/ScratchMount.h"
#include "support/TestSupport.h"

using namespace Varnex;
using namespace VarnexTest;

namespace
{
// Fills a file system to the last byte, so that any further write fails with ENOSPC.
void FillUp(const std::string& folder)
{
   // Flushing after each 4096-byte block makes a failed write show in the loop condition at once
   // instead of staying in the stream's buffer. The filler file stays behind and holds the space
   // until the test removes it.
   std::ofstream filler(folder + "/filler", std::ios::binary);
   const std::string block(4096, 'f');
   while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush())
   {
   }
}

// The files a window writes and reads: a crystal with an atom and a Z-matrix, a powder pattern
// with a background and a phase of the crystal, a single-crystal data set of it, each with its
// window.
class WindowFilesTest : public CrystalWindowTest
{
protected:
   void SetUp() override
   {
      CrystalWindowTest::SetUp();
      // The cell angles are in radians: 1.5708 is 90 degrees.
      mpCrystal->Init(5, 6, 7, 1.5708f, 1.5708f, 1.5708f, "P1", "test");
      ScatteringPowerAtom& carbon = AddPower("C", "C");
      mpCrystal->AddScatterer(new Atom(0.1f, 0.2f, 0.3f, "C1", &carbon));
      mpZ = new ZScatterer("Z", *mpCrystal, 0.4f, 0.4f, 0.4f);
      mpZ->AddAtom("C2", &carbon, 0, 0, 0, 0, 0, 0, 1);
      mpCrystal->AddScatterer(mpZ);

      mpPattern = new PowderPattern;
      mpPattern->SetPowderPatternPar(0.2f, 0.002f, 300);
      // The pattern has its window before its components are added. WXCreate is not called here
      // for the background and the phase, yet the tests look up their windows too, so keep this
      // order.
      mpPattern->WXCreate(mpPage);
      mpPage->AddWindow(WindowOf<WXPowderPattern>(*mpPattern));
      mpBackground = new PowderPatternBackground;
      mpPattern->AddPowderPatternComponent(*mpBackground);
      mpPhase = new PowderPatternDiffraction;
      mpPhase->SetCrystal(*mpCrystal);
      mpPattern->AddPowderPatternComponent(*mpPhase);

      mpSingle = new DiffractionDataSingleCrystal;
      mpSingle->SetCrystal(*mpCrystal);
      // Generates reflections so that the Fcalc save has a list to write.
      mpSingle->GenHKLFullSpace(0.4f);
      mpSingle->WXCreate(mpPage);
      mpPage->AddWindow(WindowOf<WXDiffractionSingleCrystal>(*mpSingle));
      PumpEvents();
   }
   ZScatterer* mpZ = nullptr;
   PowderPattern* mpPattern = nullptr;
   PowderPatternBackground* mpBackground = nullptr;
   PowderPatternDiffraction* mpPhase = nullptr;
   DiffractionDataSingleCrystal* mpSingle = nullptr;
};

// One row of the table of saves. The command is kept as a plain menu id so that commands of
// different window classes fit one table, and the window is looked up from obj when the row is
// used.
struct TextSave
{
   const char* name;
   const RefinableObj* obj;
   int command;
};
} // namespace

TEST_F(WindowFilesTest, AFullDiskKeepsTheOldFileAndSaysWhy)
{
   const TempDir dir;
   CoutCapture quiet;
   // The mount point is relative to the working directory, so it comes after dir; being declared
   // later, it is also destroyed before dir.
   ScratchMount mount("small", "size=64k");
   if (!mount.IsMounted())
      GTEST_SKIP() << "cannot mount a small tmpfs here (needs root outside a locked container)";
   const TextSave saves[] = {
       {"crystal text", mpCrystal, WXCrystal::GetCommandId(WXCrystal::Command::SaveText)},
       {"crystal CIF", mpCrystal, WXCrystal::GetCommandId(WXCrystal::Command::SaveCIF)},
       {"Z-matrix", mpZ, WXZScatterer::GetCommandId(WXZScatterer::Command::ExportZMatrix)},
       {"spectrum", mpPattern, WXPowderPattern::GetId(WXPowderPattern::Command::SaveText)},
       {"phase Fcalc", mpPhase, WXPowderPatternDiffraction::GetSaveFhklId()},
       {"single-crystal Fcalc", mpSingle,
        WXDiffractionSingleCrystal::GetId(WXDiffractionSingleCrystal::Command::SaveFcalc)},
   };
  const std::string old = "the old listing, kept\n";
   // The old file has to be written while there is still room, before FillUp. The temporary stream
   // is closed at the end of this statement, so the text has reached the file by then.
   std::ofstream("small/out.txt") << old;
   FillUp("small");
   for (const TextSave& save : saves)
   {
      SCOPED_TRACE(save.name);
      wxWindow* window = WindowOf<wxWindow>(*save.obj);
      ASSERT_NE(window, nullptr);
      // A new scope for each save starts a new record: entry 0 is the file dialog, entry 1 the
      // error message.
      ScriptedDialogsScope d;
      d->Answer("small/out.txt");
      SendMenuCommand(window, save.command);
      PumpEvents();
      ASSERT_EQ(d->GetShown().size(), 2u);
      EXPECT_EQ(d->GetShown()[1].message,
                "could not write \"small/out.txt\": No space left on device; any earlier file "
                "of that name is kept");
      EXPECT_EQ(ReadFile("small/out.txt"), old);
      // The two entries are out.txt and filler; a third would be a partly written file left by the
      // failed save.
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator("small"),
                              std::filesystem::directory_iterator()),
                2)
          << "no temporary file left";
   }
   // With room again, every one of them writes its listing.
   std::filesystem::remove("small/filler");
   for (const TextSave& save : saves)
   {
      SCOPED_TRACE(save.name);
      ScriptedDialogsScope d;
      d->Answer("small/out.txt");
      SendMenuCommand(WindowOf<wxWindow>(*save.obj), save.command);
      PumpEvents();
      EXPECT_EQ(d->GetShown().size(), 1u);
      EXPECT_NE(ReadFile("small/out.txt"), old);
      // Puts the old text back, so that the next save has to write the file itself to pass the
      // comparison above.
      std::ofstream("small/out.txt") << old;
   }
}

// A FIFO that no program reads: the window's save gives up after its wait and says why.
TEST_F(WindowFilesTest, AFifoNobodyReadsIsGivenUpAndShown)
{
   const TempDir dir;
   // Opening a FIFO for writing normally blocks until a reader opens it, so without a time limit
   // the save would hang the GUI here.
   ASSERT_EQ(0, ::mkfifo("unread.cif", 0600));
   ScriptedDialogsScope d;
   d->Answer("unread.cif");
   const auto start = std::chrono::steady_clock::now();
   SendMenuCommand(WindowOf<wxWindow>(*mpCrystal),
                   WXCrystal::GetCommandId(WXCrystal::Command::SaveCIF));
   // The message speaks of a 5 s wait; the limit of 10 s leaves slack for a slow machine.
   EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
   ASSERT_EQ(d->GetShown().size(), 2u);
   EXPECT_EQ(d->GetShown()[1].message,
             "could not write \"unread.cif\": no program opened the FIFO for reading within 5 s; "
             "any earlier file of that name is kept");
}

// An import refused before it changed anything keeps no work that could be lost: it drops no
// emergency file in the working folder.
TEST_F(WindowFilesTest, ARefusedImportLeavesNoFileInTheWorkingFolder)
{
   const TempDir dir;
   CoutCapture quiet;
   // The inputs go into a subfolder, so that \"in\" is the single entry the working folder should
   // have and any dropped file stands out.
   std::filesystem::create_directory("in");
   // The three bad files can be opened but hold a word where a number is due, such as \"lots\"
   // after a good first line. The missing.* names in the table are never created and cover the
   // failure to open.
   std::ofstream("in/bad.xys") << "10.00 100 10\n10.02 lots 10\n";
   std::ofstream("in/bad.hkl") << "1 0 0 5\n0 1 0 x\n";
   std::ofstream("in/bad.fhz") << "\n2\nC 1 x\n";
   // The answers are a list because the imports ask different numbers of questions: the HKL import
   // wants a file and then a count, the others a file alone.
   struct Import
   {
      const char* name;
      const RefinableObj* obj;
      int command;
      std::vector<std::string> answers;
   };
   const Import imports[] = {
       {"2theta obs sigma", mpPattern,
        WXPowderPattern::GetId(WXPowderPattern::Command::Import2ThetaObsSigma), {"in/bad.xys"}},
       {"Fullprof", mpPattern, WXPowderPattern::GetId(WXPowderPattern::Command::ImportFullprof),
        {"in/missing.dat"}},
       {"background", mpBackground, WXPowderPatternBackground::GetImportId(), {"in/missing.bgd"}},
       {"HKL Iobs", mpSingle,
        WXDiffractionSingleCrystal::GetId(WXDiffractionSingleCrystal::Command::ImportIobs),
        {"in/bad.hkl", "2"}},
       {"Fenske-Hall", mpCrystal,
        WXCrystal::GetCommandId(WXCrystal::Command::ImportFenskeHallZMatrix), {"in/bad.fhz"}},
       {"Z-matrix", mpZ, WXZScatterer::GetCommandId(WXZScatterer::Command::ImportZMatrix),
        {"in/missing.fhz"}},
   };
   for (const Import& import : imports)
   {
      SCOPED_TRACE(import.name);
      ScriptedDialogsScope d;
      for (const std::string& answer : import.answers)
         d->Answer(answer);
      // The command is handled within this call, so the handler's exception comes out here instead
      // of in the event loop.
      EXPECT_THROW(SendMenuCommand(WindowOf<wxWindow>(*import.obj), import.command),
                   VarnexException);
      // Lets pending events run before the listing, so that a file written by delayed work would
      // be seen as well.
      PumpEvents();
      std::vector<std::string> names;
      for (const auto& entry : std::filesystem::directory_iterator("."))
         names.push_back(entry.path().filename().string());
      EXPECT_EQ(names, std::vector<std::string>{"in"});
   }
}
