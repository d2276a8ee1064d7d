/*
 * Keeps an option's choice, its borrowed texts, its change clock and the link to its field on
 * screen. Changing the choice only ticks the clock; the field is not told from here.
 */
#include "core/RefObjOpt.h"
#include "core/WindowFactories.h"

namespace Varnex
{

RefObjOpt::RefObjOpt(const RefObjOpt& old)
    : mNbChoice(old.mNbChoice), mChoice(old.mChoice), mpName(old.mpName),
      mpChoiceNames(old.mpChoiceNames), mClock(old.mClock)
{
}

RefObjOpt& RefObjOpt::operator=(const RefObjOpt& old)
{
   // mpWXField is left out on purpose: this option keeps its own field.
   mNbChoice = old.mNbChoice;
   mChoice = old.mChoice;
   mpName = old.mpName;
   mpChoiceNames = old.mpChoiceNames;
   mClock = old.mClock;
   return *this;
}

RefObjOpt::~RefObjOpt()
{
   if (mpWXField != nullptr)
      mpWXField->Detach();
}

void RefObjOpt::Init(int nbChoice, const std::string* name, const std::string* choiceNames)
{
   mNbChoice = nbChoice;
   mpName = name;
   mpChoiceNames = choiceNames;
   // Back to the first choice, without a tick.
   mChoice = 0;
}

void RefObjOpt::SetChoice(int choice)
{
   // An unchanged choice must not tick, or users of the clock would see a change.
   if (choice == mChoice)
      return;
   mChoice = choice;
   mClock.Tick();
}

const std::string& RefObjOpt::GetName() const
{
   // Static, so the returned reference stays valid.
   static const std::string noName;
   return mpName != nullptr ? *mpName : noName;
}

ModelWindow* RefObjOpt::WXCreate(ModelWindow* parent)
{
   if (gWindowFactories.option == nullptr)
      return nullptr;
   mpWXField = gWindowFactories.option(parent, -1, *this);
   return mpWXField;
}

} // namespace Varnex
