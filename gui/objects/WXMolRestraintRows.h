#ifndef VARNEX_GUI_OBJECTS_WXMOLRESTRAINTROWS_H
#define VARNEX_GUI_OBJECTS_WXMOLRESTRAINTROWS_H

#include <string>
#include <vector>

#include "gui/WXTextFields.h"
#include "gui/objects/WXPartRow.h"

namespace Varnex
{

class MolAtom;
class MolBond;
class MolBondAngle;
class MolDihedralAngle;
class MolRestraint;
class WXFieldChoice;

// The row of one restraint of a molecule: a button per atom that shows the atom's name and
// attaches the restraint to another atom of the molecule, and the ideal value.
class WXMolRestraintRow : public WXPartRow
{
public:
   ~WXMolRestraintRow() override;

   // The restraint was deleted.
   void Detach() override;
   void SyncFromModel() override;
   void RefreshControls() override;

   // Null once the restraint is gone.
   MolRestraint* GetRestraint() const;
   WXFieldChoice* GetAtomButton(std::size_t i) const { return mAtomButtons.at(i); }
   WXFieldPar<float>* GetValueField() const { return mpValueField; }

protected:
   struct RowLayout
   {
      std::vector<std::string> buttonLabels;
      std::vector<int> buttonIds;
      std::string valueLabel;
      float displayFactor;
      std::string refusal;
   };
   WXMolRestraintRow(wxWindow* parent, MolRestraint* restraint, const RowLayout& layout);

   // The restraint's atoms and ideal value, by position; called with a live restraint.
   virtual MolAtom& AtomAt(std::size_t i) = 0;
   virtual void SetAtomAt(std::size_t i, MolAtom& atom) = 0;
   virtual float GetIdeal() const = 0;
   virtual void SetIdeal(float value) = 0;

private:
   // The ideal value's field: edits a copy held by the row, which then goes into the restraint
   // through its setter, so that the molecule's cost follows.
   class IdealValueField : public WXFieldPar<float>
   {
   public:
      IdealValueField(WXMolRestraintRow* row, const std::string& label, float* copy);
      void CommitEdit() override;

   private:
      WXMolRestraintRow* mpRow;
   };

   void OnChangeAtom(wxCommandEvent& event);
   void CommitIdeal();

   MolRestraint* mpRestraint;
   std::vector<int> mButtonIds;
   std::string mRefusal;
   std::vector<WXFieldChoice*> mAtomButtons;
   float mIdealCopy = 0;
   IdealValueField* mpValueField;
   std::vector<std::string> mCacheNames;
};

class WXMolBond : public WXMolRestraintRow
{
public:
   WXMolBond(wxWindow* parent, MolBond* bond);

private:
   MolAtom& AtomAt(std::size_t i) override;
   void SetAtomAt(std::size_t i, MolAtom& atom) override;
   float GetIdeal() const override;
   void SetIdeal(float value) override;
   MolBond* mpBond;
};

class WXMolBondAngle : public WXMolRestraintRow
{
public:
   WXMolBondAngle(wxWindow* parent, MolBondAngle* angle);

private:
   MolAtom& AtomAt(std::size_t i) override;
   void SetAtomAt(std::size_t i, MolAtom& atom) override;
   float GetIdeal() const override;
   void SetIdeal(float value) override;
   MolBondAngle* mpAngle;
};

class WXMolDihedralAngle : public WXMolRestraintRow
{
public:
   WXMolDihedralAngle(wxWindow* parent, MolDihedralAngle* angle);

private:
   MolAtom& AtomAt(std::size_t i) override;
   void SetAtomAt(std::size_t i, MolAtom& atom) override;
   float GetIdeal() const override;
   void SetIdeal(float value) override;
   MolDihedralAngle* mpAngle;
};

} // namespace Varnex

#endif
