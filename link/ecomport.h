// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>
#include <string>

// An error of the serial link: the reason, then the operating system's error number in the form
// the program has always reported it.
class EComPort : public std::runtime_error
{
public:
    EComPort(const std::string& reason, int errorCode)
        : std::runtime_error(message(reason, errorCode)), m_reason(reason), m_code(errorCode)
    {
    }

    // The one wording of every message of the link, raised or reported.
    static std::string message(const std::string& reason, int errorCode)
    {
        return reason + " (win error code: " + std::to_string(errorCode) + ")";
    }

    const std::string& reason() const { return m_reason; }
    int code() const { return m_code; }

private:
    std::string m_reason;
    int m_code;
};

namespace ComPortReason
{
inline constexpr const char* Open = "Unable to open com port";
inline constexpr const char* SetupComm = "SetupComm function failed";
inline constexpr const char* SetCommState = "SetCommState function failed";
inline constexpr const char* SetCommTimeouts = "SetCommTimeouts failed";
inline constexpr const char* Write = "WriteFile function failed";
inline constexpr const char* Read = "ReadFile function failed";
inline constexpr const char* Purge = "PurgeComm function failed";
} // namespace ComPortReason
