#ifndef VARNEX_TESTS_GUI_SCRIPTEDDIALOGS_H
#define VARNEX_TESTS_GUI_SCRIPTEDDIALOGS_H

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/Dialogs.h"

namespace VarnexTest
{

// Dialogs that answer from a queue, in the order asked, and record what each one showed. An
// answer of nullopt is Cancel; a dialog asked with the queue empty is cancelled and counted.
// Message boxes take no answer.
class ScriptedDialogs final : public Varnex::Dialogs
{
public:
   struct Shown
   {
      std::string kind; // "text", "choice", "open", "save", "colour", "message"
      std::string caption;
      std::string message;
      std::string initial; // the default text or file pattern
      std::vector<std::string> choices;
   };

   // Text answers serve text, file and choice dialogs (a choice's answer is the entry's index
   // written as text); colours are "r g b".
   void Answer(std::optional<std::string> answer) { mAnswers.push_back(std::move(answer)); }
   void Cancel() { mAnswers.push_back(std::nullopt); }

   const std::vector<Shown>& GetShown() const { return mShown; }
   int GetNbUnanswered() const { return mNbUnanswered; }

   std::optional<std::string> GetText(wxWindow*, const std::string& message,
                                      const std::string& caption,
                                      const std::string& initial) override;
   std::optional<int> GetChoice(wxWindow*, const std::string& message, const std::string& caption,
                                const std::vector<std::string>& choices) override;
   std::optional<std::string> GetOpenFile(wxWindow*, const std::string& message,
                                          const std::string& wildcard) override;
   std::optional<std::string> GetSaveFile(wxWindow*, const std::string& message,
                                          const std::string& wildcard) override;
   std::optional<wxColour> GetColour(wxWindow*, const wxColour& initial) override;
   void ShowMessage(wxWindow*, const std::string& message, const std::string& caption,
                    Icon icon) override;

private:
   std::optional<std::string> Next(Shown shown);

   std::deque<std::optional<std::string>> mAnswers;
   std::vector<Shown> mShown;
   int mNbUnanswered = 0;
};

// Installs scripted dialogs for one test and puts the previous ones back at its end.
class ScriptedDialogsScope
{
public:
   ScriptedDialogsScope();
   ~ScriptedDialogsScope();
   ScriptedDialogsScope(const ScriptedDialogsScope&) = delete;
   ScriptedDialogsScope& operator=(const ScriptedDialogsScope&) = delete;
   ScriptedDialogs& operator*() const { return *mpDialogs; }
   ScriptedDialogs* operator->() const { return mpDialogs; }

private:
   ScriptedDialogs* mpDialogs;
   std::unique_ptr<Varnex::Dialogs> mpPrevious;
};

} // namespace VarnexTest

#endif
