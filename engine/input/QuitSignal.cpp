/*
 * Turns SIGINT and SIGTERM into a flag the program can poll through Requested, instead of being
 * ended at once.
 */
#include "engine/input/QuitSignal.h"

#include <atomic>
#include <csignal>

namespace engine {

namespace {

std::atomic<bool> quitRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is written from a signal handler");

bool installed = false;
struct sigaction previousInterrupt {};
struct sigaction previousTerminate {};

extern "C" void OnQuitSignal(int) { quitRequested.store(true); }

}  // namespace

void QuitSignal::Install() {
  // A second install would save our own handler as the previous one, and Uninstall could no longer
  // restore the original.
  if (installed) return;
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  // Lets many interrupted system calls resume instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &previousInterrupt);
  sigaction(SIGTERM, &action, &previousTerminate);
  installed = true;
}

void QuitSignal::Uninstall() {
  if (!installed) return;
  sigaction(SIGINT, &previousInterrupt, nullptr);
  sigaction(SIGTERM, &previousTerminate, nullptr);
  installed = false;
}

bool QuitSignal::Requested() { return quitRequested.load(); }

void QuitSignal::Clear() { quitRequested.store(false); }

}  // namespace engine
