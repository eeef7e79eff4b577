#pragma once
#include <atomic>
#include <forward_list>
#include <string>
#include <string_view>

#include "core/global.h"

// A spare socket holder and a line-based chat connection (text commands
// ending in CR LF, a QUIT line on leaving). Nothing in the game creates a
// socket, connects or starts the receive thread; only the exit-time clean-up
// runs, and it finds nothing to close.
class SocketHolder {
 public:
  SocketHolder() = default;
  ~SocketHolder() { Close(); }
  SocketHolder(const SocketHolder&) = delete;
  SocketHolder& operator=(const SocketHolder&) = delete;

  void Set(int socket) { socket_ = socket; }
  int Get() const { return socket_; }
  // Shuts a held socket down in both directions and closes it.
  void Close();

 private:
  int socket_ = -1;
};

class ChatConnection {
 public:
  static constexpr size_t kMaxLine = 511;

  ChatConnection() = default;
  ~ChatConnection();
  ChatConnection(const ChatConnection&) = delete;
  ChatConnection& operator=(const ChatConnection&) = delete;

  // Takes ownership of a connected socket (tests; the game never connects).
  void Attach(int socket) { socket_.Set(socket); }
  int Socket() const { return socket_.Get(); }

  // Formats the line (the first "%s" in format becomes argument; at most
  // kMaxLine characters), writes it to the debugger output and sends it.
  // False without a socket, for an empty line, or when not all bytes went out
  // ("Send Error <name>" on the debugger output).
  bool SendLine(std::string_view format, std::string_view argument);
  // Sends "QUIT :Leaving", stops the receive thread and closes the socket.
  void Disconnect();
  void StopReceiveThread();
  void FreeLineList() { lines_.clear(); }

  // The name printed after "Send Error " for a send() error code.
  static std::string_view SendErrorName(int error);

 private:
  std::forward_list<std::string> lines_;
  SocketHolder socket_;
  std::atomic<bool> stopRequest_{false};
  std::atomic<bool> running_{false};
};
