// Running a piece of a test as an ordinary user: permissions do not hold back root, so where the
// tests run as root the piece runs in a child process that takes the identity of nobody.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace platform_test {

// The text `body` returns, computed as another user than root (else as this user); "setuid
// failed" when the child could not take the identity of nobody.
template <class Body>
std::string as_ordinary_user(Body&& body) {
    int report[2];
    if (::pipe(report) != 0) return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        std::string text = "setuid failed";
        if (::geteuid() != 0 || (::setgid(65534) == 0 && ::setuid(65534) == 0)) text = body();
        (void)!::write(report[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(report[1]);
    std::string text;
    char buffer[512];
    for (ssize_t got; (got = ::read(report[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return text;
}

}  // namespace platform_test
