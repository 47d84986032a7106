/*
 * Builds the description file's text: a copy of the seven logo lines, then the demo's name
 * indented by three spaces, a credit line holding the version text, and two lines that close the
 * logo's box.
 */
#include "diz/description_lines.hpp"

#include "diz/logo.hpp"
#include "platform/version.hpp"

namespace tk {
namespace {

constexpr char kMediumShade = '\xB2';
constexpr char kFullBlock = '\xDB';
constexpr char kLowerHalf = '\xDC';
constexpr char kLeftHalf = '\xDD';

}  // namespace

std::vector<std::string> description_lines(std::string_view demo_name) {
    const auto& logo = logo_lines();
    std::vector<std::string> lines(logo.begin(), logo.end());
    // Reserving after the copy gives room for all 11 lines, so the four appends never reallocate.
    lines.reserve(kDescriptionLines);
    lines.push_back("   " + std::string(demo_name));
    lines.push_back("  Hieno demo, tehty " + std::string(kVersionLine) + ":lla  ");
    // The floor of the logo's box, then its base with the artist's signature.
    lines.push_back(std::string{kMediumShade, kFullBlock} + std::string(34, kLowerHalf) +
                    std::string{kFullBlock, kMediumShade});
    // 1 + 27 + 1 + 9 = 38 characters, the same width as the logo lines and the line above.
    lines.push_back(kMediumShade + std::string(27, kFullBlock) + kLeftHalf + "virna/ORV");
    return lines;
}

}  // namespace tk
