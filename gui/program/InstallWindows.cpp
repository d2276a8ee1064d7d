/*
 * Connects the model to its wxWidgets windows by filling the shared gWindowFactories table with
 * builder functions. Nearly all builders take a ModelWindow parent, turn it into a wxWindow with
 * ToWxWindow and return a new window bound to the model object. Whole objects go through
 * MakeObjectWindow, which picks a window by the object's dynamic type and falls back on
 * MakeGenericWindow. The table has to be filled before the main frame asks the registries for
 * their windows.
 */
#include "gui/program/InstallWindows.h"

#include "core/RefinableObj.h"
#include "core/WindowFactories.h"
#include "crystal/Atom.h"
#include "crystal/Crystal.h"
#include "crystal/ScatteringPowerAtom.h"
#include "crystal/ScatteringPowerSphere.h"
#include "crystal/ZScatterer.h"
#include "gui/WXFieldRefPar.h"
#include "gui/WXMonteCarloObj.h"
#include "gui/WXRefinableObj.h"
#include "gui/WXRegistry.h"
#include "gui/WXScrolledPage.h"
#include "gui/objects/WXAtom.h"
#include "gui/objects/DiffractionWindows.h"
#include "gui/objects/WXCrystal.h"
#include "gui/objects/WXMolAtom.h"
#include "gui/objects/WXMolRestraintRows.h"
#include "gui/objects/WXMolecule.h"
#include "gui/objects/WXScatteringPowerAtom.h"
#include "gui/objects/WXScatteringPowerSphere.h"
#include "gui/objects/WXTextureMarchDollase.h"
#include "gui/objects/WXZScatterer.h"
#include "molecule/Molecule.h"

namespace Varnex
{

namespace
{
// An instantiation is stored as a plain function in a registry slot: with T = Crystal it builds a
// WXRegistry<Crystal> on the crystal registry.
template <class T> RegistryWindow* MakeRegistryWindow(ModelWindow* parent, ObjRegistry<T>& registry)
{
   return new WXRegistry<T>(ToWxWindow(parent), &registry);
}

// The row of a part of an object, in its object's window.
template <class Row, class Part> ModelWindow* MakePartRow(ModelWindow* parent, Part& part)
{
   // Row needs a constructor taking the parent and a pointer to the part. A row that needs more,
   // such as the texture phase's, has its own lambda in InstallWindowFactories.
   return new Row(ToWxWindow(parent), &part);
}

// The window of a model object: its class's own where it has one, else the generic window.
ModelWindow* MakeObjectWindow(ModelWindow* modelParent, RefinableObj& obj)
{
   // The casts are tried in order and the first match wins, so a class derived from another one in
   // this chain has to be tested before its base.
   wxWindow* parent = ToWxWindow(modelParent);
   if (auto* crystal = dynamic_cast<Crystal*>(&obj))
      return new WXCrystal(parent, crystal);
   if (auto* atom = dynamic_cast<Atom*>(&obj))
      return new WXAtom(parent, atom);
   if (auto* molecule = dynamic_cast<Molecule*>(&obj))
      return new WXMolecule(parent, molecule);
   if (auto* scatterer = dynamic_cast<ZScatterer*>(&obj))
      return new WXZScatterer(parent, scatterer);
   if (auto* power = dynamic_cast<ScatteringPowerAtom*>(&obj))
      return new WXScatteringPowerAtom(parent, power);
   if (auto* sphere = dynamic_cast<ScatteringPowerSphere*>(&obj))
      return new WXScatteringPowerSphere(parent, sphere);
   // A null answer means that no diffraction window fits, and the object goes on to the generic
   // window.
   if (ModelWindow* window = MakeDiffractionWindow(parent, obj))
      return window;
   return MakeGenericWindow(parent, obj);
}
} // namespace

// Fields are added in parameter order, and only for parameters that have no window yet, so a
// parameter shared by two objects is not given a second field here.
WXRefinableObj* MakeGenericWindow(wxWindow* parent, RefinableObj& obj)
{
   auto* window = new WXRefinableObj(parent, &obj);
   window->AddParametersMenu();
   for (long i = 0; i < obj.GetNbPar(); ++i)
   {
      RefinablePar& par = obj.GetPar(i);
      // A parameter another object lists too keeps the field it has.
      if (par.WXGet() != nullptr)
         continue;
      // The cast gives null for a missing window or one of another kind, and nothing is then added
      // to the generic window.
      if (auto* field = dynamic_cast<WXCrystObjBasic*>(par.WXCreate(window)))
         window->AddChild(field);
   }
   // Comes after the loop so that the update and the layout take in the fields just added.
   window->SyncFromModel();
   window->Layout();
   return window;
}

// Only stores functions and builds no window, so it can run before there is a main frame. A second
// call would store the same builders again.
void InstallWindowFactories()
{
   WindowFactories& f = gWindowFactories;
   f.refinableObj = MakeObjectWindow;
   // The written return type makes the lambda give the base pointer, where it would otherwise give
   // a WXFieldRefPar pointer.
   f.refinablePar = [](ModelWindow* parent, const std::string& label, RefinablePar& par, int width,
                       bool hasRefineBox, bool hasLimitBox) -> ModelWindow*
   { return new WXFieldRefPar(ToWxWindow(parent), label, &par, width, hasRefineBox, hasLimitBox); };
   f.option = [](ModelWindow* parent, int id, RefObjOpt& option) -> ModelWindow*
   { return new WXFieldOption(ToWxWindow(parent), id, &option); };
   f.zAtom = MakePartRow<WXZAtom, ZAtom>;
   f.molAtom = MakePartRow<WXMolAtom, MolAtom>;
   f.molBond = MakePartRow<WXMolBond, MolBond>;
   f.molBondAngle = MakePartRow<WXMolBondAngle, MolBondAngle>;
   f.molDihedralAngle = MakePartRow<WXMolDihedralAngle, MolDihedralAngle>;
   // The row is given both the phase and the texture it belongs to, which the one-part MakePartRow
   // cannot pass on.
   f.texturePhase = [](ModelWindow* parent, TexturePhaseMarchDollase& phase,
                       TextureMarchDollase& texture) -> ModelWindow*
   { return new WXTexturePhaseMarchDollase(ToWxWindow(parent), &phase, &texture); };
   f.monteCarloObj = [](ModelWindow* parent, MonteCarloObj& obj) -> MonteCarloWindow*
   { return new WXMonteCarloObj(ToWxWindow(parent), &obj); };

   // These slots take the registry itself, not an object in it; each T has to match the element
   // type of the registry that is passed.
   f.crystalRegistry = MakeRegistryWindow<Crystal>;
   f.powderPatternRegistry = MakeRegistryWindow<PowderPattern>;
   f.singleCrystalRegistry = MakeRegistryWindow<DiffractionDataSingleCrystal>;
   f.optimizationRegistry = MakeRegistryWindow<OptimizationObj>;
   f.scattererRegistry = MakeRegistryWindow<Scatterer>;
   f.scatteringPowerRegistry = MakeRegistryWindow<ScatteringPower>;
   f.componentRegistry = MakeRegistryWindow<PowderPatternComponent>;
   f.zAtomRegistry = MakeRegistryWindow<ZAtom>;
   f.texturePhaseRegistry = MakeRegistryWindow<TexturePhaseMarchDollase>;
}

} // namespace Varnex
