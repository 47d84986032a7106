/*
 * Keeps an 80x25 grid of character and attribute cells with a cursor and a current attribute, and
 * writes bytes into it teletype fashion. put handles bell, backspace, CR and LF, wraps at the
 * right edge and scrolls at the bottom. row_text, to_utf8 and to_ansi read the grid back, dropping
 * trailing blanks and rows.
 */
#include "platform/text_screen.hpp"

#include "platform/cp437.hpp"

namespace tk {

void TextScreen::clear() {
    // Blanks take the current attribute, so the background colour fills the screen.
    for (auto& c : cells_) c = TextCell{' ', attribute_};
    row_ = 0;
    column_ = 0;
}

void TextScreen::set_text_colour(std::uint8_t colour) {
    // Only the foreground nibble changes; the background is kept.
    attribute_ = static_cast<std::uint8_t>((attribute_ & 0xF0) | (colour & 0x0F));
}

void TextScreen::line_feed() {
    // Only the row moves; the column stays, so new_line sends CR before LF.
    if (row_ < kTextRows - 1) {
        ++row_;
        return;
    }
    // Scrolling brings in a blank line in the current colour.
    for (int r = 0; r < kTextRows - 1; ++r) {
        for (int c = 0; c < kTextColumns; ++c) {
            cells_[r * kTextColumns + c] = cells_[(r + 1) * kTextColumns + c];
        }
    }
    for (int c = 0; c < kTextColumns; ++c) {
        cells_[(kTextRows - 1) * kTextColumns + c] = TextCell{' ', attribute_};
    }
}

bool TextScreen::put(std::uint8_t byte) {
    switch (byte) {
        // The bell is not drawn and leaves the cursor; true tells the caller it rang.
        case 0x07:
            return true;
        case 0x08:
            // Backspace only moves left, stopping at column 0; it erases nothing.
            if (column_ > 0) --column_;
            return false;
        case 0x0D:
            column_ = 0;
            return false;
        case 0x0A:
            line_feed();
            return false;
        default:
            break;
    }
    // Every other byte, 0x00 included, is drawn as a glyph.
    cells_[row_ * kTextColumns + column_] = TextCell{byte, attribute_};
    // Writing the last cell of the bottom row wraps and scrolls at once.
    if (++column_ == kTextColumns) {
        column_ = 0;
        line_feed();
    }
    return false;
}

void TextScreen::write(std::string_view bytes) {
    for (char c : bytes) put(static_cast<std::uint8_t>(c));
}

void TextScreen::new_line() {
    put(0x0D);
    put(0x0A);
}

std::string TextScreen::row_text(int row) const {
    std::string s;
    for (int c = 0; c < kTextColumns; ++c) s += static_cast<char>(cell(row, c).character);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

namespace {

int last_used_row(const TextScreen& screen) {
    for (int r = kTextRows - 1; r >= 0; --r) {
        if (!screen.row_text(r).empty()) return r;
    }
    // An all-blank screen gives -1, so to_utf8 and to_ansi return an empty string.
    return -1;
}

// VGA colour numbers to the ANSI order of red, green, blue bits.
constexpr int kAnsiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

std::string TextScreen::to_utf8() const {
    std::string out;
    int last = last_used_row(*this);
    for (int r = 0; r <= last; ++r) {
        out += cp437::to_utf8(row_text(r));
        out += '\n';
    }
    return out;
}

std::string TextScreen::to_ansi() const {
    std::string out;
    int last = last_used_row(*this);
    for (int r = 0; r <= last; ++r) {
        std::string row = row_text(r);
        // -1 matches no attribute, so each row opens with its own escape.
        int current = -1;
        // Cells past row_text's length are skipped, so trailing blanks lose their background
        // colour.
        for (std::size_t c = 0; c < row.size(); ++c) {
            const TextCell& cell = this->cell(r, static_cast<int>(c));
            if (cell.attribute != current) {
                current = cell.attribute;
                int fg = current & 0x0F;
                // Bit 7 of the attribute is ignored. Background 0 adds no code, since the leading
                // 0 resets it. Example: 0x1E gives foreground 90+3 and background 40+4, so
                // ESC[0;93;44m.
                int bg = (current >> 4) & 0x07;
                out += "\x1b[0;";
                out += std::to_string((fg & 8 ? 90 : 30) + kAnsiOrder[fg & 7]);
                if (bg != 0) out += ";" + std::to_string(40 + kAnsiOrder[bg]);
                out += 'm';
            }
            out += cp437::to_utf8(std::string_view(&row[c], 1));
        }
        out += "\x1b[0m\n";
    }
    return out;
}

}  // namespace tk
