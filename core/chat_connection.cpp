/*
 * Sends text lines over a raw socket descriptor held by SocketHolder, where -1 means none.
 * SendLine builds one line from a format with a single "%s" slot, echoes it to the debugger output
 * and loops on send() until every byte is out. Disconnect sends a QUIT line, waits for the receive
 * flag to drop and closes the descriptor.
 */
#include "core/chat_connection.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/debug_output.h"

void SocketHolder::Close() {
  // -1 means nothing is held, so a repeated Close, such as the one in SocketHolder's destructor,
  // does nothing.
  if (socket_ < 0) return;
  ::shutdown(socket_, SHUT_RDWR);
  ::close(socket_);
  socket_ = -1;
}

// Disconnect already closes the socket and stops the thread, so the StopReceiveThread and Close
// after it find nothing left to do.
ChatConnection::~ChatConnection() {
  FreeLineList();
  Disconnect();
  StopReceiveThread();
  socket_.Close();
}

std::string_view ChatConnection::SendErrorName(int error) {
  switch (error) {
    case EINTR: return "EINTR";
    case EACCES: return "EACCES";
    case EFAULT: return "EFAULT";
    case EINVAL: return "EINVAL";
    case EWOULDBLOCK: return "EWOULDBLOCK";
    case EINPROGRESS: return "EINPROGRESS";
    case ENOTSOCK: return "ENOTSOCK";
    case EMSGSIZE: return "EMSGSIZE";
    case EOPNOTSUPP: return "EOPNOTSUPP";
    case ENETDOWN: return "ENETDOWN";
    case ENETRESET: return "ENETRESET";
    case ECONNABORTED: return "ECONNABORTED";
    case ECONNRESET: return "ECONNRESET";
    case ENOBUFS: return "ENOBUFS";
    case ENOTCONN: return "ENOTCONN";
    case ESHUTDOWN: return "ESHUTDOWN";
    case ETIMEDOUT: return "ETIMEDOUT";
    case EHOSTUNREACH: return "EHOSTUNREACH";
    default: return "default";
  }
}

bool ChatConnection::SendLine(std::string_view format, std::string_view argument) {
  const int socket = socket_.Get();
  if (socket < 0) return false;
  std::string line(format);
  const size_t at = line.find("%s");
  if (at != std::string::npos) line.replace(at, 2, argument);
  if (line.size() > kMaxLine) line.resize(kMaxLine);
  if (line.empty()) return false;
  platform::DebugOutput(line);
  size_t sent = 0;
  while (sent < line.size()) {
    // MSG_NOSIGNAL: a closed peer gives an error, not SIGPIPE.
    const ssize_t n = ::send(socket, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    // An interrupted send is retried at the same offset; a return of 0 is reported with error 0,
    // which is printed as "default".
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      platform::DebugOutput("Send Error " + std::string(SendErrorName(n < 0 ? errno : 0)) + "\n");
      return false;
    }
    sent += static_cast<size_t>(n);
  }
  return true;
}

void ChatConnection::StopReceiveThread() {
  if (running_) {
    stopRequest_ = true;
    while (running_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  running_ = false;
  stopRequest_ = false;
}

void ChatConnection::Disconnect() {
  SendLine("QUIT :%s\r\n", "Leaving");
  StopReceiveThread();
  socket_.Close();
}
