/*
 * Starts, runs and ends the wxWidgets program. RunInteractive checks for a display, then drives
 * the toolkit step by step: start, OnInit, event loop, OnExit, clean-up. OnInit installs the
 * window factories, builds the main frame, sends model messages to its status bar and opens the
 * maps. The frame pointer is shared by the status messages and the error box.
 */
#include "gui/program/InteractiveStart.h"

#include <clocale>
#include <cstdlib>
#include <exception>
#include <string>

#include <wx/thread.h>

#include "core/InformUser.h"
#include "gui/Dialogs.h"
#include "gui/program/FourierMapsAtStart.h"
#include "gui/program/InstallWindows.h"
#include "gui/program/WXCrystMainFrame.h"

namespace Varnex
{

WXCrystMainFrame* gMainFrame = nullptr;

void ShowStatusMessage(const std::string& text)
{
   // The caller's string may be gone by the time the main thread runs the lambda, so the lambda
   // holds its own.
   if (!wxIsMainThread())
   {
      wxTheApp->CallAfter([text] { ShowStatusMessage(text); });
      return;
   }
   // A queued message may run after the frame has been destroyed; its text is then dropped.
   if (gMainFrame != nullptr)
      gMainFrame->SetStatusText(wxString::FromUTF8(text), 0);
}

void UseStatusBarForMessages(WXCrystMainFrame* frame)
{
   gMainFrame = frame;
   gInformUserHook = ShowStatusMessage;
}

std::string MainWindowTitle()
{
   return "TARKEL: Crystal Structure Solution in Direct Space v1.5";
}

MyApp::MyApp(bool buildMainFrame, bool showAbout)
    : mBuildMainFrame(buildMainFrame), mShowAbout(showAbout)
{
}

bool MyApp::OnInit()
{
   // The toolkit set the locale from the environment; numbers are read and written with a
   // full stop.
   std::setlocale(LC_NUMERIC, "C");
   // Has to come before the frame, whose constructor already creates the registries' windows.
   InstallWindowFactories();
   if (mBuildMainFrame)
      UseStatusBarForMessages(
         new WXCrystMainFrame(MainWindowTitle(), wxPoint(50, 50), wxSize(550, 400), mShowAbout));
   // Comes after the frame because the maps need the first crystal's window.
   OpenFourierMapsAtStart(mFourierMaps);
   return true;
}

bool MyApp::OnExceptionInMainLoop()
{
   std::string text = "An unexpected error stopped the last command.";
   try
   {
      // Throws the exception being handled again to sort it by type; one not derived from
      // std::exception leaves the default text.
      throw;
   }
   catch (const std::exception& e)
   {
      text = e.what();
   }
   catch (...)
   {
   }
   GetDialogs().ShowMessage(gMainFrame, text, "Whooops", Dialogs::Icon::Error);
   return true;
}

void MyApp::OnUnhandledException()
{
   // Nothing more can be done than what the exception did when it was built.
}

namespace
{
// An empty variable counts as unset: an empty DISPLAY with a filled WAYLAND_DISPLAY still gives
// true.
bool HasDisplay()
{
   const char* x11 = std::getenv("DISPLAY");
   const char* wayland = std::getenv("WAYLAND_DISPLAY");
   return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}
} // namespace

InteractiveOutcome RunInteractive(const char* programName, bool showAbout,
                                  const std::vector<std::string>& fourierMaps)
{
   if (!HasDisplay())
      return InteractiveOutcome::NoDisplay;
   // The toolkit owns the object once SetInstance has it and deletes it itself, hence no delete
   // here.
   auto* app = new MyApp(true, showAbout);
   app->SetFourierMapsAtStart(fourierMaps);
   wxApp::SetInstance(app);
   // The toolkit sees only the program's name: the options were ours.
   std::string name = programName;
   char* argv[] = {name.data(), nullptr};
   int argc = 1;
   if (!wxEntryStart(argc, argv))
   {
      wxEntryCleanup();
      return InteractiveOutcome::NoDisplay;
   }
   if (wxTheApp->CallOnInit())
      wxTheApp->OnRun();
   wxTheApp->OnExit();
   wxEntryCleanup();
   return InteractiveOutcome::Closed;
}

} // namespace Varnex
