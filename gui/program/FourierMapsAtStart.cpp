/*
 * Reaches the first crystal through the window built for it, then hands the maps one by one to
 * that window's canvas.
 */
#include "gui/program/FourierMapsAtStart.h"

#include "core/InformUser.h"
#include "crystal/Crystal.h"
#include "gui/canvas/WXGLCrystalCanvas.h"
#include "gui/objects/WXCrystal.h"

namespace Varnex
{

void OpenFourierMapsAtStart(const std::vector<std::string>& fileNames)
{
   if (fileNames.empty())
      return;
   WXCrystal* window = nullptr;
   if (gAllCrystals.GetNb() > 0)
      window = dynamic_cast<WXCrystal*>(gAllCrystals.GetObject(0).WXGet());
   if (window == nullptr)
   {
      gInformUserHook("No crystal to show the Fourier map in: load one with -i");
      return;
   }
   // The view is opened first because the loop uses the result of GetGLCanvas() without a test.
   window->Open3DView();
   for (const std::string& file : fileNames)
      window->GetGLCanvas()->LoadFourierMap(file);
}

} // namespace Varnex
