#ifndef VARNEX_GUI_PROGRAM_INTERACTIVESTART_H
#define VARNEX_GUI_PROGRAM_INTERACTIVESTART_H

#include <string>
#include <utility>
#include <vector>

#include <wx/app.h>

namespace Varnex
{

class WXCrystMainFrame;

// The one main window, null until the interactive start has built it and again once it is
// gone. Only the status-bar messages read it.
extern WXCrystMainFrame* gMainFrame;

// Shows a model message in field 0 of the main window's status bar. From another thread the
// text is copied and shown by the main thread.
void ShowStatusMessage(const std::string& text);
// Makes the main window the target of every model message from now on.
void UseStatusBarForMessages(WXCrystMainFrame* frame);

// The application object. With a main window it builds it at initialisation (the About box
// opening at start when asked); the tests use it without one. An exception that leaves an
// event handler is shown in a message box and the program goes on: the exception itself has
// already reported and saved the environment.
class MyApp : public wxApp
{
public:
   MyApp(bool buildMainFrame, bool showAbout);
   bool OnInit() override;
   bool OnExceptionInMainLoop() override;
   void OnUnhandledException() override;
   // Shown in the first crystal's 3-D view once the main window is there.
   void SetFourierMapsAtStart(std::vector<std::string> fileNames)
   {
      mFourierMaps = std::move(fileNames);
   }

private:
   bool mBuildMainFrame;
   bool mShowAbout;
   std::vector<std::string> mFourierMaps;
};

enum class InteractiveOutcome
{
   Closed,   // the user closed the main window
   NoDisplay // there is no display to open windows on
};

// The interactive road, once the command line has been read and the "-i" files loaded: the
// main window, then the event loop until the window is closed.
// The Fourier maps open in the first crystal's 3-D view.
InteractiveOutcome RunInteractive(const char* programName, bool showAbout,
                                  const std::vector<std::string>& fourierMaps = {});

// "TARKEL: " + the program's long name + " v1.5".
std::string MainWindowTitle();

} // namespace Varnex

#endif
