#pragma once
// One CLAP plug-in instance: the clap::Plugin table the host holds, the host
// it was created for, and the format-neutral plug-in object it drives.
//
// Threads and order, as CLAP assigns them; a call made on the wrong thread
// (when the host offers a thread check) or in the wrong state is refused
// with false, the error status or no effect:
// - main thread: init, destroy, activate (while inactive), deactivate (while
//   active and not processing), the ports, params and state extensions;
// - audio thread: start_processing (active, not processing), stop_processing
//   (processing), reset (active), process (processing); params flush runs on
//   the audio thread while active and on the main thread otherwise.
// The lifecycle flags are atomics, read from any thread. The plug-in object's
// engine is claimed (`EngineLifecycle`) for activate, reset and process,
// so that a host calling them at once gets a refusal instead of a torn
// engine; deactivate and destroy take the same claim, so that a host that
// stops processing from another thread and then deactivates or destroys
// while a block still runs is refused instead of freeing what the block
// uses. The audio path pays nothing more than the claim it already takes;
// nothing here ever waits.

#include <atomic>
#include <memory>

#include "clap/abi/plugin.h"
#include "clap/editor_attachment.h"
#include "clap/gesture_outbox.h"
#include "clap/host_access.h"
#include "lib/plugin/engine_lifecycle.h"
#include "lib/plugin/plugin.h"

namespace zumbak {

class ClapInstance {
 public:
  explicit ClapInstance(const clap::Host* host);
  ClapInstance(const ClapInstance&) = delete;
  ClapInstance& operator=(const ClapInstance&) = delete;

  // The instance behind a table handed out by this module, or null.
  static ClapInstance* from(const clap::Plugin* plugin);

  const clap::Plugin* clap_plugin() const { return &table_; }

  Plugin& core() { return core_; }
  ParameterSet& params() { return *params_; }
  const HostAccess& host() const { return host_; }
  std::unique_ptr<EditorAttachment>& editor() { return editor_; }
  // The editor's gestures, written to the host by process and flush.
  GestureOutbox& gestures() { return gestures_; }

  bool initialised() const { return initialised_.load(std::memory_order_acquire); }
  bool active() const { return engine_.active(); }
  bool processing() const { return processing_.load(std::memory_order_acquire); }

  // Main-thread calls may go ahead: initialised and on the main thread.
  bool main_thread_call() const { return initialised() && host_.on_main_thread(); }

  bool init();
  bool activate(double sample_rate);
  void deactivate();
  bool start_processing();
  void stop_processing();
  void reset();
  clap::ProcessStatus process(const clap::Process* process);
  // Whether the host's destroy may free the instance: on the main thread, not
  // processing and no block running. Once true, the instance is never
  // processed again.
  bool may_destroy();

  // Params flush: applies the parameter events and hands the editor's
  // gestures to the host where CLAP allows it.
  void flush(const clap::InputEvents* in, const clap::OutputEvents* out);

  // After a saved state was applied: an active plug-in rebuilds its engine
  // at the current rate before its next block.
  void state_loaded();

 private:
  clap::Plugin table_;
  HostAccess host_;
  Plugin core_;
  std::shared_ptr<ParameterSet> params_;
  GestureOutbox gestures_;
  EngineLifecycle engine_;                    // active, and the claim on core_'s engine
  std::unique_ptr<EditorAttachment> editor_;  // dropped before the host access it uses
  std::atomic<bool> initialised_{false};
  std::atomic<bool> processing_{false};
};

}  // namespace zumbak
