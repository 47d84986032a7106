#include "diz/logo.hpp"

#include "platform/cp437.hpp"

namespace tk {
namespace {

// Drawn in half blocks, so that a letter is three cells wide and five half-cells tall: a
// text cell's half is nearly square, and the name keeps the proportions of a 3x5 font.
constexpr const char* kLogoUtf8[kLogoLines] = {
    "   ░█░  ░   ▀        ░      ▄  ░   ▄  ", "  ▀▀█▀▀      ░   ▄█▄  ▄    ▀█▀ ░    ░ ",
    "   ░▀░    ▄       ▀      ░      ▀   ░ ", "▓█▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀█▓",
    "▓ ▀█▀ █ █ █ █ █ █▀▀ █ █ █▀█ █▄ █ █▀▀ ▓", "▓  █  █ █ █ █▀▄ █▀  █▀▄ █ █ █ ▀█ █▀  ▓",
    "▓  ▀  ▀▀▀ ▀ ▀ ▀ ▀▀▀ ▀ ▀ ▀▀▀ ▀  ▀ ▀▀▀ ▓",
};

}  // namespace

const std::array<std::string, kLogoLines>& logo_lines() {
    static const std::array<std::string, kLogoLines> lines = [] {
        std::array<std::string, kLogoLines> out;
        for (std::size_t i = 0; i < kLogoLines; ++i) out[i] = cp437::from_utf8(kLogoUtf8[i]);
        return out;
    }();
    return lines;
}

}  // namespace tk
