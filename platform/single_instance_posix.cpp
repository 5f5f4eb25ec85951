/*
 * Holds the seat as an exclusive flock on a ".lock" file and carries knocks over a ".socket" file
 * with the same base path. take_seat() locks and hands the descriptor to the seat; listen() then
 * binds the socket and starts a thread, which serves knocks until the destructor wakes it through
 * a pipe. knock() in a later process connects to the same path and sends one byte. Two processes
 * meet only if they arrive at the same folder, name and display tag.
 */
#include "platform/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

namespace sb {
namespace {

// Relative paths are refused: they would name different folders in processes started from
// different directories.
bool is_folder(const std::string& path) {
  struct stat st {};
  return !path.empty() && path[0] == '/' && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// $XDG_RUNTIME_DIR (per user, emptied at log-out), else the config folder.
std::string default_folder(const std::string& name) {
  if (std::string run = variable("XDG_RUNTIME_DIR"); is_folder(run)) return run;
  std::string config = variable("XDG_CONFIG_HOME");
  if (config.empty() || config[0] != '/') {
    const std::string home = variable("HOME");
    if (home.empty()) return {};
    ::mkdir((home + "/.config").c_str(), 0700);
    config = home + "/.config";
  }
  // The result of mkdir is not needed: the folder usually exists already, and is_folder() settles
  // whether it can be used.
  const std::string folder = config + "/" + name;
  ::mkdir(folder.c_str(), 0700);
  return is_folder(folder) ? folder : std::string();
}

// The desktop the board shows on: one board per display.
std::string display_tag() {
  // Wayland's name wins over X11's. Other characters become '_', so a '/' cannot add a path
  // component: ":0" gives "-_0", "wayland-1" gives "-wayland_1".
  std::string display = variable("WAYLAND_DISPLAY");
  if (display.empty()) display = variable("DISPLAY");
  for (char& c : display) {
    const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!plain) c = '_';
  }
  return display.empty() ? std::string() : "-" + display;
}

bool socket_address(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  // The path needs room for its closing zero, which the memset supplies. With Linux's 108-byte
  // sun_path the longest accepted path is 107 bytes; a longer one is refused, since a cut path
  // would name another socket.
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size());
  return true;
}

class PosixSeat final : public InstanceSeat {
 public:
  PosixSeat(int lock_fd, std::string socket_path)
      : lock_fd_(lock_fd), socket_path_(std::move(socket_path)) {}

  // The order matters: the thread uses the socket and the pipe, so it is joined before they are
  // closed, and the lock goes last. The join can take about a second when the thread is waiting
  // for a silent peer, plus the time of a running callback.
  ~PosixSeat() override {
    if (listener_.joinable()) {
      const char stop = 0;
      [[maybe_unused]] const ssize_t n = ::write(wake_[1], &stop, 1);
      listener_.join();
    }
    if (listen_fd_ >= 0) {
      ::unlink(socket_path_.c_str());  // still ours: the lock is held until below
      ::close(listen_fd_);
    }
    for (int fd : wake_)
      if (fd >= 0) ::close(fd);
    if (lock_fd_ >= 0) ::close(lock_fd_);
  }

  void listen(std::function<void()> knocked) override {
    sockaddr_un address;
    if (lock_fd_ < 0 || !socket_address(socket_path_, address)) return;
    // Whatever lies at the socket's name is a dead holder's: we hold the lock.
    ::unlink(socket_path_.c_str());
    listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0) return;
    // On failure listen_fd_ returns to -1, so the destructor neither closes the descriptor again
    // nor unlinks the path. The seat itself stays held.
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listen_fd_, 8) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
      ::close(listen_fd_);
      listen_fd_ = -1;
      return;
    }
    // Started last, when the descriptors it reads are set; a joinable thread therefore tells the
    // destructor that the pipe exists.
    listener_ = std::thread([this, knocked = std::move(knocked)] { serve(knocked); });
  }

 private:
  void serve(const std::function<void()>& knocked) {
    for (;;) {
      pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // Looked at before the socket, so a stop wins over knocks still queued.
      if (fds[1].revents != 0) return;
      const int peer = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (peer < 0) continue;
      // A knock is one byte; a peer that sends nothing in a second is ignored.
      pollfd in{peer, POLLIN, 0};
      char byte = 0;
      // The callback runs on this thread, one knock at a time. A peer that closes without sending
      // makes read return 0 and is passed over.
      if (::poll(&in, 1, 1000) == 1 && ::read(peer, &byte, 1) == 1) knocked();
      ::close(peer);
    }
  }

  // -1 for a seat without a lock; listen() then does nothing.
  int lock_fd_;
  std::string socket_path_;
  int listen_fd_ = -1;
  // Read end, write end. The byte's value is irrelevant: readiness alone ends serve().
  int wake_[2] = {-1, -1};
  std::thread listener_;
};

class PosixSingleInstance final : public SingleInstance {
 public:
  PosixSingleInstance(const std::string& name, std::string folder) : folder_(std::move(folder)) {
    const std::string base = folder_ + "/" + name + display_tag();
    lock_path_ = base + ".lock";
    socket_path_ = base + ".socket";
  }

  std::unique_ptr<InstanceSeat> take_seat() override {
    // A folder or lock file we cannot use must not stop the board: it then
    // runs without a seat, as if it were the only one.
    const int fd =
        folder_.empty() ? -1 : ::open(lock_path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // LOCK_NB makes a held lock answer at once with EWOULDBLOCK, the one error that means another
    // holder. Any other error yields a seat without a lock.
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const bool taken = errno == EWOULDBLOCK;
      ::close(fd);
      if (taken) return nullptr;
      return std::make_unique<PosixSeat>(-1, socket_path_);
    }
    return std::make_unique<PosixSeat>(fd, socket_path_);
  }

  bool knock(std::chrono::milliseconds patience) override {
    sockaddr_un address;
    if (!socket_address(socket_path_, address)) return false;
    // The deadline is tested after an attempt, so a patience of 0 still tries once; 100 ms allows
    // about six tries, 20 ms apart.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (fd < 0) return false;
      bool sent = false;
      if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const char byte = 'F';
        // MSG_NOSIGNAL turns a holder that closes early into an error instead of SIGPIPE. Success
        // means the byte was queued, not that the callback has run.
        sent = ::send(fd, &byte, 1, MSG_NOSIGNAL) == 1;
      }
      ::close(fd);
      if (sent) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

 private:
  std::string folder_;
  std::string lock_path_;
  std::string socket_path_;
};

}  // namespace

std::unique_ptr<SingleInstance> platform_single_instance(const std::string& name,
                                                         const std::string& folder) {
  return std::make_unique<PosixSingleInstance>(name,
                                               folder.empty() ? default_folder(name) : folder);
}

}  // namespace sb
