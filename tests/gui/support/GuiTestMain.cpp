// The GUI tests' main: a real application object under a (virtual) display, the C numeric
// locale, the model's window factories installed, then every test.
#include <clocale>
#include <cstdio>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>

#include "gui/InstallWindows.h"

namespace
{
class TestApp : public wxApp
{
public:
   bool OnInit() override
   {
      wxInitAllImageHandlers();
      return true;
   }
};

// A toolkit assertion is a fault of ours: it fails the running test instead of opening a box.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg)
{
   ADD_FAILURE_AT(file.utf8_string().c_str(), line)
      << "wx assertion " << cond.utf8_string() << " in " << func.utf8_string() << ": "
      << msg.utf8_string();
}
} // namespace

wxIMPLEMENT_APP_NO_MAIN(TestApp);

int main(int argc, char** argv)
{
   testing::InitGoogleTest(&argc, argv);
   // Listing the tests needs no display.
   if (testing::GTEST_FLAG(list_tests))
      return RUN_ALL_TESTS();
   if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
   {
      std::fprintf(stderr, "The GUI tests need a display (run them under xvfb-run).\n");
      return 2;
   }
   wxSetAssertHandler(FailOnAssert);
   std::setlocale(LC_NUMERIC, "C");
   Varnex::InstallWindowFactories();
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
