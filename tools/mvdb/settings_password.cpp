/*
 * Draws each of `length` characters uniformly from a 56-symbol alphabet with std::random_device.
 */
#include "tools/mvdb/settings_password.h"

#include <random>
#include <string_view>

std::string GenerateSettingsPassword(std::size_t length) {
    static constexpr std::string_view kAlphabet =
        "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::random_device source;  // the system's entropy source, not a seeded sequence
    // The bounds are inclusive, hence size minus one.
    std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
    std::string password;
    for (std::size_t i = 0; i < length; ++i) password += kAlphabet[pick(source)];
    return password;
}
