/*
 * Reads the serial settings text into a SerialSettings and turns one into host terminal settings.
 * readSerialSettings splits the text at commas into up to four trimmed parts and hands each to a
 * reader that keeps the default for an empty part and raises BAD_FILE_NAME for a bad one.
 * serialLineSettings makes the line raw and then sets its speed, size, parity and stop bits. The
 * SPEEDS table is shared by both, so any parsed speed has a code.
 */
#include "platform/devices/serial_line.h"

#include "base/dos_text.h"
#include "base/failure.h"

namespace kelvo {
namespace {

struct SpeedCode {
  int speed;
  speed_t code;
};

// Each speed the reader accepts, paired with its termios speed code.
constexpr SpeedCode SPEEDS[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

const SpeedCode* findSpeed(int speed) {
  for (const SpeedCode& entry : SPEEDS)
    if (entry.speed == speed) return &entry;
  return nullptr;
}

// A whole number of at most `maxDigits` digits, or -1.
int readNumber(std::string_view text, size_t maxDigits) {
  // The digit limit also keeps the value within int: seven digits reach at most 9,999,999.
  if (text.empty() || text.size() > maxDigits) return -1;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

void readSpeed(std::string_view part, SerialSettings& settings) {
  if (part.empty()) return;
  // A non-number or an eight-digit part gives -1, which findSpeed never matches: "96OO" raises
  // BAD_FILE_NAME.
  const int speed = readNumber(part, 7);
  if (findSpeed(speed) == nullptr) raiseFailure(BAD_FILE_NAME);
  settings.speed = speed;
}

void readParity(std::string_view part, SerialSettings& settings) {
  if (part.empty()) return;
  // Two or more letters become '?', which is not in "NEOMS" and so is refused.
  const char parity = part.size() == 1 ? upperCased(part[0]) : '?';
  if (std::string_view("NEOMS").find(parity) == std::string_view::npos) raiseFailure(BAD_FILE_NAME);
  settings.parity = parity;
}

void readDigit(std::string_view part, int low, int high, int& field) {
  if (part.empty()) return;
  // "10" has two digits, so it reads as -1 and falls below `low`.
  const int value = readNumber(part, 1);
  if (value < low || value > high) raiseFailure(BAD_FILE_NAME);
  field = value;
}

}  // namespace

SerialSettings readSerialSettings(std::string_view text) {
  std::string_view parts[4];
  size_t count = 0;
  for (;;) {
    // For "1,N,8,1,x", the fourth part is stored, a comma still follows, and the next pass raises
    // here.
    if (count == 4) raiseFailure(BAD_FILE_NAME);
    const size_t comma = text.find(',');
    parts[count++] = trimBlanks(text.substr(0, comma));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  SerialSettings settings;
  readSpeed(parts[0], settings);
  readParity(parts[1], settings);
  readDigit(parts[2], 5, 8, settings.dataBits);
  readDigit(parts[3], 1, 2, settings.stopBits);
  return settings;
}

termios serialLineSettings(termios line, const SerialSettings& settings) {
  cfmakeraw(&line);
  const SpeedCode* speed = findSpeed(settings.speed);
  // This check keeps the SIZES index dataBits - 5 within 0 to 3.
  if (speed == nullptr || settings.dataBits < 5 || settings.dataBits > 8)
    raiseFailure(BAD_FILE_NAME);
  cfsetospeed(&line, speed->code);
  cfsetispeed(&line, speed->code);
  constexpr tcflag_t SIZES[] = {CS5, CS6, CS7, CS8};
  // Clears the port's earlier frame and hardware flow control; CLOCAL ignores the modem lines.
  line.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  line.c_cflag |= SIZES[settings.dataBits - 5] | CLOCAL | CREAD;
  if (settings.parity != 'N') line.c_cflag |= PARENB;
  // Mark is PARENB|PARODD|CMSPAR; space is PARENB|CMSPAR.
  if (settings.parity == 'O' || settings.parity == 'M') line.c_cflag |= PARODD;
  if (settings.parity == 'M' || settings.parity == 'S') line.c_cflag |= CMSPAR;
  if (settings.stopBits == 2) line.c_cflag |= CSTOPB;
  return line;
}

}  // namespace kelvo
