/*
 * Turns a list of bonded rows into atom positions and scattering components, computed on request
 * and guarded by clocks. The setters tick mClockScatterer and the parameters are attached to it,
 * so a later request finds mClockCoord out of date and UpdateCoordinates places the rows again.
 * UpdateComponentList builds on that result and converts it back to fractional coordinates.
 * AddAtom keeps rows, parameters, component list and mComponentIndex in step. Switching the global
 * power rebuilds the index and the parameters, while mParAttributes carries the attributes across,
 * keyed by the address of the value each parameter drives.
 */
#include "crystal/ZScatterer.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "core/Angles.h"
#include "core/RefParType.h"
#include "core/VarnexException.h"
#include "crystal/Crystal.h"
#include "crystal/GlobalScatteringPower.h"
#include "crystal/ZMoveMinimizer.h"

namespace Varnex
{

namespace
{

// The four parameters of row i, driving the row's values. The bond length is limited to
// lengthMin .. lengthMax.
void AddRowParameters(RefinableObj& obj, ZAtom& row, int i, float lengthMin, float lengthMax,
                      RefinableObjClock& clock)
{
   // The names carry the row and its references: row 3 bonded to 2, with angle atom 1 and dihedral
   // atom 0, gives Length3-2, Angle3-2-1 and Dihed3-2-1-0.
   const std::string index = std::to_string(i);
   const std::string b = std::to_string(row.GetBondAtom());
   const std::string a = std::to_string(row.GetAngleAtom());
   const std::string d = std::to_string(row.GetDihedAtom());
   // The conditions i >= 1, i >= 2 and i >= 3 here and below follow what the placement reads: row
   // 0 has no bond length, row 1 no bond angle and row 2 no dihedral angle that would move an
   // atom.
   RefinablePar length("Length" + index + "-" + b, &row.GetBondLength(), lengthMin, lengthMax,
                       gParTypeBondLength, 0, true, false, i >= 1, false, 1.f, 1.f);
   RefinablePar angle("Angle" + index + "-" + b + "-" + a, &row.GetBondAngle(), 0.f, kTwoPiF,
                      gParTypeBondAngle, 0, false, false, i >= 2, true, kRadToDegF, kTwoPiF);
   RefinablePar dihedral("Dihed" + index + "-" + b + "-" + a + "-" + d, &row.GetDihedralAngle(),
                         0.f, kTwoPiF, gParTypeDihedralAngle, 0, false, false, i >= 3, true,
                         kRadToDegF, kTwoPiF);
   RefinablePar occupancy("Occupancy" + index, &row.GetOccupancy(), 0.f, 1.f, gParTypeOccupancy, 0,
                          true, true, true, false, 1.f, 1.f);
   for (RefinablePar* par : {&length, &angle, &dihedral, &occupancy})
   {
      // The clock is attached before the parameter is handed over, so that a change made through
      // the list marks the coordinates as out of date.
      par->AttachClock(clock);
      obj.AddPar(*par);
   }
}

} // namespace

// Starts without rows, so InitRefParList creates seven parameters: three translations, the
// occupancy and three angles. AddAtom then appends four for each row.
ZScatterer::ZScatterer(const std::string& name, Crystal& crystal, float x, float y, float z,
                       float phi, float chi, float psi)
    : mPhi(phi), mChi(chi), mPsi(psi), mZAtomRegistry("List of ZAtoms"), mPhiChiPsiMatrix(3, 3)
{
   SetName(name);
   mXYZ(0) = x;
   mXYZ(1) = y;
   mXYZ(2) = z;
   SetCrystal(crystal);
   InitRefParList();
}

// The rows are created anew through AddAtom because each ZAtom belongs to one scatterer and each
// parameter points at a value inside its own object. Only the scattering powers are shared with
// the other scatterer. The attributes come last, once both sets of values can be paired.
ZScatterer::ZScatterer(const ZScatterer& old)
    : RefinableObj(), Scatterer(old), mPhi(old.mPhi), mChi(old.mChi), mPsi(old.mPsi),
      mPivotAtom(old.mPivotAtom), mPhiChiPsiMatrix(old.mPhiChiPsiMatrix)
{
   InitRefParList();
   for (long i = 0; i < old.mZAtomRegistry.GetNb(); ++i)
   {
      const ZAtom& row = old.mZAtomRegistry.GetObject(i);
      AddAtom(row.GetName(), row.GetScatteringPower(), row.GetBondAtom(), row.GetBondLength(),
              row.GetAngleAtom(), row.GetBondAngle(), row.GetDihedAtom(), row.GetDihedralAngle(),
              row.GetOccupancy());
   }
   // The approximation is off in a new object and is switched on only after the rows are in, since
   // AddAtom throws while it is on.
   SetUseGlobalScatteringPower(old.mUseGlobalScattPow);
   // Each value of this scatterer with the same value of the other.
   std::vector<std::pair<const float*, const float*>> counterparts = {
       {&mXYZ(0), old.mXYZ.GetData()},
       {&mXYZ(1), old.mXYZ.GetData() + 1},
       {&mXYZ(2), old.mXYZ.GetData() + 2},
       {&mOccupancy, &old.mOccupancy},
       {&mPhi, &old.mPhi},
       {&mChi, &old.mChi},
       {&mPsi, &old.mPsi}};
   for (long i = 0; i < mZAtomRegistry.GetNb(); ++i)
   {
      ZAtom& row = mZAtomRegistry.GetObject(i);
      const ZAtom& oldRow = old.mZAtomRegistry.GetObject(i);
      counterparts.insert(counterparts.end(),
                          {{&row.GetBondLength(), &oldRow.GetBondLength()},
                           {&row.GetBondAngle(), &oldRow.GetBondAngle()},
                           {&row.GetDihedralAngle(), &oldRow.GetDihedralAngle()},
                           {&row.GetOccupancy(), &oldRow.GetOccupancy()}});
   }
   // AddAtom gave the rows its wide default limits; this puts the other scatterer's attributes in
   // their place. Values are paired by address rather than by parameter name or position in the
   // list. Under the approximation the angles and rows have no parameter on either side, so both
   // lookups give null and only the saved attributes are carried over.
   for (const auto& [own, other] : counterparts)
   {
      RefinablePar* par = FindParOf(*this, own);
      const RefinablePar* oldPar = FindParOf(old, other);
      if (par != nullptr && oldPar != nullptr)
         par->CopyAttributes(*oldPar);
      // And what the other keeps for the parameters its approximation has taken away.
      const auto saved = old.mParAttributes.find(other);
      if (saved != old.mParAttributes.end())
      {
         RefinablePar attributes(saved->second);
         // The switch to the approximation above may already have stashed default attributes under
         // this key, and emplace would leave an existing entry unchanged.
         mParAttributes.erase(own);
         mParAttributes.emplace(own, attributes);
      }
   }
}

// The rows were allocated in AddAtom and the registry holds the objects themselves, so they are
// deleted here. The averaged power and the minimiser, which work on this scatterer, go first.
ZScatterer::~ZScatterer()
{
   mpGlobalScattPow.reset();
   mpZMoveMinimizer.reset();
   mZAtomRegistry.DeleteAll();
}

ZScatterer* ZScatterer::CreateCopy() const
{
   return new ZScatterer(*this);
}

const std::string& ZScatterer::GetClassName() const
{
   static const std::string className = "ZScatterer";
   return className;
}

// Dummy rows help to place other atoms but do not scatter: 12 rows with 2 dummies give 10
// components, or 1 under the approximation.
int ZScatterer::GetNbComponent() const
{
   return mUseGlobalScattPow ? 1 : mNbAtom - mNbDummyAtom;
}

const ScatteringComponentList& ZScatterer::GetScatteringComponentList() const
{
   UpdateComponentList();
   return mScattCompList;
}

std::string ZScatterer::GetComponentName(int i) const
{
   // The one component of the approximation stands for the whole scatterer.
   if (mUseGlobalScattPow && i == 0)
      return GetName();
   // Component numbers skip the dummy rows, so the limit is the size of the index and not mNbAtom.
   if (i < 0 || i >= mComponentIndex.GetNbElement())
      throw VarnexException("ZScatterer::GetComponentName(): no component " + std::to_string(i));
   return mZAtomRegistry.GetObject(mComponentIndex(i)).GetName();
}

void ZScatterer::Print() const {}

// Both checks run before anything is changed. A reference may be at most i - 1, so row 3 accepts 0
// to 2, while rows 0 and 1 accept only 0.
void ZScatterer::AddAtom(const std::string& name, const ScatteringPower* power, int bondAtom,
                         float bondLength, int angleAtom, float bondAngle, int dihedAtom,
                         float dihedralAngle, float occupancy)
{
   if (mUseGlobalScattPow)
      throw VarnexException("ZScatterer::AddAtom(() Cannot add an atom ! You are using the "
                            "Global ScatteringPower approximation !!");
   const int i = mNbAtom;
   // The placement reads only earlier rows; row 0 has none and refers to itself.
   for (int reference : {bondAtom, angleAtom, dihedAtom})
      if (reference < 0 || reference >= std::max(i, 1))
         throw VarnexException("ZScatterer::AddAtom(): row " + std::to_string(i) + " (" + name +
                               ") refers to row " + std::to_string(reference) +
                               ", which does not come before it");
   // Allocated on its own so that the addresses of its values stay fixed: the parameters point at
   // them and mParAttributes uses them as keys.
   ZAtom* row = new ZAtom(*this, power, bondAtom, bondLength, angleAtom, bondAngle, dihedAtom,
                          dihedralAngle, occupancy, name);
   // 1 to 5 angstrom, widened to hold the row's own length so that the first move does not
   // clamp a short bond (O-H, 0.96) to the limit.
   AddRowParameters(*this, *row, i, std::min(1.f, bondLength), std::max(5.f, bondLength),
                    mClockScatterer);
   mZAtomRegistry.Register(*row);
   // The component and its index entry are appended together, so that component k and
   // mComponentIndex(k) keep describing the same row.
   if (power != nullptr)
   {
      mScattCompList.AddComponent();
      mScattCompList(mScattCompList.GetNbComponent() - 1).mpScattPow = power;
      mComponentIndex.ResizeKeepContents(mComponentIndex.GetNbElement() + 1);
      mComponentIndex(mComponentIndex.GetNbElement() - 1) = i;
   }
   else
      ++mNbDummyAtom;
   std::cout << "Added atom:" << i << " : " << bondAtom << " : " << angleAtom << " : " << dihedAtom
             << " : " << bondLength << " : " << bondAngle << " : " << dihedralAngle << std::endl;
   ++mNbAtom;
   mClockScatterer.Tick();
}

// Parameters hold pointers to the members, so a rebuild leaves the values alone but replaces
// names, limits and flags by defaults. A caller that wants to keep the attributes has to stash
// them first, as SetUseGlobalScatteringPower does.
void ZScatterer::InitRefParList()
{
   ResetParList();
   const char* names[3] = {"x", "y", "z"};
   const RefParType* types[3] = {gParTypeTranslationX, gParTypeTranslationY, gParTypeTranslationZ};
   for (int i = 0; i < 3; ++i)
   {
      RefinablePar par(names[i], &mXYZ(i), 0.f, 1.f, types[i], 0, false, false, true, true, 1.f,
                       1.f);
      par.AttachClock(mClockScatterer);
      AddPar(par);
   }
   {
      RefinablePar par("Occupancy", &mOccupancy, 0.f, 1.f, gParTypeOccupancy, 0, true, true, true,
                       false, 1.f, 1.f);
      par.AttachClock(mClockScatterer);
      AddPar(par);
   }
   // An orientation-averaged scatterer does not depend on its angles or internal coordinates, so
   // only the four parameters above remain.
   if (mUseGlobalScattPow)
      return;
   const char* angleNames[3] = {"Phi", "Chi", "Psi"};
   float* angles[3] = {&mPhi, &mChi, &mPsi};
   for (int i = 0; i < 3; ++i)
   {
      RefinablePar par(angleNames[i], angles[i], 0.f, kTwoPiF, gParTypeOrientation, 0, false, false,
                       true, true, kRadToDegF, kTwoPiF);
      par.AttachClock(mClockScatterer);
      AddPar(par);
   }
   for (long i = 0; i < mZAtomRegistry.GetNb(); ++i)
   {
      ZAtom& row = mZAtomRegistry.GetObject(i);
      // These limits are narrower than those of AddAtom: a bond of 1.5 angstrom may then vary from
      // 1.35 to 1.65.
      AddRowParameters(*this, row, static_cast<int>(i), 0.9f * row.GetBondLength(),
                       1.1f * row.GetBondLength(), mClockScatterer);
   }
}

// The angle is written directly and not through its parameter, so the clock has to be ticked by
// hand; otherwise UpdateCoordinates would keep the old positions. The same holds for Chi and Psi.
void ZScatterer::SetPhi(float phi)
{
   mClockScatterer.Tick();
   mPhi = phi;
}

void ZScatterer::SetChi(float chi)
{
   mClockScatterer.Tick();
   mChi = chi;
}

void ZScatterer::SetPsi(float psi)
{
   mClockScatterer.Tick();
   mPsi = psi;
}

// The row is checked before it is stored because UpdateCoordinates uses mPivotAtom as an index
// without a test. A new pivot shifts the whole molecule without turning it, until that row sits at
// the fractional position.
void ZScatterer::SetPivotAtom(int row)
{
   Row(row, "SetPivotAtom");
   mPivotAtom = row;
   mClockScatterer.Tick();
}

// The common bounds check of the accessors by row; caller is the method name that appears in the
// exception text.
const ZAtom& ZScatterer::Row(int i, const char* caller) const
{
   if (i < 0 || i >= mNbAtom)
      throw VarnexException(std::string("ZScatterer::") + caller + "(): no row " +
                            std::to_string(i) + " in " + GetName());
   return mZAtomRegistry.GetObject(i);
}

// Searches by address, so the value has to be the member itself and not a copy of it.
RefinablePar* ZScatterer::FindParOf(RefinableObj& obj, const float* value)
{
   const long i = obj.FindPar(value);
   return i >= 0 ? &obj.GetPar(i) : nullptr;
}

const RefinablePar* ZScatterer::FindParOf(const RefinableObj& obj, const float* value)
{
   const long i = obj.FindPar(value);
   return i >= 0 ? &obj.GetPar(i) : nullptr;
}

int ZScatterer::GetBondAtom(int i) const
{
   return Row(i, "GetBondAtom").GetBondAtom();
}

int ZScatterer::GetAngleAtom(int i) const
{
   return Row(i, "GetAngleAtom").GetAngleAtom();
}

int ZScatterer::GetDihedAtom(int i) const
{
   return Row(i, "GetDihedAtom").GetDihedAtom();
}

float ZScatterer::GetBondLength(int i) const
{
   return Row(i, "GetBondLength").GetBondLength();
}

float ZScatterer::GetBondAngle(int i) const
{
   return Row(i, "GetBondAngle").GetBondAngle();
}

float ZScatterer::GetDihedralAngle(int i) const
{
   return Row(i, "GetDihedralAngle").GetDihedralAngle();
}

// Row is called here only for its bounds check, which has to come before the coordinate array is
// indexed.
float ZScatterer::GetAtomX(int i) const
{
   Row(i, "GetAtomX");
   UpdateCoordinates();
   return mXCoord(i);
}

float ZScatterer::GetAtomY(int i) const
{
   Row(i, "GetAtomY");
   UpdateCoordinates();
   return mYCoord(i);
}

float ZScatterer::GetAtomZ(int i) const
{
   Row(i, "GetAtomZ");
   UpdateCoordinates();
   return mZCoord(i);
}

const CrystVector<float>& ZScatterer::GetXCoord() const
{
   UpdateCoordinates();
   return mXCoord;
}

const CrystVector<float>& ZScatterer::GetYCoord() const
{
   UpdateCoordinates();
   return mYCoord;
}

const CrystVector<float>& ZScatterer::GetZCoord() const
{
   UpdateCoordinates();
   return mZCoord;
}

void ZScatterer::UpdateCoordinates() const
{
   // The translation to the pivot goes through the lattice, so a change of the lattice alone
   // moves the atoms too.
   const RefinableObjClock& latticeClock = GetCrystal().GetClockLatticePar();
   // Both comparisons are strict: the coordinates count as current only if they were computed
   // after the last change of the scatterer and of the lattice.
   if (mClockCoord > mClockScatterer && mClockCoord > latticeClock)
      return;
   if (mNbAtom == 0)
      return;
   ZMatrixRotation(mPhi, mChi, mPsi, mPhiChiPsiMatrix);
   // Copies the current internal coordinates into the plain form that PlaceZMatrix reads. The
   // vector keeps its capacity between calls.
   mRowGeometry.resize(mNbAtom);
   for (int i = 0; i < mNbAtom; ++i)
   {
      const ZAtom& row = mZAtomRegistry.GetObject(i);
      mRowGeometry[i] = {row.GetBondAtom(),   row.GetAngleAtom(), row.GetDihedAtom(),
                         row.GetBondLength(), row.GetBondAngle(), row.GetDihedralAngle()};
   }
   mXCoord.Resize(mNbAtom);
   mYCoord.Resize(mNbAtom);
   mZCoord.Resize(mNbAtom);
   const long failed = PlaceZMatrix(mRowGeometry.data(), mNbAtom, mPhiChiPsiMatrix,
                                    mXCoord.GetData(), mYCoord.GetData(), mZCoord.GetData());
   // The exception leaves before mClockCoord is ticked, so the coordinates stay marked as out of
   // date and the next request tries the placement again.
   if (failed >= 0)
   {
      const ZAtom& row = mZAtomRegistry.GetObject(failed);
      throw VarnexException("ZScatterer::UpdateCoordinates(): two atoms (" +
                            mZAtomRegistry.GetObject(row.GetBondAtom()).GetName() + " and " +
                            mZAtomRegistry.GetObject(row.GetAngleAtom()).GetName() +
                            ") have the same coordinates (d<1e-5): aborting.");
   }
   // Row 0 is at the origin after the placement, but the pivot has to be at the scatterer's
   // position. The shift is therefore the orthonormal position minus the pivot's placed
   // coordinates: a position of (3, 2, 0) and a pivot at (1, 0, 0) give (2, 2, 0). It is computed
   // before the loop, which overwrites the pivot's coordinates too.
   float x = mXYZ(0), y = mXYZ(1), z = mXYZ(2);
   GetCrystal().FracToOrthCoords(x, y, z);
   x -= mXCoord(mPivotAtom);
   y -= mYCoord(mPivotAtom);
   z -= mZCoord(mPivotAtom);
   for (int i = 0; i < mNbAtom; ++i)
   {
      mXCoord(i) += x;
      mYCoord(i) += y;
      mZCoord(i) += z;
   }
   mClockCoord.Tick();
}

void ZScatterer::UpdateComponentList() const
{
   // Comes first because the components are derived from the coordinates, and a failed placement
   // then throws before the list is touched.
   UpdateCoordinates();
   // The scatterer clock too: without rows there are no coordinates to tick their clock.
   if (mClockScattCompList > mClockCoord && mClockScattCompList > mClockScatterer &&
       mClockScattCompList > GetCrystal().GetClockLatticePar())
      return;
   if (mUseGlobalScattPow)
   {
      // The position is already fractional here, so it needs no conversion.
      ScatteringComponent& comp = mScattCompList(0);
      comp.mX = mXYZ(0);
      comp.mY = mXYZ(1);
      comp.mZ = mXYZ(2);
      comp.mOccupancy = mOccupancy;
      comp.mpScattPow = mpGlobalScattPow.get();
   }
   else
      for (long k = 0; k < mScattCompList.GetNbComponent(); ++k)
      {
         // k counts components and i rows; they differ as soon as a dummy row comes before the
         // component.
         const int i = mComponentIndex(k);
         const ZAtom& row = mZAtomRegistry.GetObject(i);
         ScatteringComponent& comp = mScattCompList(k);
         comp.mX = mXCoord(i);
         comp.mY = mYCoord(i);
         comp.mZ = mZCoord(i);
         GetCrystal().OrthToFracCoords(comp.mX, comp.mY, comp.mZ);
         comp.mpScattPow = row.GetScatteringPower();
         // The two occupancies multiply: a row at 0.5 in a scatterer at 0.8 contributes 0.4.
         comp.mOccupancy = row.GetOccupancy() * mOccupancy;
      }
   mClockScattCompList.Tick();
}

void ZScatterer::SetUseGlobalScatteringPower(bool useIt)
{
   if (useIt == mUseGlobalScattPow)
      return;
   if (useIt)
   {
      // The power copies this scatterer while the approximation is still off.
      mpGlobalScattPow = std::make_unique<GlobalScatteringPower>(*this);
      mUseGlobalScattPow = true;
   }
   else
   {
      mpGlobalScattPow.reset();
      mUseGlobalScattPow = false;
   }
   // Needs the new value of mUseGlobalScattPow, since GetNbComponent sizes the component list from
   // it.
   RebuildComponentIndex();
   // The order matters: InitRefParList discards the current parameters, so their attributes are
   // saved before it and restored after it. Switching on saves those of the angles and rows as
   // well; switching off refreshes only the entries of x, y, z and Occupancy, and the older
   // entries then serve the parameters that come back.
   StashParameterAttributes();
   InitRefParList();
   RestoreParameterAttributes();
   mClockScatterer.Tick();
}

// A row that gains or loses its power changes the number of components and the row behind each
// later one, so the index is rebuilt as a whole.
void ZScatterer::OnRowScatteringPowerChange()
{
   RebuildComponentIndex();
   // The averaged power stands for the rows as they are.
   if (mUseGlobalScattPow)
      mpGlobalScattPow->Init(*this);
   mClockScatterer.Tick();
}

// For three rows of which the middle one is a dummy, the index becomes {0, 2} and the dummy count
// 1, which gives two components. Under the approximation the index still lists both rows, but the
// component list gets a single entry.
void ZScatterer::RebuildComponentIndex()
{
   mNbDummyAtom = 0;
   mComponentIndex.Resize(0);
   for (int i = 0; i < mNbAtom; ++i)
      if (mZAtomRegistry.GetObject(i).GetScatteringPower() == nullptr)
         ++mNbDummyAtom;
      else
      {
         mComponentIndex.ResizeKeepContents(mComponentIndex.GetNbElement() + 1);
         mComponentIndex(mComponentIndex.GetNbElement() - 1) = i;
      }
   // Follows the loop above because GetNbComponent depends on the finished dummy count. The new
   // entries are filled in by UpdateComponentList.
   mScattCompList.Reset();
   for (int k = 0; k < GetNbComponent(); ++k)
      mScattCompList.AddComponent();
   // Rebuilt at the next request.
   mClockScattCompList.Reset();
}

// Entries of values without a current parameter are left in place; that is how attributes outlast
// the time the approximation hides them.
void ZScatterer::StashParameterAttributes()
{
   for (long i = 0; i < GetNbPar(); ++i)
   {
      const RefinablePar& par = GetPar(i);
      // Erased first because emplace does not replace an existing entry, which would keep
      // attributes from an earlier switch.
      mParAttributes.erase(par.GetPointer());
      mParAttributes.emplace(par.GetPointer(), par);
   }
}

// A parameter without a saved entry keeps the defaults it got from InitRefParList.
void ZScatterer::RestoreParameterAttributes()
{
   for (long i = 0; i < GetNbPar(); ++i)
   {
      RefinablePar& par = GetPar(i);
      const auto saved = mParAttributes.find(par.GetPointer());
      if (saved != mParAttributes.end())
         par.CopyAttributes(saved->second);
   }
}

} // namespace Varnex
