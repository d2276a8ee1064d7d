#ifndef VARNEX_GUI_WXSCROLLEDPAGE_H
#define VARNEX_GUI_WXSCROLLEDPAGE_H

#include <wx/scrolwin.h>

#include "core/ModelWindow.h"

namespace Varnex
{

// A scrolled page that can be the parent the model names when it asks for a top window (a
// registry's window on a notebook page, a window in a test frame). It shows one column of
// windows and follows their size.
class WXScrolledPage : public wxScrolledWindow, public ModelWindow
{
public:
   explicit WXScrolledPage(wxWindow* parent, int verticalUnits = 500);
   void SyncFromModel() override {}
   void RequestEnable(bool enable) override;
   void Detach() override {}
   // Adds a window below the others.
   void AddWindow(wxWindow* window);
};

// The toolkit window behind a window the model names as a parent.
wxWindow* ToWxWindow(ModelWindow* window);

} // namespace Varnex

#endif
