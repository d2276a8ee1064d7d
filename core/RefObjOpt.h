#ifndef VARNEX_CORE_REFOBJOPT_H
#define VARNEX_CORE_REFOBJOPT_H

#include <iosfwd>
#include <string>

#include "core/ModelWindow.h"
#include "core/RefinableObjClock.h"

namespace Varnex
{

class RefObjOpt;
class XMLCrystTag;

// A named multiple-choice option of an object, with a change clock. The name and the choice
// texts belong to the owner (static texts of its class), which calls Init before using it.
class RefObjOpt
{
public:
   RefObjOpt() = default;
   // A copy has the same choice and texts but no field: the field shows the original.
   RefObjOpt(const RefObjOpt& old);
   RefObjOpt& operator=(const RefObjOpt& old);
   // Does not delete the field, which belongs to the window holding it, but tells it to stop
   // calling back.
   virtual ~RefObjOpt();

   void Init(int nbChoice, const std::string* name, const std::string* choiceNames);
   int GetNbChoice() const { return mNbChoice; }
   int GetChoice() const { return mChoice; }
   // The index is not checked: the choice must stay in 0 .. GetNbChoice() - 1.
   virtual void SetChoice(int choice);
   const std::string& GetName() const;
   const std::string& GetChoiceName(int i) const { return mpChoiceNames[i]; }
   const RefinableObjClock& GetClock() const { return mClock; }

   // The empty "Option" element, without line end: the caller adds it.
   void XMLOutput(std::ostream& os, int indent) const;
   // Applies the "Choice" of the element whose tag the parent read; a choice that is not one of
   // the option's is reported and ignored.
   void XMLInput(std::istream& is, const XMLCrystTag& tag);

   // Creates the option's field (id -1) under the parent; null when no GUI is present.
   ModelWindow* WXCreate(ModelWindow* parent);
   ModelWindow* WXGet() const { return mpWXField; }
   void WXDetach() { mpWXField = nullptr; }

private:
   int mNbChoice = 0;
   int mChoice = 0;
   const std::string* mpName = nullptr;
   const std::string* mpChoiceNames = nullptr;
   RefinableObjClock mClock;
   ModelWindow* mpWXField = nullptr;
};

} // namespace Varnex

#endif
