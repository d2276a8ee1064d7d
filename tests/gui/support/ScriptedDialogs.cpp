#include "ScriptedDialogs.h"

#include <sstream>

namespace VarnexTest
{

std::optional<std::string> ScriptedDialogs::Next(Shown shown)
{
   mShown.push_back(std::move(shown));
   if (mAnswers.empty())
   {
      ++mNbUnanswered;
      return std::nullopt;
   }
   std::optional<std::string> answer = mAnswers.front();
   mAnswers.pop_front();
   return answer;
}

std::optional<std::string> ScriptedDialogs::GetText(wxWindow*, const std::string& message,
                                                    const std::string& caption,
                                                    const std::string& initial)
{
   return Next({"text", caption, message, initial, {}});
}

std::optional<int> ScriptedDialogs::GetChoice(wxWindow*, const std::string& message,
                                              const std::string& caption,
                                              const std::vector<std::string>& choices)
{
   const std::optional<std::string> answer = Next({"choice", caption, message, "", choices});
   if (!answer)
      return std::nullopt;
   return std::stoi(*answer);
}

std::optional<std::string> ScriptedDialogs::GetOpenFile(wxWindow*, const std::string& message,
                                                        const std::string& wildcard)
{
   return Next({"open", "", message, wildcard, {}});
}

std::optional<std::string> ScriptedDialogs::GetSaveFile(wxWindow*, const std::string& message,
                                                        const std::string& wildcard)
{
   return Next({"save", "", message, wildcard, {}});
}

std::optional<wxColour> ScriptedDialogs::GetColour(wxWindow*, const wxColour& initial)
{
   const std::optional<std::string> answer =
      Next({"colour", "", "", initial.GetAsString(wxC2S_CSS_SYNTAX).utf8_string(), {}});
   if (!answer)
      return std::nullopt;
   std::istringstream is(*answer);
   int r = 0, g = 0, b = 0;
   is >> r >> g >> b;
   return wxColour(r, g, b);
}

void ScriptedDialogs::ShowMessage(wxWindow*, const std::string& message,
                                  const std::string& caption, Icon)
{
   mShown.push_back({"message", caption, message, "", {}});
}

ScriptedDialogsScope::ScriptedDialogsScope()
{
   auto dialogs = std::make_unique<ScriptedDialogs>();
   mpDialogs = dialogs.get();
   mpPrevious = Varnex::SetDialogs(std::move(dialogs));
}

ScriptedDialogsScope::~ScriptedDialogsScope()
{
   Varnex::SetDialogs(std::move(mpPrevious));
}

} // namespace VarnexTest
