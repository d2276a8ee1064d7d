/*
 * Stands in for the program's dialogs so that tests run without a user. Each question is recorded
 * and takes one queued answer through Next, and the typed methods then parse that text; messages
 * and busy notices are recorded only. Box and position answers go through the program's own
 * ReadBoundingBox and ReadPosition, so refusals follow its rules. A ScriptedDialogsScope must be
 * alive while the code under test asks.
 */
#include "ScriptedDialogs.h"

#include <sstream>

#include "gui/BoxDialogs.h"

namespace VarnexTest
{

std::optional<std::string> ScriptedDialogs::Next(Shown shown)
{
   // Recorded before the queue is checked, so unanswered dialogs appear in the list too. The
   // caller sees the same nullopt for a scripted Cancel and for an empty queue; only the counter
   // tells them apart.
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
   // The answer must start with a number, such as "2" for the third entry; std::stoi throws on
   // other text.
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
   // Channels that are absent stay 0: "255 128" gives red 255, green 128, blue 0.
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

std::unique_ptr<Varnex::Dialogs::BusyNotice> ScriptedDialogs::ShowBusy(wxWindow*,
                                                                       const std::string& message)
{
   mShown.push_back({"busy", "", message, "", {}});
   return std::make_unique<BusyNotice>();
}

bool ScriptedDialogs::AskYesNo(wxWindow*, const std::string& message, const std::string& caption)
{
   // Only the exact answer "yes" is true; Cancel, an empty queue or other text compares unequal
   // and gives false.
   return Next({"yesno", caption, message, "", {}}) == std::optional<std::string>("yes");
}

namespace
{
// Splits on whitespace into exactly N words: absent ones stay empty and extra ones are ignored,
// which leaves judging a short answer to the reader functions.
template <std::size_t N> std::array<std::string, N> Words(const std::string& text)
{
   std::istringstream is(text);
   std::array<std::string, N> words;
   for (std::string& w : words)
      is >> w;
   return words;
}

std::string Joined(std::initializer_list<float> values)
{
   std::ostringstream os;
   for (float v : values)
      os << v << ' ';
   return os.str();
}
} // namespace

std::optional<Varnex::FractionalBox>
ScriptedDialogs::GetBoundingBox(wxWindow* parent, const std::string& message,
                                const Varnex::FractionalBox& b)
{
   const std::string initial = Joined({b.xMin, b.xMax, b.yMin, b.yMax, b.zMin, b.zMax});
   // A refused answer is shown as an error and the question is asked again with the next queued
   // answer, so a bad then a good answer records box, message, box. The loop ends at the latest
   // when the queue runs out, as Next then returns nullopt.
   while (const std::optional<std::string> answer =
             Next({"box", "Set bounding box", message, initial, {}}))
   {
      const auto result = Varnex::ReadBoundingBox(Words<6>(*answer));
      if (const auto* box = std::get_if<Varnex::FractionalBox>(&result))
         return *box;
      const auto& refusal = std::get<Varnex::InputRefusal>(result);
      ShowMessage(parent, refusal.message, refusal.caption, Icon::Error);
   }
   return std::nullopt;
}

std::optional<std::array<float, 3>> ScriptedDialogs::GetPosition(wxWindow* parent,
                                                                const std::string& message,
                                                                const std::array<float, 3>& p)
{
   const std::string initial = Joined({p[0], p[1], p[2]});
   while (const std::optional<std::string> answer =
             Next({"position", "Set position", message, initial, {}}))
   {
      const auto result = Varnex::ReadPosition(Words<3>(*answer));
      if (const auto* xyz = std::get_if<std::array<float, 3>>(&result))
         return *xyz;
      const auto& refusal = std::get<Varnex::InputRefusal>(result);
      ShowMessage(parent, refusal.message, refusal.caption, Icon::Error);
   }
   return std::nullopt;
}

ScriptedDialogsScope::ScriptedDialogsScope()
{
   auto dialogs = std::make_unique<ScriptedDialogs>();
   // Taken before the move, since SetDialogs receives the ownership; the pointer serves the test
   // while these dialogs stay installed.
   mpDialogs = dialogs.get();
   mpPrevious = Varnex::SetDialogs(std::move(dialogs));
}

ScriptedDialogsScope::~ScriptedDialogsScope()
{
   Varnex::SetDialogs(std::move(mpPrevious));
}

} // namespace VarnexTest
