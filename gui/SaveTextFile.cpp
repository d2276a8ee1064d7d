/*
 * Passes a caller's writer to WriteFileSafely and turns the result into a message on failure and a
 * plain bool.
 */
#include "gui/SaveTextFile.h"

#include <locale>
#include <ostream>

#include "core/SaveAll.h"
#include "gui/Dialogs.h"

namespace Varnex
{

bool SaveTextFile(wxWindow* parent, const std::string& fileName,
                  const std::function<void(std::ostream&)>& write)
{
   const SaveResult saved = WriteFileSafely(fileName,
                                            [&](std::ostream& os)
                                            {
                                               // Set before the caller writes: a stream starts with
                                               // the global locale, under which 1234.5 could come
                                               // out as 1.234,5.
                                               os.imbue(std::locale::classic());
                                               write(os);
                                            });
   if (!saved)
      GetDialogs().ShowMessage(parent, SaveFailureText(fileName, saved), "Whooops",
                               Dialogs::Icon::Error);
   return bool(saved);
}

} // namespace Varnex
