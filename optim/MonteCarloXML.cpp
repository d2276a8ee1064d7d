/*
 * Writes the optimiser as a "GlobalOptimObj" element and reads it back. The element holds options,
 * limits and references to the refined objects by type and name, not the objects themselves, so
 * those must be loaded before XMLInput runs. Reading goes by tag and option name rather than by
 * position, and a setting missing from the file keeps its present value. The history option and
 * the restart values are not part of the element.
 */
#include <iostream>
#include <vector>

#include "core/InformUser.h"
#include "core/XMLCrystTag.h"
#include "core/XMLElementReading.h"
#include "core/XMLReadLog.h"
#include "optim/MonteCarloObj.h"

namespace Varnex
{

namespace
{
// "TempMaxMin" and "MutationMaxMin": the maximum, a blank and the minimum as the element's text.
void WriteMaxMin(std::ostream& os, int indent, const char* name, float max, float min)
{
   XMLWriteIndent(os, indent);
   XMLCrystTag tag(name);
   os << tag << max << " " << min;
   // The same tag object serves twice, first as the opening tag and then, once switched, as the
   // closing one.
   tag.SetIsEndTag(true);
   os << tag << std::endl;
}

void ReadMaxMin(std::istream& is, const XMLCrystTag& tag, float& max, float& min)
{
   // Fewer than two numbers leave the rest unchanged: a lone "5" sets only the maximum. Further
   // numbers are ignored, and the order of the limits is not checked until a run starts.
   const std::vector<float> values = XMLReadNumbers<float>(is, tag);
   if (values.size() >= 1)
      max = values[0];
   if (values.size() >= 2)
      min = values[1];
}
} // namespace

void MonteCarloObj::XMLOutput(std::ostream& os, int indent) const
{
   XMLWriteIndent(os, indent);
   XMLCrystTag tag("GlobalOptimObj");
   tag.AddAttribute("Name", mName);
   os << tag << std::endl;
   const int inner = indent + 1;
   // XMLInput handles these same options, so one added here must be added to its list as well, or
   // it will be written but never restored.
   for (const RefObjOpt* option : {&mGlobalOptimType, &mAnnealingScheduleTemp, &mXMLAutoSave})
   {
      option->XMLOutput(os, inner);
      os << std::endl;
   }
   WriteMaxMin(os, inner, "TempMaxMin", mTemperatureMax, mTemperatureMin);
   mAnnealingScheduleMutation.XMLOutput(os, inner);
   os << std::endl;
   WriteMaxMin(os, inner, "MutationMaxMin", mMutationAmplitudeMax, mMutationAmplitudeMin);
   for (long i = 0; i < mRefinedObjList.GetNb(); ++i)
   {
      const RefinableObj& obj = mRefinedObjList.GetObject(i);
      XMLWriteIndent(os, inner);
      // Only a reference: the two attributes are what XMLInput needs to find the object again, and
      // no closing tag is written for it.
      XMLCrystTag objTag("RefinedObject", false, true);
      objTag.AddAttribute("ObjectType", obj.GetClassName());
      objTag.AddAttribute("ObjectName", obj.GetName());
      os << objTag << std::endl;
   }
   XMLWriteIndent(os, indent);
   tag.SetIsEndTag(true);
   os << tag << std::endl;
}

void MonteCarloObj::XMLInput(std::istream& is, const XMLCrystTag& openingTag)
{
   for (unsigned int i = 0; i < openingTag.GetNbAttribute(); ++i)
      if (openingTag.GetAttributeName(i) == "Name")
         SetName(openingTag.GetAttributeValue(i));
   XMLCrystTag tag;
   while (XMLReadChildTag(is, openingTag, tag))
   {
      if (tag.IsEndTag())
         continue;
      if (tag.GetName() == "Option")
      {
         std::string optionName;
         for (unsigned int i = 0; i < tag.GetNbAttribute(); ++i)
            if (tag.GetAttributeName(i) == "Name")
               optionName = tag.GetAttributeValue(i);
         // Options are matched by their displayed names, such as "Temperature Schedule", so
         // changing one of those texts stops existing files from restoring that option. A name
         // that matches none is passed over without a message.
         for (RefObjOpt* option : {&mGlobalOptimType, &mAnnealingScheduleTemp,
                                   &mAnnealingScheduleMutation, &mXMLAutoSave})
            if (option->GetName() == optionName)
               option->XMLInput(is, tag);
      }
      else if (tag.GetName() == "TempMaxMin")
         ReadMaxMin(is, tag, mTemperatureMax, mTemperatureMin);
      else if (tag.GetName() == "MutationMaxMin")
         ReadMaxMin(is, tag, mMutationAmplitudeMax, mMutationAmplitudeMin);
      else if (tag.GetName() == "RefinedObject")
      {
         std::string objectName, objectType;
         for (unsigned int i = 0; i < tag.GetNbAttribute(); ++i)
         {
            if (tag.GetAttributeName(i) == "ObjectName")
               objectName = tag.GetAttributeValue(i);
            else if (tag.GetAttributeName(i) == "ObjectType")
               objectType = tag.GetAttributeValue(i);
         }
         // Type and name are both given to the search, so that objects of different classes may
         // share a name.
         const long index = gAllRefinableObjs.Find(objectName, objectType, true);
         if (index < 0)
         {
            const std::string message = "Optimization object " + mName + ": no " + objectType +
                                        " named \"" + objectName +
                                        "\" was loaded; it is left out of the optimization";
            gInformUserHook(message);
            // A loader tells its caller that the file named an object it does not hold.
            if (XMLReadLog* log = XMLReadLog::Current())
               log->AddProblem(message);
            // One absent object does not stop the loading; the remaining children are still read.
            continue;
         }
         // Adds to whatever the optimiser already holds, as the list is not emptied before
         // reading.
         AddObject(gAllRefinableObjs.GetObject(index));
      }
   }
   // Once, after all children, so that the display shows the complete state.
   UpdateDisplay();
}

} // namespace Varnex
