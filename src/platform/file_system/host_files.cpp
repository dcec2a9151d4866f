/*
 * Wraps host file descriptors as the program's byte sources and sinks and turns host errno values
 * into its failure codes. HostFileSource reads an open descriptor and closes it on destruction.
 * DiskFileSink gathers writes in a 512-byte buffer and writes it out whenever it fills and on
 * close. Input and report opens map errors differently, and lockedByOther asks whether a lock of a
 * given type could be placed on the whole file.
 */
#include "platform/file_system/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/failure.h"
#include "base/write_all.h"

namespace kelvo {
namespace {

constexpr size_t DISK_BUFFER_SIZE = 512;

// Linux releases the descriptor even when close reports an error; the result says whether
// everything written reached the file.
int closeDescriptor(int& fd) {
  // EINTR from close is counted as success.
  const int result = ::close(fd) == 0 || errno == EINTR ? 0 : errno;
  fd = -1;
  return result;
}

// The failure of a refused read (errno `error`).
FailureCode readFailure(int error) {
  // Any other refused read gives ACCESS_ERROR.
  return error == EIO ? DEVICE_IO_ERROR : error == EAGAIN ? PERMISSION_DENIED : ACCESS_ERROR;
}

class HostFileSource final : public ByteSource {
 public:
  explicit HostFileSource(int fd) : fd_(fd) {
    struct stat status {};
    // Only a regular file reports a size; for a pipe or device size_ stays -1.
    if (::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode)) size_ = status.st_size;
  }
  HostFileSource(const HostFileSource&) = delete;  // a copy would close the file twice
  HostFileSource& operator=(const HostFileSource&) = delete;
  ~HostFileSource() override { close(); }

  size_t read(char* buffer, size_t capacity) override {
    // After close, including the close done on a failed read, read reports end of data.
    if (fd_ < 0) return 0;
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, capacity);
      // 0 means the end of the file.
      if (n >= 0) return static_cast<size_t>(n);
      if (errno == EINTR) continue;
      const int error = errno;
      close();
      raiseFailure(readFailure(error));
    }
  }

  int64_t placedSize() const override { return size_; }

  size_t readAt(char* buffer, size_t capacity, int64_t offset) override {
    for (;;) {
      // pread reads at the offset without moving the position that read uses.
      const ssize_t n = ::pread(fd_, buffer, capacity, offset);
      if (n >= 0) return static_cast<size_t>(n);
      if (errno != EINTR) raiseFailure(readFailure(errno));
    }
  }

  void close() override {
    if (fd_ >= 0) closeDescriptor(fd_);
  }

 private:
  int fd_;
  int64_t size_ = -1;
};

FailureCode writeFailure(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return DISK_FULL;
    case EIO: return DEVICE_IO_ERROR;
    case EAGAIN:
    case EROFS: return PERMISSION_DENIED;
    default: return ACCESS_ERROR;
  }
}

class DiskFileSink final : public ByteSink {
 public:
  explicit DiskFileSink(int fd) : fd_(fd) {}
  DiskFileSink(const DiskFileSink&) = delete;  // a copy would write the buffer and close twice
  DiskFileSink& operator=(const DiskFileSink&) = delete;

  ~DiskFileSink() override {
    // Nothing is left to do when fail or close has already closed the descriptor.
    if (fd_ < 0) return;
    // Errors of this last write and of closing are dropped here; only close reports them.
    writeBuffer();
    closeDescriptor(fd_);
  }

  void write(std::string_view bytes) override {
    while (!bytes.empty() && fd_ >= 0) {
      // Example: 700 bytes into an empty buffer copy 512, write them out, then keep 188 for later.
      const size_t n = std::min(DISK_BUFFER_SIZE - used_, bytes.size());
      std::memcpy(buffer_ + used_, bytes.data(), n);
      used_ += n;
      bytes.remove_prefix(n);
      if (used_ == DISK_BUFFER_SIZE) fail(writeBuffer());
    }
  }

  void close() override {
    if (fd_ < 0) return;
    fail(writeBuffer());
    // An error reported by close itself is raised like a write error.
    if (const int error = closeDescriptor(fd_)) raiseFailure(writeFailure(error));
  }

 private:
  // Writes the gathered bytes out; returns the failure code, 0 when all were written.
  FailureCode writeBuffer() {
    const int error = writeAll(fd_, std::string_view(buffer_, used_));
    // used_ stays as it is on failure; fail empties it.
    if (error != 0) return error == WRITE_TOOK_NOTHING ? DISK_FULL : writeFailure(error);
    used_ = 0;
    return NO_FAILURE;
  }

  void fail(FailureCode code) {
    if (code == NO_FAILURE) return;
    // The gathered bytes are discarded so they are never written again, and with fd_ at -1 later
    // writes, close and the destructor do nothing.
    used_ = 0;
    closeDescriptor(fd_);
    raiseFailure(code);
  }

  int fd_;
  char buffer_[DISK_BUFFER_SIZE];
  size_t used_ = 0;
};

class DiscardingSink final : public ByteSink {
 public:
  // Every byte written is dropped.
  void write(std::string_view) override {}
  void close() override {}
};

}  // namespace

std::unique_ptr<ByteSource> hostFileSource(int fd) { return std::make_unique<HostFileSource>(fd); }
std::unique_ptr<ByteSink> diskFileSink(int fd) { return std::make_unique<DiskFileSink>(fd); }
std::unique_ptr<ByteSink> discardingSink() { return std::make_unique<DiscardingSink>(); }

FailureCode inputOpenFailure(int error) {
  switch (error) {
    case ENOTDIR: return PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return TOO_MANY_FILES;
    case EAGAIN: return PERMISSION_DENIED;  // a lease held by another process
    case EACCES:
    case EPERM:
    case EISDIR: return ACCESS_ERROR;
    case EIO: return DEVICE_IO_ERROR;
    // Any unlisted error, ENOENT among them, gives FILE_NOT_FOUND.
    default: return FILE_NOT_FOUND;
  }
}

FailureCode reportOpenFailure(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE:
    case ENOSPC:
    case EDQUOT: return TOO_MANY_FILES;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
    case ENXIO:
    case ELOOP: return ACCESS_ERROR;
    case EROFS:
    case ETXTBSY:
    case EAGAIN:
    case EBUSY: return PERMISSION_DENIED;
    case EIO: return DEVICE_IO_ERROR;
    // Any unlisted error gives TOO_MANY_FILES, as a full disk or quota does when the file is
    // created.
    default: return TOO_MANY_FILES;
  }
}

bool lockedByOther(int fd, short lockType) {
  // l_start and l_len stay 0, which covers the whole file.
  struct flock lock {};
  lock.l_type = lockType;
  lock.l_whence = SEEK_SET;
  // Locks of open file descriptions are seen as well as those of other processes.
  if (fcntl(fd, F_OFD_GETLK, &lock) != 0) {
    // The request is rebuilt before the process-associated F_GETLK is tried; when both queries
    // fail, the file counts as not locked.
    lock = {};
    lock.l_type = lockType;
    lock.l_whence = SEEK_SET;
    if (fcntl(fd, F_GETLK, &lock) != 0) return false;
  }
  // The query leaves l_type at F_UNLCK when no conflicting lock is held; otherwise it describes
  // the conflicting lock.
  return lock.l_type != F_UNLCK;
}

}  // namespace kelvo
