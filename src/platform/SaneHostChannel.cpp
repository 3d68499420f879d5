/*
 * Moves length-prefixed frames over a stream socket. On the receiving side Fill appends what
 * arrived to a buffer and Take cuts whole frames off its front, so a caller alternates the two
 * until Take succeeds.
 */
#include "platform/SaneHostChannel.h"

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sanehost {

bool WriteAll(int Fd, const char *Data, size_t Size) {
  while (Size > 0) {
    // send may accept only part of the data; the loop goes on after the bytes it took.
    const ssize_t N = ::send(Fd, Data, Size, MSG_NOSIGNAL);
    if (N < 0 && errno == EINTR)
      continue;
    if (N <= 0)
      return false;
    Data += N;
    Size -= size_t(N);
  }
  return true;
}

bool WriteFrame(int Fd, const QByteArray &Payload) {
  if (quint32(Payload.size()) > MaxFrame)
    return false;
  const quint32 Len = quint32(Payload.size());
  return WriteAll(Fd, reinterpret_cast<const char *>(&Len), sizeof(Len)) &&
         WriteAll(Fd, Payload.constData(), size_t(Payload.size()));
}

bool TFrameReader::Fill(int TimeoutMs) {
  pollfd P{FFd, POLLIN, 0};
  int R;
  do
    R = ::poll(&P, 1, TimeoutMs);
  while (R < 0 && errno == EINTR);
  if (R < 0)
    return false;
  if (R == 0)
    return true;
  char Buf[64 * 1024];
  ssize_t N;
  do
    N = ::recv(FFd, Buf, sizeof(Buf), 0);
  while (N < 0 && errno == EINTR);
  if (N <= 0)
    return false;
  FBuf.append(Buf, N);
  if (FBuf.size() >= qsizetype(sizeof(quint32))) {
    quint32 Len;
    // The length is checked once its four bytes are in, before a payload of that size is
    // collected.
    std::memcpy(&Len, FBuf.constData(), sizeof(Len));
    if (Len > MaxFrame)
      return false;
  }
  return true;
}

bool TFrameReader::Take(QByteArray &Payload) {
  if (FBuf.size() < qsizetype(sizeof(quint32)))
    return false;
  quint32 Len;
  std::memcpy(&Len, FBuf.constData(), sizeof(Len));
  // With a length of 10, 13 buffered bytes hold only 9 of the payload, so the frame waits.
  if (FBuf.size() - qsizetype(sizeof(Len)) < qsizetype(Len))
    return false;
  Payload = FBuf.mid(sizeof(Len), Len);
  FBuf.remove(0, qsizetype(sizeof(Len)) + Len);
  return true;
}

} // namespace sanehost
