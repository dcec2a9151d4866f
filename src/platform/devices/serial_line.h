// The settings of a serial line: read from the text after a serial port's colon, and put into
// the host's terminal settings.
#pragma once

#include <termios.h>

#include <string_view>

namespace kelvo {

struct SerialSettings {
  int speed = 9600;   // bits per second
  char parity = 'N';  // N none, E even, O odd, M mark, S space
  int dataBits = 8;   // 5 to 8
  int stopBits = 1;   // 1 or 2
};

// Reads "speed,parity,data bits,stop bits", for example "9600,N,8,1". Blanks around a part are
// allowed and the parity letter may be lower case. A part that is left out or empty keeps its
// default (9600, N, 8, 1), so "" and "2400" are whole settings. The speed must be one the host
// serial driver knows (50 to 4,000,000 in its standard steps). Anything else, a fifth part
// included, raises BAD_FILE_NAME.
SerialSettings readSerialSettings(std::string_view text);

// `line` made a raw path with the settings: no output processing (bytes pass unchanged), no
// flow control, the modem lines ignored so that writing never waits for a carrier. Settings
// that readSerialSettings would not give (an unknown speed, a size outside 5 to 8) raise
// BAD_FILE_NAME.
termios serialLineSettings(termios line, const SerialSettings& settings);

}  // namespace kelvo
