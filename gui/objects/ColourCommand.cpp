/*
 * Asks for the colour components one after another and keeps the answers in a local array, so the
 * scattering power is written once, after the third number has been read.
 */
#include "gui/objects/ColourCommand.h"

#include <array>
#include <optional>
#include <string>

#include "crystal/ScatteringPower.h"
#include "gui/Dialogs.h"
#include "gui/NumberText.h"

namespace Varnex
{

void AskScatteringPowerColour(wxWindow* parent, ScatteringPower& power)
{
   struct Component
   {
      const char* message;
      const char* caption;
   };
   static const Component components[3] = {{"Red", "Enter Red component (0.<r<1.)"},
                                           {"Green", "Enter Green component (0.<g<1.)"},
                                           {"Blue", "Enter Blue component (0.<b<1.)"}};
   std::array<float, 3> rgb{};
   for (int i = 0; i < 3; ++i)
   {
      const std::string initial = FormatNumber("%g", double(power.GetColourRGB()[i]));
      const std::optional<std::string> text =
          GetDialogs().GetText(parent, components[i].message, components[i].caption, initial);
      if (!text)
         return;
      // Text that yields no number ends the whole command just as a Cancel does, and components
      // already typed are dropped with the array.
      const std::optional<float> component = ReadFieldFloat(*text);
      if (!component)
         return;
      rgb[i] = *component;
   }
   power.SetColourRGB(rgb[0], rgb[1], rgb[2]);
}

} // namespace Varnex
