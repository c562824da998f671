#pragma once

// A printer's side of the serial link, served on the master side of a pseudo-terminal. The
// faults it can be told to show are those a real link shows.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kvmfd/serial_frame.h"
#include "kvmfd/serial_session.h"

namespace kvmfd::emulator {

struct Faults {
  bool noAnswer = false;               // reads everything, answers nothing
  std::optional<int32_t> answerSpeed;  // understood only when the port is set to this speed
  std::optional<long> silenceAfter;    // blocks answered before the printer falls silent
  bool damageOnce = false;             // the first block answer arrives damaged
  bool damageAlways = false;           // every block answer arrives damaged
  bool slow = false;                   // the line runs at a crawl
};

struct Options {
  std::vector<uint8_t> mf, mfd;
  link::Identity identity;
  int32_t baud = 115200;
  bool paced = true;
  Faults faults;
};

inline constexpr int32_t kSlowLineBaud = 110;

class PrinterEmulator {
 public:
  // `master` is the pseudo-terminal's master side; the emulator does not own it.
  PrinterEmulator(int master, Options options);

  // Serves until the process is told to stop.
  void Serve();

 private:
  void HandleInput(const uint8_t* bytes, std::size_t count);
  void Answer(const link::Frame& request);
  std::optional<link::Frame> AnswerTo(const link::Frame& request);
  link::Frame BlockAnswer(const link::Frame& request);
  void Transmit(std::vector<uint8_t> bytes, bool damage);
  void WriteLine(const std::vector<uint8_t>& bytes);
  bool PortSpeedMatches() const;
  int32_t LineBaud() const;
  const std::vector<uint8_t>* Memory(uint8_t kind) const;

  int master_;
  Options options_;
  link::FrameDecoder decoder_;
  std::vector<uint8_t> lastAnswer_;
  bool lastWasBlock_ = false;
  long blocksAnswered_ = 0;
  bool damagedOnce_ = false;
};

}  // namespace kvmfd::emulator
