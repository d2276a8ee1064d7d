#ifndef VARNEX_CRYSTAL_CRYSTAL_H
#define VARNEX_CRYSTAL_CRYSTAL_H

#include <compare>
#include <iosfwd>
#include <string>
#include <vector>

#include "core/CrystVector.h"
#include "core/ObjRegistry.h"
#include "core/RefObjOpt.h"
#include "core/RefinableObjClock.h"
#include "crystal/Scatterer.h"
#include "crystal/ScatteringComponent.h"
#include "crystal/ScatteringPower.h"
#include "crystal/UnitCell.h"

namespace Varnex
{

// A unit cell with its space group, the scatterers placed in it and the scattering powers they
// use (the crystal owns both). It gathers the components of its scatterers, in registry order
// and not expanded by symmetry, into one list; from that list it computes a table of distances to
// the nearby symmetric copies, the dynamical occupancy correction of each component and the
// anti-bump cost, which is its log-likelihood. All three are cached by change clocks.
class Crystal : public UnitCell
{
public:
   // One entry of a neighbour list: a symmetric copy of a component near the reference position
   // of another (or the same) component.
   struct Neighbour
   {
      long mNeighbourIndex;
      int mNeighbourSymmetryIndex;
      float mDist2; // squared distance, A^2
   };
   // The neighbours of one component, seen from its reference position, one of its own
   // symmetric positions inside the asymmetric-unit box.
   struct NeighbourHood
   {
      long mIndex = 0;
      int mUniquePosSymmetryIndex = 0;
      std::vector<Neighbour> mvNeighbour;
   };
   // One anti-bump setting: the squared distance below which a pair costs, and whether the two
   // atoms may sit exactly on each other at no cost.
   struct BumpMergePar
   {
      float mDist2;
      bool mCanOverlap;
   };
   struct AntiBumpEntry
   {
      const ScatteringPower* mpPower1;
      const ScatteringPower* mpPower2;
      BumpMergePar mPar;
   };

   // a = 10, b = 11, c = 12, angles pi/2 + 0.1, + 0.2, + 0.3, "P1".
   Crystal();
   // Right angles.
   Crystal(float a, float b, float c, const std::string& spaceGroupSymbol);
   // Angles in radians.
   Crystal(float a, float b, float c, float alpha, float beta, float gamma,
           const std::string& spaceGroupSymbol);
   ~Crystal() override;

   const std::string& GetClassName() const override;

   // Takes ownership.
   void AddScatterer(Scatterer* scatterer);
   // Deletes the scatterer; one that is not in this crystal is left untouched.
   void RemoveScatterer(Scatterer* scatterer);
   long GetNbScatterer() const { return mScattererRegistry.GetNb(); }
   // Not range-checked: i must be below GetNbScatterer().
   Scatterer& GetScatterer(long i) { return mScattererRegistry.GetObject(i); }
   const Scatterer& GetScatterer(long i) const { return mScattererRegistry.GetObject(i); }
   ObjRegistry<Scatterer>& GetScattererRegistry() { return mScattererRegistry; }
   const ObjRegistry<Scatterer>& GetScattererRegistry() const { return mScattererRegistry; }

   // Takes ownership.
   void AddScatteringPower(ScatteringPower* power);
   // Deletes the power and the anti-bump entries that name it. A power that a scatterer of the
   // crystal still uses is not removed: VarnexException.
   void RemoveScatteringPower(ScatteringPower* power);
   // The last power of that name; VarnexException when there is none.
   ScatteringPower& GetScatteringPower(const std::string& name);
   const ScatteringPower& GetScatteringPower(const std::string& name) const;
   ObjRegistry<ScatteringPower>& GetScatteringPowerRegistry() { return mScatteringPowerRegistry; }
   const ObjRegistry<ScatteringPower>& GetScatteringPowerRegistry() const
   {
      return mScatteringPowerRegistry;
   }

   // The components of all scatterers with their dynamical occupancy corrections, rebuilt when a
   // scatterer changed. The reference stays valid for the crystal's life.
   virtual const ScatteringComponentList& GetScatteringComponentList() const;
   const RefinableObjClock& GetClockComponentList() const { return mClockScattCompList; }

   // The lattice is re-read and every cache rebuilt at the next request.
   void Init(float a, float b, float c, float alpha, float beta, float gamma,
             const std::string& spaceGroupSymbol, const std::string& name) override;
   void InitOptions() override;
   // Translation steps of 0.1 A, as fractions of the cell edges, then the base.
   void BeginOptimization(bool allowApproximations, bool enableRestraints) override;
   // The lattice parameters share one gene group.
   void GetGeneGroup(const RefinableObj& obj, CrystVector<unsigned int>& groupIndex,
                     unsigned int& firstGroup) const override;

   // Distances (CrystalDistTable.cpp).

   // Brings the distance table up to date: for every component, the squared distances from its
   // reference position to every image (symmetric copy and lattice translation) of every
   // component, its own translations included, that lies within the margin (A), and, for the
   // pairs of kinds that the anti-bump cost asks for, within their anti-bump distance. A table
   // built with a smaller margin is rebuilt; after a move only the moved components' rows are.
   void CalcDistTable(float margin) const;
   const std::vector<NeighbourHood>& GetDistTable() const { return mvDistTableSq; }
   // n x n shortest distances (A) between components, 0 where none is known (beyond the table's
   // cutoff, at least 4 A). With a positive minimum distance, contacts of a component with its
   // own copies at or below it are left out (an atom on a special position is not its own
   // neighbour); a negative one records every distance.
   CrystMatrix<float> GetMinDistanceTable(float minDistance) const;
   // Sets the correction of every component from the identical atoms closer than the overlap
   // distance (A); closer than the merge distance, a neighbour counts fully.
   void CalcDynamicalOccupancyCorrection(float overlapDist, float mergeDist) const;
   // Every correction 1; the corrections are recomputed at the next request.
   void ResetDynamicalOccupancyCorrection() const;
   void SetUseDynamicalOccupancyCorrection(int use);

   // Anti-bump cost (CrystalAntiBump.cpp).

   // Applies to the pair of atom kinds whichever way round they are given; a later entry for the
   // same kinds replaces an earlier one. The three-argument form allows overlap exactly when the
   // two powers are the same object.
   void SetAntiBumpDistance(const ScatteringPower& power1, const ScatteringPower& power2,
                            float dist);
   void SetAntiBumpDistance(const ScatteringPower& power1, const ScatteringPower& power2,
                            float dist, bool allowMerge);
   // Forgets every entry of that pair of powers, whichever way round it was given.
   void RemoveAntiBumpDistance(const ScatteringPower& power1, const ScatteringPower& power2);
   const std::vector<AntiBumpEntry>& GetAntiBumpEntries() const { return mvAntiBumpDistance; }
   float CalcAntiBumpCost() const;
   float GetLogLikelihood() const override { return CalcAntiBumpCost(); }
   // Now and then (2 %) swaps the positions of two scatterers instead of the ordinary move.
   void RandomMove(float mutationAmplitude, const RefParType* type) override;

   // Texts (CrystalOutput.cpp).

   using UnitCell::Print;
   void Print(std::ostream& os) const override;
   void PrintMinDistanceTable(float minDistance, std::ostream& os) const;
   virtual void CIFOutput(std::ostream& os) const;

   // XML (xml/CrystalXML.cpp).

   // The element "Crystal": name, space group, lattice, options, then every scattering power,
   // every scatterer and the anti-bump distances.
   void XMLOutput(std::ostream& os, int indent) const override;
   // Replaces the crystal's contents with the element's: its scatterers, powers and anti-bump
   // distances are deleted first. A name that resolves to nothing raises VarnexException; what
   // was read before stays.
   void XMLInput(std::istream& is, const XMLCrystTag& tag) override;

private:
   void InitCrystal();
   // The scatterers' components copied in when a scatterer changed; no correction.
   void UpdateComponentList() const;
   // The minimum distances, squared, with unknownValue where none is known.
   CrystMatrix<float> CalcMinDistance2(float minDistance, float unknownValue) const;
   // The anti-bump distances the table must reach, per pair of kinds of atom; a change forces
   // a whole build at the next request.
   void RequestAntiBumpReach(const std::vector<int>& entryOf, long nbPow) const;
   // The squared cutoff of every pair of kinds, from the margin and the anti-bump's requests.
   void SetDistTableCutoffs() const;
   // Each component's kind for the table's cutoffs; true when one differs from the table's.
   bool UpdateDistTableKinds() const;
   // Rebuilds the whole table at the cutoffs set.
   void BuildDistTable() const;
   // Rebuilds the rows of the components that moved since the last build and their contacts in
   // the other rows; false when it cannot (then only a whole build is right).
   bool UpdateDistTable() const;
   // After a move, marks the rows that each moved component may meet; false when it is not
   // worth it, and every row may meet every moved component.
   bool MarkRowsWithinReach() const;
   // Places the symmetric positions of one component kept in the table; false when none of
   // them lies in the asymmetric-unit box in restricted mode.
   bool PlaceComponent(long i) const;
   // The kept positions of all components one after the other; only the moved components'
   // when none of them keeps another number of positions.
   void GatherKeptPositions(bool whole) const;
   // Appends the contacts of component i's reference with every kept image of the components
   // first to last - 1, in that order.
   void AppendContacts(long i, long first, long last, std::vector<Neighbour>& out) const;

   // What the table was built from, and scratch; kept between rebuilds so that a rebuild
   // allocates nothing once the sizes are stable. Positions are 14-bit fixed-point fractions,
   // 16384 units per edge; each component has a block of one slot per symmetric position.
   struct DistTableWorkspace
   {
      int mNbSym = 0;
      bool mRestricted = false;
      // Restricted mode leaves out the positions from mSkipFrom to mSkipFrom + mSkipSpan on any
      // axis (from one cell on: none); the reference lies within mBox.
      int mSkipFrom[3] = {0, 0, 0};
      unsigned mSkipSpan[3] = {0, 0, 0};
      int mBox[3] = {0, 0, 0};
      float mOrth[6] = {0, 0, 0, 0, 0, 0}; // M00 M01 M02 M11 M12 M22, per fixed-point unit
      // Kinds of atom, for the cutoffs: 0 for every component whose occupancy-correction index
      // no anti-bump request names (dummies included), then one per index in mKindIndex.
      std::vector<int> mKindIndex;
      std::vector<int> mComponentKind; // per component
      int mNbKind = 1;
      std::vector<float> mPairCutoff2; // per pair of kinds, A^2
      // Per pair of kinds, then per kind (the farthest of its pairs, both ways round the same):
      // the cutoff across the lattice planes, in fixed point.
      std::vector<int> mPairReach, mKindReach;
      std::vector<int> mKindNow; // scratch: the components' kinds at this request
      std::vector<int> mSymmetry;
      std::vector<int> mX, mY, mZ;
      std::vector<int> mNbKept;      // per component
      std::vector<long> mReference;  // per component: the slot of its reference
      std::vector<float> mPlacedXYZ; // per component: the position it was placed from
      // The kept positions gathered without gaps, component after component.
      std::vector<int> mFlatX, mFlatY, mFlatZ, mFlatSymmetry;
      std::vector<long> mFlatComponent;
      std::vector<int> mFlatKind;
      std::vector<long> mFlatBegin;     // per component, and the end
      std::vector<long> mFlatReference; // per component
      std::vector<int> mNearScratch;    // the sieve's choice among the kept positions
      // Whether a row searches each run of consecutive components of one kind at that pair's
      // own reach: when the runs are long enough for their sieves to pay.
      bool mSearchByKindRuns = false;
      std::vector<long> mMoved;   // components placed again, in order
      std::vector<char> mIsMoved; // per component
      // Per moved component, then per component: whether its row may meet the moved one.
      std::vector<char> mReachable;
      std::vector<int> mReferenceX, mReferenceY, mReferenceZ; // per component
      std::vector<int> mRowsNear; // the sieve's choice among the references
      std::vector<Neighbour> mRowScratch;
      std::vector<int> mKind;    // per component: its kind of atom, -1 for none
      std::vector<int> mEntryOf; // per pair of kinds: its anti-bump entry, -1 for none
   };

   ObjRegistry<Scatterer> mScattererRegistry;
   std::vector<AntiBumpEntry> mvAntiBumpDistance;
   RefinableObjClock mClockAntiBumpParam;
   mutable RefinableObjClock mClockAntiBumpCost;
   mutable float mAntiBumpCost = 0;
   mutable std::vector<NeighbourHood> mvDistTableSq;
   mutable RefinableObjClock mClockDistTable;
   // The largest margin ever asked for: every rebuild uses it, so that costs asking for
   // different margins share one table.
   mutable float mDistTableMargin = 0;
   // What the anti-bump cost asks the table to reach: (index 1, index 2, squared distance) per
   // pair of occupancy-correction indices, both ways round, sorted.
   struct PairReach
   {
      int mIndex1, mIndex2;
      float mDist2;
      auto operator<=>(const PairReach&) const = default;
   };
   mutable std::vector<PairReach> mAntiBumpReach;
   mutable std::vector<PairReach> mAntiBumpReachScratch;
   // When it was last asked, and the powers' occupancy-correction indices then.
   mutable RefinableObjClock mClockAntiBumpReach;
   mutable std::vector<int> mAntiBumpReachIndices;
   // Set when the cutoffs changed: the next request builds the table whole.
   mutable bool mDistTableCutoffsChanged = true;
   mutable DistTableWorkspace mDistTableWorkspace;
   mutable ScatteringComponentList mScattCompList;
   RefObjOpt mUseDynPopCorr;
   ObjRegistry<ScatteringPower> mScatteringPowerRegistry;
   RefinableObjClock mClockScattererList;
   mutable RefinableObjClock mClockScattCompList;
   mutable RefinableObjClock mClockDynPopCorr;
   // True while every correction of the list is 1 because the correction is off.
   mutable bool mDynPopCorrIsReset = false;
   RefObjOpt mDisplayEnantiomer;
};

// Every crystal, from its construction to its destruction.
extern ObjRegistry<Crystal> gAllCrystals;

} // namespace Varnex

#endif
