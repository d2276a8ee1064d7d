#ifndef VARNEX_CORE_WINDOWFACTORIES_H
#define VARNEX_CORE_WINDOWFACTORIES_H

#include <string>
#include <vector>

namespace Varnex
{

// Every way the model can ask for a window, in one place. The GUI fills all of them with one
// call at start; batch mode fills none, so no window is ever made and no toolkit is touched.
// The model only ever sees the abstract windows of core/ModelWindow.h.

class ModelWindow;
class RegistryWindow;
class MonteCarloWindow;
template <class T> class ObjRegistry;

class RefinableObj;
class RefinablePar;
class RefObjOpt;
class ZAtom;
class MolAtom;
class MolBond;
class MolBondAngle;
class MolDihedralAngle;
class TexturePhaseMarchDollase;
class TextureMarchDollase;
class MonteCarloObj;
class Crystal;
class PowderPattern;
class DiffractionDataSingleCrystal;
class OptimizationObj;
class Scatterer;
class ScatteringPower;
class PowderPatternComponent;

// The generic window of a refinable object that has no window of its own.
using WXRefinableObjFactory = ModelWindow* (*)(ModelWindow* parent, RefinableObj& obj);
// The field of a parameter (label, width, refine box, limits box).
using WXFieldRefParFactory = ModelWindow* (*)(ModelWindow* parent, const std::string& label,
                                              RefinablePar& par, int width, bool hasRefineBox,
                                              bool hasLimitBox);
// The choice field of an option.
using WXFieldOptionFactory = ModelWindow* (*)(ModelWindow* parent, int id, RefObjOpt& option);
using WXZAtomFactory = ModelWindow* (*)(ModelWindow* parent, ZAtom& row);
using WXMolAtomFactory = ModelWindow* (*)(ModelWindow* parent, MolAtom& atom);
using WXMolBondFactory = ModelWindow* (*)(ModelWindow* parent, MolBond& bond);
using WXMolBondAngleFactory = ModelWindow* (*)(ModelWindow* parent, MolBondAngle& angle);
using WXMolDihedralAngleFactory = ModelWindow* (*)(ModelWindow* parent,
                                                   MolDihedralAngle& angle);
using WXTexturePhaseMarchDollaseFactory = ModelWindow* (*)(ModelWindow* parent,
                                                           TexturePhaseMarchDollase& phase,
                                                           TextureMarchDollase& texture);
using WXMonteCarloObjFactory = MonteCarloWindow* (*)(ModelWindow* parent, MonteCarloObj& obj);
// The window of a registry of T: it lists the windows of the registered objects.
template <class T>
using WXRegistryFactory = RegistryWindow* (*)(ModelWindow* parent, ObjRegistry<T>& registry);

struct WindowFactories
{
   WXRefinableObjFactory refinableObj = nullptr;
   WXFieldRefParFactory refinablePar = nullptr;
   WXFieldOptionFactory option = nullptr;
   WXZAtomFactory zAtom = nullptr;
   WXMolAtomFactory molAtom = nullptr;
   WXMolBondFactory molBond = nullptr;
   WXMolBondAngleFactory molBondAngle = nullptr;
   WXMolDihedralAngleFactory molDihedralAngle = nullptr;
   WXTexturePhaseMarchDollaseFactory texturePhase = nullptr;
   WXMonteCarloObjFactory monteCarloObj = nullptr;

   // The registries that are ever shown in a window.
   WXRegistryFactory<Crystal> crystalRegistry = nullptr;
   WXRegistryFactory<PowderPattern> powderPatternRegistry = nullptr;
   WXRegistryFactory<DiffractionDataSingleCrystal> singleCrystalRegistry = nullptr;
   WXRegistryFactory<OptimizationObj> optimizationRegistry = nullptr;
   WXRegistryFactory<Scatterer> scattererRegistry = nullptr;
   WXRegistryFactory<ScatteringPower> scatteringPowerRegistry = nullptr;
   WXRegistryFactory<PowderPatternComponent> componentRegistry = nullptr;
   WXRegistryFactory<ZAtom> zAtomRegistry = nullptr;
   WXRegistryFactory<TexturePhaseMarchDollase> texturePhaseRegistry = nullptr;
};

extern WindowFactories gWindowFactories;

// The names of the factories still unset: all of them in batch mode, none once the GUI has
// installed its windows.
std::vector<std::string> UnsetWindowFactories();

// The factory of the registry window of T. Only the types above have one: showing any other
// registry in a window does not link.
template <class T> WXRegistryFactory<T> RegistryWindowFactory();
template <> inline WXRegistryFactory<Crystal> RegistryWindowFactory<Crystal>()
{
   return gWindowFactories.crystalRegistry;
}
template <> inline WXRegistryFactory<PowderPattern> RegistryWindowFactory<PowderPattern>()
{
   return gWindowFactories.powderPatternRegistry;
}
template <>
inline WXRegistryFactory<DiffractionDataSingleCrystal>
RegistryWindowFactory<DiffractionDataSingleCrystal>()
{
   return gWindowFactories.singleCrystalRegistry;
}
template <> inline WXRegistryFactory<OptimizationObj> RegistryWindowFactory<OptimizationObj>()
{
   return gWindowFactories.optimizationRegistry;
}
template <> inline WXRegistryFactory<Scatterer> RegistryWindowFactory<Scatterer>()
{
   return gWindowFactories.scattererRegistry;
}
template <> inline WXRegistryFactory<ScatteringPower> RegistryWindowFactory<ScatteringPower>()
{
   return gWindowFactories.scatteringPowerRegistry;
}
template <>
inline WXRegistryFactory<PowderPatternComponent> RegistryWindowFactory<PowderPatternComponent>()
{
   return gWindowFactories.componentRegistry;
}
template <> inline WXRegistryFactory<ZAtom> RegistryWindowFactory<ZAtom>()
{
   return gWindowFactories.zAtomRegistry;
}
template <>
inline WXRegistryFactory<TexturePhaseMarchDollase> RegistryWindowFactory<TexturePhaseMarchDollase>()
{
   return gWindowFactories.texturePhaseRegistry;
}

} // namespace Varnex

#endif
