// The keyboard: lines for the dialogs, keys polled without waiting while a stage runs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/errors.h"

namespace transbas {

inline constexpr int kNoKey = -1;
inline constexpr int kEscKey = 27;

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Takes one waiting key without waiting: kNoKey when none waits, kEscKey for Esc, any
  // other value for another key. Throws Interrupted after SIGINT or SIGTERM.
  virtual int pollKey() = 0;
  // Reads one line as typed, without its line feed; nullopt at the end of input.
  // A keyboard that edits lines shows `prompt` itself, since its editor redraws it;
  // any other ignores it, and the caller shows it. Throws Interrupted after SIGINT or SIGTERM.
  virtual std::optional<std::string> readLine(std::string_view prompt) = 0;
  // True when readLine shows the prompt itself.
  virtual bool editsLines() const { return false; }
  // Throws away the keys typed ahead; only a person at a terminal has any.
  virtual void discardTypedKeys() = 0;
  // Waits for one key; used for the pause of a long directory listing.
  virtual void waitKey() = 0;
  // True when a person types at a terminal, which echoes the answers itself.
  virtual bool interactive() const = 0;
};

// The Esc poll of every polling point: a key other than Esc is thrown away; Esc makes the
// calling stage leave its work for its end sequence.
inline void checkAbortKey(Keyboard& keyboard) {
  if (keyboard.pollKey() == kEscKey) throw AbortRequested{};
}

}  // namespace transbas
