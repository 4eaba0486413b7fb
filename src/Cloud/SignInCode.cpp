/*
 * Draws random bytes from the kernel and spells them as hexadecimal text, failing rather than
 * falling back to a weaker source.
 */
#include "Cloud/SignInCode.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>

namespace vantrel::SignInCode {

std::optional<std::string> make() {
    uint8_t bytes[16];
    size_t filled = 0;
    while (filled < sizeof bytes) {
        // A call may deliver fewer bytes than asked or be interrupted by a signal, so the loop
        // continues after those already filled.
        const ssize_t n = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        filled += size_t(n);
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string code;
    code.reserve(32);
    for (uint8_t b : bytes) {
        // High half first: 0xaf becomes "af".
        code += digits[b >> 4];
        code += digits[b & 15];
    }
    return code;
}

}  // namespace vantrel::SignInCode
