#ifndef VARNEX_GUI_OBJECTS_RADIATIONCOMMANDS_H
#define VARNEX_GUI_OBJECTS_RADIATIONCOMMANDS_H

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "gui/CommandTable.h"

namespace Varnex
{

// The tubes of the radiation presets, in menu order.
inline constexpr const char* kRadiationTubes[] = {"Ag", "Mo", "Cu", "Fe", "Cr"};
inline constexpr int kNbTubeCommand = 2 * std::size(kRadiationTubes);

// The wavelength name of the tube command at that offset from the first: "Cu", or "CuA1" for the
// Ka1 line alone.
inline std::string TubeWavelengthName(int tube)
{
   return std::string(kRadiationTubes[tube / 2]) + (tube % 2 ? "A1" : "");
}

// The "Radiation" menu of a diffraction window: neutrons, X-rays, a wavelength, then each tube
// with both lines and with Ka1 alone (the Command enumeration has Neutron, XRays, Wavelength and
// the tubes from TubeFirst on). Each calls set with its command.
template <class Window, class Command>
void AppendRadiationCommands(std::vector<typename CommandTable<Window, Command>::Entry>& entries,
                             int menu, void (*set)(Window&, Command))
{
   const auto entry = [set, menu](Command command, std::string label)
   {
      return typename CommandTable<Window, Command>::Entry{
          menu, std::move(label), [set, command](Window& w, wxCommandEvent&) { set(w, command); },
          command};
   };
   entries.push_back(entry(Command::Neutron, "Neutron"));
   entries.push_back(entry(Command::XRays, "X-Rays"));
   entries.push_back(entry(Command::Wavelength, "Monochromatic Wavelength"));
   for (int tube = 0; tube < kNbTubeCommand; ++tube)
      entries.push_back(entry(static_cast<Command>(static_cast<int>(Command::TubeFirst) + tube),
                              std::string("X-Ray Tube ") + kRadiationTubes[tube / 2] +
                                  (tube % 2 ? " Ka1" : " Ka12")));
}

} // namespace Varnex

#endif
