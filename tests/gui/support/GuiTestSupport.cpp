#include "GuiTestSupport.h"

#include <cstdlib>
#include <filesystem>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "gui/WXScrolledPage.h"

namespace VarnexTest
{

void PumpEvents()
{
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
   PumpEvents();
}

void GuiTest::TearDown()
{
   mpFrame->Destroy();
   PumpEvents();
}

wxImage GrabWindow(wxWindow* window)
{
   window->Refresh();
   window->Update();
   PumpEvents();
   wxMilliSleep(50);
   PumpEvents();
   const wxRect rect = window->GetScreenRect();
   wxBitmap bitmap(rect.width, rect.height, 24);
   wxMemoryDC memory(bitmap);
   wxScreenDC screen;
   memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
   memory.SelectObject(wxNullBitmap);
   return bitmap.ConvertToImage();
}

std::string SaveScreenshot(wxWindow* window, const std::string& name)
{
   const std::filesystem::path folder = std::filesystem::current_path() / "screenshots";
   std::filesystem::create_directories(folder);
   const std::string path = (folder / (name + ".png")).string();
   GrabWindow(window).SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
   return path;
}

long CountColour(const wxImage& image, const wxColour& colour, int tolerance)
{
   long count = 0;
   const unsigned char* p = image.GetData();
   const long nb = long(image.GetWidth()) * image.GetHeight();
   for (long i = 0; i < nb; ++i, p += 3)
      if (std::abs(p[0] - colour.Red()) <= tolerance && std::abs(p[1] - colour.Green()) <= tolerance &&
          std::abs(p[2] - colour.Blue()) <= tolerance)
         ++count;
   return count;
}

} // namespace VarnexTest
