/*
 * Drives windows from test code and reads back what they draw. The input helpers set a value or
 * hand an event straight to a window, so handlers have run by the time they return, while layout,
 * painting and deferred destruction need PumpEvents. Screenshots pass through the external import
 * command into a PNG file. Pumping goes through wxTheApp, so the application object must exist
 * first.
 */
#include "GuiTestSupport.h"

#include <cstdlib>
#include <filesystem>

#include <wx/app.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "gui/WXScrolledPage.h"

namespace VarnexTest
{

void PumpEvents()
{
   // Idle handlers may post new events, and those may call for more idle work, so the queue and
   // the idle pass alternate for a fixed five rounds.
   for (int round = 0; round < 5; ++round)
   {
      wxTheApp->ProcessPendingEvents();
      while (wxTheApp->Pending())
         wxTheApp->Dispatch();
      wxTheApp->ProcessIdle();
   }
}

void TypeInto(wxTextCtrl* control, const std::string& text)
{
   control->SetValue(wxString::FromUTF8(text));
}

void PressEnter(wxTextCtrl* control)
{
   wxCommandEvent event(wxEVT_TEXT_ENTER, control->GetId());
   event.SetEventObject(control);
   control->ProcessWindowEvent(event);
}

std::string TextOf(const wxTextCtrl* control)
{
   return control->GetValue().utf8_string();
}

void SendMenuCommand(wxWindow* from, int commandId)
{
   wxCommandEvent event(wxEVT_MENU, commandId);
   event.SetEventObject(from);
   from->ProcessWindowEvent(event);
}

void GuiTest::SetUp()
{
   mpFrame = new wxFrame(nullptr, wxID_ANY, "Tarkel test", wxPoint(0, 0), wxSize(700, 500));
   mpPage = new Varnex::WXScrolledPage(mpFrame);
   mpFrame->Show();
   mpFrame->Raise();
   PumpEvents();
}

void GuiTest::TearDown()
{
   // Destroying a top-level window only queues it for deletion in idle time; the pump lets that
   // happen before the next test. The page, a child of the frame, goes with it.
   mpFrame->Destroy();
   PumpEvents();
}

namespace
{
std::filesystem::path ScreenshotFolder()
{
   // Not the current folder: tests that write files work in a folder of their own.
   const std::filesystem::path folder = VARNEX_GUI_SCREENSHOT_DIR;
   std::filesystem::create_directories(folder);
   return folder;
}

// The virtual screen's pixels under the window, read with the windows on it (the toolkit's
// own screen reading leaves the windows out), into a PNG file.
void ImportWindowArea(wxWindow* window, const std::filesystem::path& file)
{
   window->Refresh();
   window->Update();
   // The toolkit paints on its frame clock: give it a few frames.
   for (int i = 0; i < 5; ++i)
   {
      PumpEvents();
      wxMilliSleep(20);
   }
   const wxRect r = window->GetScreenRect();
   // A 700 by 500 window at the origin gives the crop 700x500+0+0. A failing command marks the
   // test as failed but does not stop it.
   const std::string command = "import -window root -crop " + std::to_string(r.width) + "x" +
                               std::to_string(r.height) + "+" + std::to_string(r.x) + "+" +
                               std::to_string(r.y) + " '" + file.string() + "'";
   if (std::system(command.c_str()) != 0)
      ADD_FAILURE() << "could not read the screen: " << command;
}
} // namespace

wxImage GrabWindow(wxWindow* window)
{
   const std::filesystem::path file = ScreenshotFolder() / "grab.png";
   ImportWindowArea(window, file);
   wxImage image(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_PNG);
   std::filesystem::remove(file);
   return image;
}

std::string SaveScreenshot(wxWindow* window, const std::string& name)
{
   const std::filesystem::path file = ScreenshotFolder() / (name + ".png");
   ImportWindowArea(window, file);
   return file.string();
}

std::string SaveImage(const wxImage& image, const std::string& name)
{
   const std::filesystem::path file = ScreenshotFolder() / (name + ".png");
   image.SaveFile(wxString(file.string()), wxBITMAP_TYPE_PNG);
   return file.string();
}

long CountColour(const wxImage& image, const wxColour& colour, int tolerance)
{
   long count = 0;
   const unsigned char* p = image.GetData();
   const long nb = long(image.GetWidth()) * image.GetHeight();
   // Pixels are packed red, green and blue bytes, hence the step of 3. They promote to int, so a
   // difference can be negative before abs: with tolerance 8, a channel of 100 accepts 92 to 108.
   for (long i = 0; i < nb; ++i, p += 3)
      if (std::abs(p[0] - colour.Red()) <= tolerance && std::abs(p[1] - colour.Green()) <= tolerance &&
          std::abs(p[2] - colour.Blue()) <= tolerance)
         ++count;
   return count;
}

} // namespace VarnexTest
