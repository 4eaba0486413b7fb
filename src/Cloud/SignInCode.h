#pragma once
// The one-time code of a browser sign-in: 16 bytes from the kernel's secure
// random generator as 32 lowercase hexadecimal digits.
#include <optional>
#include <string>

namespace vantrel::SignInCode {

// None when the generator cannot deliver; a sign-in never starts with a code
// that did not come from it.
std::optional<std::string> make();

}  // namespace vantrel::SignInCode
