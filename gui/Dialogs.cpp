/*
 * Implements the dialog interface with the toolkit's own dialogs and keeps the one instance that
 * the windows use. Each question builds a dialog on the stack, runs it modally and turns its
 * answer into a plain value, or into an empty optional when the user did not confirm. Text is
 * converted from UTF-8 on the way in and back on the way out. The instance is created on first use
 * and can be exchanged, and the box and position dialogs report their refusals through whichever
 * one is installed.
 */
#include "gui/Dialogs.h"

#include <utility>

#include <wx/busyinfo.h>
#include <wx/choicdlg.h>
#include <wx/colordlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>

#include "gui/BoxDialogs.h"

namespace Varnex
{


namespace
{
// Shows the busy state for exactly as long as the object lives: the members' constructors put up
// the cursor and the notice, and their destructors remove them.
class WxBusyNotice final : public Dialogs::BusyNotice
{
public:
   WxBusyNotice(wxWindow* parent, const std::string& message)
       : mInfo(wxBusyInfoFlags().Parent(parent).Text(wxString::FromUTF8(message)))
   {
      // The windows stay drawn while the event loop waits for the work.
      if (parent != nullptr)
         wxGetTopLevelParent(parent)->Update();
   }

private:
   wxBusyCursor mCursor;
   wxBusyInfo mInfo;
};

class WxDialogs final : public Dialogs
{
public:
   std::optional<std::string> GetText(wxWindow* parent, const std::string& message,
                                      const std::string& caption,
                                      const std::string& initial) override
   {
      wxTextEntryDialog dialog(parent, wxString::FromUTF8(message), wxString::FromUTF8(caption),
                               wxString::FromUTF8(initial), wxOK | wxCANCEL);
      // Confirming an empty field returns an empty string, which callers can tell apart from a
      // cancelled dialog.
      if (dialog.ShowModal() != wxID_OK)
         return std::nullopt;
      return dialog.GetValue().utf8_string();
   }

   std::optional<int> GetChoice(wxWindow* parent, const std::string& message,
                                const std::string& caption,
                                const std::vector<std::string>& choices) override
   {
      // Entries are added in the order of the choices, so the selected position is also the index
      // into the caller's vector.
      wxArrayString entries;
      for (const std::string& choice : choices)
         entries.Add(wxString::FromUTF8(choice));
      wxSingleChoiceDialog dialog(parent, wxString::FromUTF8(message),
                                  wxString::FromUTF8(caption), entries);
      dialog.SetSize(300, 300);
      // A negative selection means that no entry is selected, and it is reported like Cancel so
      // that no caller indexes with it.
      if (dialog.ShowModal() != wxID_OK || dialog.GetSelection() < 0)
         return std::nullopt;
      return dialog.GetSelection();
   }

   std::optional<std::string> GetOpenFile(wxWindow* parent, const std::string& message,
                                          const std::string& wildcard) override
   {
      return AskFile(parent, message, wildcard, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
   }

   std::optional<std::string> GetSaveFile(wxWindow* parent, const std::string& message,
                                          const std::string& wildcard) override
   {
      return AskFile(parent, message, wildcard, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
   }

   std::optional<wxColour> GetColour(wxWindow* parent, const wxColour& initial) override
   {
      wxColourData data;
      // The data carries the initial colour in; the chosen one is read from the dialog's own data,
      // not from this object.
      data.SetColour(initial);
      wxColourDialog dialog(parent, &data);
      if (dialog.ShowModal() != wxID_OK)
         return std::nullopt;
      return dialog.GetColourData().GetColour();
   }

   void ShowMessage(wxWindow* parent, const std::string& message, const std::string& caption,
                    Icon icon) override
   {
      const long iconStyle = icon == Icon::Information   ? wxICON_INFORMATION
                             : icon == Icon::Exclamation ? wxICON_EXCLAMATION
                                                         : wxICON_ERROR;
      wxMessageBox(wxString::FromUTF8(message), wxString::FromUTF8(caption), wxOK | iconStyle,
                   parent);
   }

   bool AskYesNo(wxWindow* parent, const std::string& message, const std::string& caption) override
   {
      // Only an explicit Yes gives true. No is the default button, so pressing Enter by reflex
      // declines.
      return wxMessageBox(wxString::FromUTF8(message), wxString::FromUTF8(caption),
                          wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, parent) == wxYES;
   }

   std::optional<FractionalBox> GetBoundingBox(wxWindow* parent, const std::string& message,
                                               const FractionalBox& initial) override
   {
      UserSelectBoundingBox dialog(parent, message, initial);
      // The dialog ends with OK only after its texts were accepted, so the box needs no further
      // check here.
      if (dialog.ShowModal() != wxID_OK)
         return std::nullopt;
      return dialog.GetBox();
   }

   std::optional<std::array<float, 3>> GetPosition(wxWindow* parent, const std::string& message,
                                                   const std::array<float, 3>& initial) override
   {
      UserXYZBox dialog(parent, message, initial);
      if (dialog.ShowModal() != wxID_OK)
         return std::nullopt;
      return dialog.GetValue();
   }

private:
   // Shared by opening and saving, which differ only in the style flags. Directory and file name
   // start empty, and the full chosen path is returned.
   static std::optional<std::string> AskFile(wxWindow* parent, const std::string& message,
                                             const std::string& wildcard, long style)
   {
      wxFileDialog dialog(parent, wxString::FromUTF8(message), "", "",
                          wxString::FromUTF8(wildcard), style);
      if (dialog.ShowModal() != wxID_OK)
         return std::nullopt;
      return dialog.GetPath().utf8_string();
   }
};

// The single owner of the installed dialogs, as a local static so that it exists before its first
// use. Null means that the toolkit's dialogs are still to be created.
std::unique_ptr<Dialogs>& InstalledDialogs()
{
   static std::unique_ptr<Dialogs> dialogs;
   return dialogs;
}
} // namespace

// Creates the toolkit's dialogs when none are installed. Don't keep the reference across
// SetDialogs, which hands the object's ownership to its caller.
Dialogs& GetDialogs()
{
   std::unique_ptr<Dialogs>& dialogs = InstalledDialogs();
   if (!dialogs)
      dialogs = std::make_unique<WxDialogs>();
   return *dialogs;
}

// The returned pointer is null if nothing was installed or used yet. Passing it back later still
// works, since null makes the next GetDialogs create the toolkit's dialogs.
std::unique_ptr<Dialogs> SetDialogs(std::unique_ptr<Dialogs> dialogs)
{
   return std::exchange(InstalledDialogs(), std::move(dialogs));
}

// A default in the base class, so an implementation that does not override it shows the real
// notice. The caller must hold the result while working; dropping it removes the notice at once.
std::unique_ptr<Dialogs::BusyNotice> Dialogs::ShowBusy(wxWindow* parent,
                                                       const std::string& message)
{
   return std::make_unique<WxBusyNotice>(parent, message);
}

} // namespace Varnex
