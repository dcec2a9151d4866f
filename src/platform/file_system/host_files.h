// Host files opened through the DOS view: the input file, a report file with its 512-byte
// buffer, and NUL; and what the host's refusals mean as failure codes.
#pragma once

#include <memory>
#include <string_view>

#include "base/failure.h"
#include "platform/file_system/byte_sink.h"
#include "platform/file_system/byte_source.h"

namespace kelvo {

// Reads the open file `fd` (owned from now on) as it comes. A read error closes it and raises
// DEVICE_IO_ERROR for an I/O error, PERMISSION_DENIED for a lock, else ACCESS_ERROR.
std::unique_ptr<ByteSource> hostFileSource(int fd);

// Writes to the open disk file `fd` (owned) through a 512-byte buffer: the host is asked to
// write only when 512 bytes have gathered and at close. The disk filling up (no space, quota,
// file-size limit with SIGXFSZ ignored, or a write taking no byte) closes the file and
// raises DISK_FULL; an I/O error DEVICE_IO_ERROR; a lock PERMISSION_DENIED; any other error
// ACCESS_ERROR. Destroyed unclosed, it writes out what it can and closes.
std::unique_ptr<ByteSink> diskFileSink(int fd);

// NUL: takes every byte and keeps none.
std::unique_ptr<ByteSink> discardingSink();

// The failure code of a refused open of the input file (errno `error`).
FailureCode inputOpenFailure(int error);

// The failure code of a refused open or creation of a report file (errno `error`).
FailureCode reportOpenFailure(int error);

// True when another process holds a POSIX record lock on any byte of the open file `fd` that
// conflicts with a lock of `lockType` (F_RDLCK: a write lock; F_WRLCK: any lock).
bool lockedByOther(int fd, short lockType);

}  // namespace kelvo
