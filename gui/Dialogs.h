#ifndef VARNEX_GUI_DIALOGS_H
#define VARNEX_GUI_DIALOGS_H

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/colour.h>

#include "gui/view3d/FractionalBox.h"

class wxWindow;

namespace Varnex
{

// Every modal interaction of the windows goes through here: the program shows the toolkit's
// dialogs, the tests answer from a script. Each call returns nothing when the user cancelled.
class Dialogs
{
public:
   enum class Icon
   {
      Information,
      Exclamation,
      Error
   };

   // Held while the program works without answering the user; the notice goes with it.
   class BusyNotice
   {
   public:
      virtual ~BusyNotice() = default;
   };

   virtual ~Dialogs() = default;
   // A text-entry dialog with OK and Cancel.
   virtual std::optional<std::string> GetText(wxWindow* parent, const std::string& message,
                                              const std::string& caption,
                                              const std::string& initial) = 0;
   // A single-choice list with OK and Cancel; the index of the chosen entry.
   virtual std::optional<int> GetChoice(wxWindow* parent, const std::string& message,
                                        const std::string& caption,
                                        const std::vector<std::string>& choices) = 0;
   // A file to read (it must exist) or to write (overwriting is confirmed first), with one
   // wildcard pattern such as "*.xml".
   virtual std::optional<std::string> GetOpenFile(wxWindow* parent, const std::string& message,
                                                  const std::string& wildcard) = 0;
   virtual std::optional<std::string> GetSaveFile(wxWindow* parent, const std::string& message,
                                                  const std::string& wildcard) = 0;
   virtual std::optional<wxColour> GetColour(wxWindow* parent, const wxColour& initial) = 0;
   // A message box with one OK button.
   virtual void ShowMessage(wxWindow* parent, const std::string& message,
                            const std::string& caption, Icon icon) = 0;
   // A busy cursor and a notice with the message over the parent, drawn before the work
   // starts.
   virtual std::unique_ptr<BusyNotice> ShowBusy(wxWindow* parent, const std::string& message);
   // A question with Yes and No, No the default; true for Yes.
   virtual bool AskYesNo(wxWindow* parent, const std::string& message,
                         const std::string& caption) = 0;
   // The 3-D view's "Set bounding box" and "Set position" dialogs: each refuses what it cannot
   // read with a message box and stays open (gui/BoxDialogs.h).
   virtual std::optional<FractionalBox> GetBoundingBox(wxWindow* parent, const std::string& message,
                                                       const FractionalBox& initial) = 0;
   virtual std::optional<std::array<float, 3>> GetPosition(wxWindow* parent,
                                                           const std::string& message,
                                                           const std::array<float, 3>& initial) = 0;
};

// The dialogs in use: the toolkit's unless a test has installed its own.
Dialogs& GetDialogs();
// Installs other dialogs (null: the toolkit's again) and returns the previous ones.
std::unique_ptr<Dialogs> SetDialogs(std::unique_ptr<Dialogs> dialogs);

} // namespace Varnex

#endif
