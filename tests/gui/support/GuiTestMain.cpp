// The GUI tests' main: the program's application object under a (virtual) display, then every
// test.
#include <cstdio>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>

#include "gui/program/InteractiveStart.h"

namespace
{
// A toolkit assertion is a fault of ours: it fails the running test instead of opening a box.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg)
{
   ADD_FAILURE_AT(file.utf8_string().c_str(), line)
      << "wx assertion " << cond.utf8_string() << " in " << func.utf8_string() << ": "
      << msg.utf8_string();
}
} // namespace

int main(int argc, char** argv)
{
   testing::InitGoogleTest(&argc, argv);
   // Listing the tests needs no display.
   if (testing::GTEST_FLAG(list_tests))
      return RUN_ALL_TESTS();
   // The program's own application object (its exception handling, the window factories),
   // without the main window: the tests build the windows they need.
   wxApp::SetInstance(new Varnex::MyApp(false, false));
   if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
   {
      std::fprintf(stderr, "The GUI tests need a display (run them under xvfb-run).\n");
      return 2;
   }
   wxSetAssertHandler(FailOnAssert);
   wxInitAllImageHandlers();
   int result = 0;
   {
      // The tests run the loop themselves (PumpEvents); it must be the active one for the
      // toolkit to map, paint and deliver anything.
      wxEventLoop loop;
      const wxEventLoopActivator activate(&loop);
      result = RUN_ALL_TESTS();
   }
   wxTheApp->OnExit();
   wxEntryCleanup();
   return result;
}
