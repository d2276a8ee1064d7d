#ifndef VARNEX_CORE_MODELWINDOW_H
#define VARNEX_CORE_MODELWINDOW_H

namespace Varnex
{

// What the model knows of a window: the GUI implements it, batch mode has none (null pointers).
// The model never includes a toolkit header.
class ModelWindow
{
public:
   virtual ~ModelWindow() = default;
   // Reads the model's current values; refreshes at once on the main thread, else posts an update.
   virtual void SyncFromModel() = 0;
   // Disabled while the model object is being optimised. Called from whichever thread optimises:
   // the window never touches its controls here, it applies the change on its own (main) thread.
   virtual void RequestEnable(bool enable) = 0;
   // The model object is going away: the window must no longer call back into it.
   virtual void Detach() = 0;
};

// The window of a registry: it holds the windows of the listed objects.
class RegistryWindow : public ModelWindow
{
public:
   // Takes an object's new window in, shown or hidden as the list is, and lays itself out again.
   virtual void Add(ModelWindow* objectWindow) = 0;
   // Takes an object's window out and destroys it; the destroyed window detaches itself from its
   // object.
   virtual void Remove(ModelWindow* objectWindow) = 0;
};

} // namespace Varnex

#endif
