#pragma once
// A port on 127.0.0.1 the kernel has free right now, for a socket of that type (SOCK_DGRAM or
// SOCK_STREAM): for a program of the test's own (redis-server, a server node) that must be told
// its port. Another process may take it before that program binds it; a room server that can
// pick its own port (--port 0) and report it is the surer way.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

inline uint16_t FreePort(int type) {
    const int fd = socket(AF_INET, type, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    close(fd);
    return bound ? ntohs(address.sin_port) : 0;
}

inline uint16_t FreeUdpPort() {
    return FreePort(SOCK_DGRAM);
}

inline uint16_t FreeTcpPort() {
    return FreePort(SOCK_STREAM);
}
