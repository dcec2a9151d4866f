// The one writer of character devices: the printer and serial ports, and the DOS devices PRN,
// LPTn, AUX and COMn. Every write reaches the device before it returns; a terminal device whose
// settings were changed for the report is given them back at close.
#pragma once

#include <termios.h>

#include <memory>
#include <optional>

#include "base/failure.h"
#include "platform/file_system/byte_sink.h"

namespace kelvo {

// The failure a device's refusal raises, given the host's errno (WRITE_TOOK_NOTHING for a write
// that took no byte).
using DeviceRefusal = FailureCode (*)(int error);

// Writes to the open device `fd` (owned from now on): each write is passed on at once and whole
// (see writeAll: a write cut short by a signal goes on with the rest). `settingsToRestore` are a
// terminal device's settings from before it was opened: at close the device is drained and given
// them back. A write, drain or close the device refuses closes it, its settings given back, and
// raises refusal(errno).
std::unique_ptr<ByteSink> deviceSink(int fd, DeviceRefusal refusal,
                                     std::optional<termios> settingsToRestore = std::nullopt);

// A DOS character device written in raw mode: `fd` (owned) is switched to raw mode when it is a
// terminal (no processing of the bytes; its speed, parity and character size stay) and written
// through deviceSink. A terminal that refuses the switch is closed and raises DEVICE_IO_ERROR.
std::unique_ptr<ByteSink> rawDeviceSink(int fd, DeviceRefusal refusal);

}  // namespace kelvo
