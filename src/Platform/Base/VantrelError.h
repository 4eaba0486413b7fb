#pragma once
// The one error type that crosses Vantrel's interfaces: the domain "Vantrel",
// a numeric code and the text shown to the user.
#include <exception>
#include <string>
#include <string_view>

namespace vantrel {

class VantrelError : public std::exception {
public:
    static constexpr std::string_view domain = "Vantrel";

    VantrelError(int code, std::string message) : code_(code), message_(std::move(message)) {}

    int code() const noexcept { return code_; }
    const std::string& message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

    bool operator==(const VantrelError& o) const { return code_ == o.code_ && message_ == o.message_; }

private:
    int code_;
    std::string message_;
};

}  // namespace vantrel
