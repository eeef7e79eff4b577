/*
 * Tests ChatConnection over a local Unix socket pair. A default object refuses to send and shuts
 * down without printing anything. An attached one writes formatted lines, and Disconnect adds a
 * QUIT line and leaves Socket at -1. A send to a closed peer fails and prints the error's name to
 * stderr.
 */
#include "core/chat_connection.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(ChatConnectionTest, UnconnectedObjectsDoNothing) {
  ::testing::internal::CaptureStderr();
  {
    ChatConnection chat;
    SocketHolder holder;
    EXPECT_FALSE(chat.SendLine("QUIT :%s\r\n", "Leaving"));
    chat.Disconnect();
    chat.StopReceiveThread();
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");  // nothing sent, nothing printed
}

TEST(ChatConnectionTest, SendsLinesAndQuitOnDisconnect) {
  int pair[2];
  // pair[0] goes to the object under test; pair[1] stays with the test as the peer it reads from.
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  ::testing::internal::CaptureStderr();
  {
    ChatConnection chat;
    chat.Attach(pair[0]);
    EXPECT_TRUE(chat.SendLine("NICK %s\r\n", "player"));
    // An empty format sends nothing and reports failure, so only the NICK and QUIT lines reach the
    // peer.
    EXPECT_FALSE(chat.SendLine("", "x"));
    chat.Disconnect();
    EXPECT_EQ(chat.Socket(), -1);
  }
  ::testing::internal::GetCapturedStderr();
  char buffer[128] = {};
  const ssize_t n = ::read(pair[1], buffer, sizeof buffer - 1);
  EXPECT_EQ(std::string(buffer, n > 0 ? n : 0), "NICK player\r\nQUIT :Leaving\r\n");
  ::close(pair[1]);
}

TEST(ChatConnectionTest, SendErrorsAreNamed) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  ::close(pair[1]);
  ChatConnection chat;
  chat.Attach(pair[0]);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(chat.SendLine("PING %s\r\n", "x"));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Send Error default"), std::string::npos);
  EXPECT_EQ(ChatConnection::SendErrorName(ENOTCONN), "ENOTCONN");
  EXPECT_EQ(ChatConnection::SendErrorName(ECONNRESET), "ECONNRESET");
  // EPIPE has no name of its own and falls back to "default", the text the stderr check above
  // expects.
  EXPECT_EQ(ChatConnection::SendErrorName(EPIPE), "default");
}

}  // namespace
