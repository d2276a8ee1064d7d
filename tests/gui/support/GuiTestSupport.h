#ifndef VARNEX_TESTS_GUI_GUITESTSUPPORT_H
#define VARNEX_TESTS_GUI_GUITESTSUPPORT_H

#include <string>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>

class wxTextCtrl;
class wxWindow;

namespace Varnex
{
class WXScrolledPage;
}

namespace VarnexTest
{

// Runs the event loop until nothing is pending: posted events, then the toolkit's own.
void PumpEvents();

// Types a text into a control as a paste would (one change event), then optionally Enter.
void TypeInto(wxTextCtrl* control, const std::string& text);
void PressEnter(wxTextCtrl* control);
std::string TextOf(const wxTextCtrl* control);

// Sends a menu command as a chosen menu item does, from a window up to its handler.
void SendMenuCommand(wxWindow* from, int commandId);

// A top-level frame holding one scrolled page, shown at (0, 0), destroyed with the fixture.
class GuiTest : public ::testing::Test
{
protected:
   void SetUp() override;
   void TearDown() override;
   wxFrame* mpFrame = nullptr;
   Varnex::WXScrolledPage* mpPage = nullptr;
};

// The pixels of a window as shown on the screen, saved as PNG in the screenshot folder of the
// build, tests/gui/screenshots (its path is returned), for a person to look at.
wxImage GrabWindow(wxWindow* window);
std::string SaveScreenshot(wxWindow* window, const std::string& name);
// An image made by the program (an icon read back), saved the same way.
std::string SaveImage(const wxImage& image, const std::string& name);
// The number of pixels of an image close to a colour (each channel within the tolerance).
long CountColour(const wxImage& image, const wxColour& colour, int tolerance = 8);

} // namespace VarnexTest

#endif
