#pragma once
// The 80x25 text screen of mode 03h: character and attribute per cell, a cursor, and the
// current colour, with the console's rules for the bytes written to it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tk {

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;

struct TextCell {
    std::uint8_t character = ' ';
    std::uint8_t attribute = 0x07;  // background << 4 | foreground
    bool operator==(const TextCell&) const = default;
};

class TextScreen {
  public:
    TextScreen() { clear(); }

    // Fills the screen with spaces in the current colour; cursor to the top left.
    void clear();
    // Foreground colour 0..15; the background is kept.
    void set_text_colour(std::uint8_t colour);
    std::uint8_t attribute() const { return attribute_; }
    void set_attribute(std::uint8_t a) { attribute_ = a; }

    // Writes one byte by the console's rules. Returns true when the byte was the bell (07h),
    // which the caller sounds; the screen itself is unchanged then.
    bool put(std::uint8_t byte);
    void write(std::string_view bytes);
    void new_line();  // carriage return and line feed

    const TextCell& cell(int row, int column) const { return cells_[row * kTextColumns + column]; }
    int cursor_row() const { return row_; }
    int cursor_column() const { return column_; }

    // The screen's characters as UTF-8, one line per row, trailing blanks removed, up to
    // the last row that is not blank.
    std::string to_utf8() const;
    // The same with ANSI colour sequences, for a terminal.
    std::string to_ansi() const;
    // One row's code page 437 characters, trailing blanks removed.
    std::string row_text(int row) const;

    bool operator==(const TextScreen&) const = default;

  private:
    void line_feed();

    std::array<TextCell, kTextColumns * kTextRows> cells_{};
    int row_ = 0;
    int column_ = 0;
    std::uint8_t attribute_ = 0x07;
};

}  // namespace tk
