/*
 * Checks how an option with two choices ticks its clock, and how it and its window field outlive
 * one another. A scope object installs a factory in place of the GUI; the fake field it makes
 * carries a callback to WXDetach of the option.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/RefObjOpt.h"
#include "support/FakeWindows.h"
#include "core/WindowFactories.h"

using namespace Varnex;
using VarnexTest::FakeWindow;

namespace
{
const std::string kName = "Algorithm";
const std::string kChoices[] = {"Simulated Annealing", "Parallel Tempering"};

struct OptionFactoryScope
{
   OptionFactoryScope()
   {
      gWindowFactories.option = [](ModelWindow*, int id, RefObjOpt& opt) -> ModelWindow*
      {
         sId = id;
         return new FakeWindow([&opt] { opt.WXDetach(); });
      };
   }
   // With a null factory WXCreate returns null, so later tests run without a GUI again.
   ~OptionFactoryScope() { gWindowFactories.option = nullptr; }
   static inline int sId = 0;
};
} // namespace

TEST(RefObjOpt, ChoiceChangesTickTheClock)
{
   RefObjOpt opt;
   opt.Init(2, &kName, kChoices);
   EXPECT_EQ(2, opt.GetNbChoice());
   EXPECT_EQ(0, opt.GetChoice());
   EXPECT_EQ("Algorithm", opt.GetName());
   EXPECT_EQ("Parallel Tempering", opt.GetChoiceName(1));

   RefinableObjClock before = opt.GetClock();
   opt.SetChoice(0);
   EXPECT_FALSE(opt.GetClock() > before) << "same choice keeps the clock";
   opt.SetChoice(1);
   EXPECT_EQ(1, opt.GetChoice());
   EXPECT_TRUE(opt.GetClock() > before);
}

TEST(RefObjOpt, FieldIsMadeOnlyWithAGuiAndToldWhenTheOptionGoes)
{
   RefObjOpt* opt = new RefObjOpt;
   opt->Init(2, &kName, kChoices);
   EXPECT_EQ(nullptr, opt->WXCreate(nullptr));

   OptionFactoryScope gui;
   FakeWindow* field = static_cast<FakeWindow*>(opt->WXCreate(nullptr));
   ASSERT_NE(nullptr, field);
   // sId starts at 0, so -1 shows that the factory ran and received the id used when the caller
   // gives none.
   EXPECT_EQ(-1, OptionFactoryScope::sId);
   EXPECT_EQ(field, opt->WXGet());

   const RefObjOpt copy(*opt);
   EXPECT_EQ(nullptr, copy.WXGet());
   EXPECT_EQ("Algorithm", copy.GetName());

   delete opt;
   EXPECT_TRUE(field->mDetached) << "the field must no longer call the option";
   // Deleting the option leaves the field allocated, so the test frees it.
   delete field;
}
