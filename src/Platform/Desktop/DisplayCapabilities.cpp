/*
 * Finds out what an X display supports by connecting to it and querying its extensions. The
 * one-argument query does the work and can block for as long as the server stays silent. The other
 * overload runs that query in a forked child, which sends its result back as text over a pipe,
 * while the parent polls the pipe and can kill the child. Both return an ordinary result on
 * failure, with reached left false and error filled in.
 */
#include "Platform/Desktop/DisplayCapabilities.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantrel {

namespace {

// Waits for the server's answer the first time an extension is asked for. The reply belongs to the
// connection and must not be freed.
bool present(xcb_connection_t* c, xcb_extension_t* extension) {
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(c, extension);
    return data && data->present;
}

std::string connectionError(int code) {
    switch (code) {
        case XCB_CONN_CLOSED_PARSE_ERR:
        case XCB_CONN_CLOSED_INVALID_SCREEN: return "no such display";
        case XCB_CONN_CLOSED_EXT_NOTSUPPORTED:
        case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
        case XCB_CONN_CLOSED_REQ_LEN_EXCEED: return "the display refused the connection";
        default: return "no X server answers there (or it does not let Vantrel in)";
    }
}

// The answer as the child writes it down the pipe: four flags, then the error.
std::string encoded(const DisplayCapabilities& caps) {
    // A display with everything but XInput 2 gives "1110"; an unreachable one gives "0000"
    // followed by the reason.
    std::string out;
    for (bool flag : {caps.reached, caps.sharedMemory, caps.cursor, caps.inputEvents}) out += flag ? '1' : '0';
    return out + caps.error;
}

DisplayCapabilities decoded(const std::string& text) {
    DisplayCapabilities caps;
    // Fewer than four characters means the child ended before it had written its flags.
    if (text.size() < 4) {
        caps.error = "the display's question ended without an answer";
        return caps;
    }
    caps.reached = text[0] == '1';
    caps.sharedMemory = text[1] == '1';
    caps.cursor = text[2] == '1';
    caps.inputEvents = text[3] == '1';
    caps.error = text.substr(4);
    return caps;
}

// A write may take only part of the text, so it continues from what is done. On a real error it
// gives up, and the reader sees a short answer.
void writeAll(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += size_t(n);
    }
}

constexpr int kLookMs = 100;

}  // namespace

DisplayCapabilities DisplayCapabilities::of(const std::string& display, const std::function<bool()>& abandon) {
    int fds[2];
    // Close-on-exec keeps the pipe out of programs started elsewhere in the process; one holding
    // the write end would delay the end of input that the parent waits for.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        DisplayCapabilities caps;
        caps.error = std::string("cannot ask the display: ") + std::strerror(errno);
        return caps;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        // Only the pipe is kept: locks and sockets of the application stay
        // with it alone, whatever this child waits for.
        ::close(fds[0]);
        // Moving the write end to descriptor 3 lets a single range close everything from 4 up. If
        // it already is 3, closing it after the dup2 would lose the pipe.
        if (fds[1] != 3) {
            ::dup2(fds[1], 3);
            ::close(fds[1]);
        }
        ::close_range(4, ~0u, 0);
        writeAll(3, encoded(of(display)));
        ::_exit(0);
    }
    ::close(fds[1]);
    if (child < 0) {
        ::close(fds[0]);
        DisplayCapabilities caps;
        caps.error = std::string("cannot ask the display: ") + std::strerror(errno);
        return caps;
    }
    std::string answer;
    bool abandoned = false;
    for (;;) {
        if (abandon && abandon()) {
            abandoned = true;
            ::kill(child, SIGKILL);
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, kLookMs);
        if (ready < 0 && errno != EINTR) break;
        // A time-out and an interrupted poll both go back to look at abandon again.
        if (ready <= 0) continue;
        char buffer[512];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the child has answered and ended
        // The answer may arrive in pieces, so it is decoded only after the pipe has ended.
        answer.append(buffer, size_t(n));
    }
    ::close(fds[0]);
    // Collects the child in the abandoned case too, so that no zombie stays behind.
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
    if (abandoned) {
        DisplayCapabilities caps;
        caps.error = abandonedError;
        return caps;
    }
    return decoded(answer);
}

DisplayCapabilities DisplayCapabilities::of(const std::string& display) {
    DisplayCapabilities caps;
    xcb_connection_t* c = xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
    // xcb_connect returns a connection object even when it fails, so the error is asked for
    // separately and the object still has to be disconnected.
    if (const int code = xcb_connection_has_error(c)) {
        caps.error = connectionError(code);
        xcb_disconnect(c);
        return caps;
    }
    caps.reached = true;
    caps.sharedMemory = present(c, &xcb_shm_id);
    caps.cursor = present(c, &xcb_xfixes_id);
    // Checked first because sending a request of an extension the server lacks makes xcb shut the
    // connection down.
    if (present(c, &xcb_input_id)) {
        xcb_input_xi_query_version_reply_t* version =
            xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 0), nullptr);
        // The server replies with the version it will speak, so a major version below 2 does not
        // count; a null reply means the query failed.
        caps.inputEvents = version && version->major_version >= 2;
        std::free(version);
    }
    xcb_disconnect(c);
    return caps;
}

}  // namespace vantrel
