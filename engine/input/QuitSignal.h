#pragma once
// Ctrl+C and SIGTERM as a quit request: the handlers only set an atomic flag that the
// frame loop reads, so the application quits through its normal path (and saves).

namespace engine {

class QuitSignal {
 public:
  // Installs handlers for SIGINT and SIGTERM; calling it again does nothing.
  static void Install();
  // Puts back the handlers that were there before Install.
  static void Uninstall();
  static bool Requested();
  // Forgets a request (tests, or a loop that handled it).
  static void Clear();
};

}  // namespace engine
