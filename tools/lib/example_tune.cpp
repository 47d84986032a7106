/*
 * Builds a short four-channel MOD tune entirely in code and writes it to a file. Each bar helper
 * fills one 16-row bar of a Pattern on a single channel: chord arpeggio, bass, drums or lead.
 * backing() stacks chords, bass and drums, and example_song() adds lead lines and a drum break,
 * then sets the samples and the order list. A pattern holds 64 rows, so four bars fill one.
 * Shorter patterns end early with a pattern break on the drum channel, and write_example_tune
 * passes the result through encode_mod to write_file.
 */
#include "example_tune.hpp"

#include <array>
#include <vector>

#include "mod_writer.hpp"
#include "pcx_writer.hpp"
#include "sample_synth.hpp"

namespace tk::tools {
namespace {

enum Channel { kLead = 0, kBass = 1, kChord = 2, kDrums = 3 };
enum Instrument : std::uint8_t {
    kOrgan = 1,
    kSaw = 2,
    kSquare = 3,
    kKick = 4,
    kSnare = 5,
    kHat = 6
};

constexpr int kBarRows = 16;
// Semitones within an octave.
enum Pitch { C = 0, Cs, D, Ds, E, F, Fs, G, Gs, A, As, B };

struct Chord {
    Pitch root;
    bool minor;
};

struct Note {
    int row;  // within the bar
    int note;
};

// The chord channel plays the chord as a fast arpeggio, the classic tracker way.
void chord_bar(Pattern& p, int bar, Chord chord) {
    // The arpeggio parameter's two nibbles are semitone offsets above the note: 3 and 7 give a
    // minor triad, 4 and 7 a major one.
    const std::uint8_t arpeggio = chord.minor ? 0x37 : 0x47;
    for (int r = 0; r < kBarRows; ++r) {
        Cell& c = p.at(bar * kBarRows + r, kChord);
        // The note is struck only on rows 0 and 8; every other row carries the arpeggio effect
        // alone, so the sound keeps cycling without being retriggered.
        if (r == 0 || r == 8) {
            // For A minor this is note(2, A) = 2 * 12 + 9 = 33.
            c.note = note(2, chord.root);
            c.instrument = kSquare;
        }
        c.effect = 0x0;
        c.param = arpeggio;
    }
}

void bass_bar(Pattern& p, int bar, Chord chord) {
    const int root = note(1, chord.root);
    const std::array<std::pair<int, int>, 5> line = {
        {{0, root}, {3, root}, {6, root + 12 <= 47 ? root + 12 : root}, {8, root}, {12, root}}};
    for (int r = 0; r < kBarRows; ++r) {
        Cell& c = p.at(bar * kBarRows + r, kBass);
        // The slide goes on every row first, so that it runs between notes; the note loop below
        // then overwrites the note rows with effect 0.
        c.effect = 0xA;  // fades between notes
        c.param = 0x02;
    }
    for (auto [row, n] : line) {
        Cell& c = p.at(bar * kBarRows + row, kBass);
        // This runs after the slide loop because the whole-cell assignment clears the effect on
        // the five note rows.
        c = Cell{n, kSaw, 0, 0};
    }
}

void drum_bar(Pattern& p, int bar, bool fill = false) {
    for (int r = 0; r < kBarRows; ++r) {
        Cell& c = p.at(bar * kBarRows + r, kDrums);
        // Kicks fall on rows 0 and 8 and snares on 4 and 12; hats go on the remaining even rows.
        // With fill, rows 9..15 become snares with set-volume Ch rising from 25 on row 9 to 55 on
        // row 15. Row 8 stays a kick because the first branch wins.
        if (r % 8 == 0) {
            c = Cell{note(2, C), kKick, 0, 0};
        } else if (r % 8 == 4 || (fill && r >= 8)) {
            c = Cell{note(2, C), kSnare, fill && r >= 8 ? std::uint8_t{0xC} : std::uint8_t{0},
                     static_cast<std::uint8_t>(fill && r >= 8 ? 20 + 5 * (r - 8) : 0)};
        } else if (r % 2 == 0) {
            c = Cell{note(3, C), kHat, 0, 0};
        }
    }
}

void lead_bar(Pattern& p, int bar, const std::vector<Note>& notes) {
    for (int r = 0; r < kBarRows; ++r) {
        Cell& c = p.at(bar * kBarRows + r, kLead);
        c.effect = 0xA;
        c.param = 0x01;
    }
    // Note cells replace the slide cells written above, so a note row starts without a slide.
    for (const Note& n : notes) p.at(bar * kBarRows + n.row, kLead) = Cell{n.note, kOrgan, 0, 0};
}

// chords[bar] is read for every bar, so bars must not exceed 4.
Pattern backing(const std::array<Chord, 4>& chords, int bars = 4) {
    Pattern p;
    for (int bar = 0; bar < bars; ++bar) {
        chord_bar(p, bar, chords[bar]);
        bass_bar(p, bar, chords[bar]);
        drum_bar(p, bar);
    }
    return p;
}

// Ends the pattern after `rows` rows; the next one starts at its first row.
void break_after(Pattern& p, int rows) {
    // Dh with parameter 0 on the last wanted row jumps to row 0 of the next order position. rows
    // must be 1..64 or at() throws.
    Cell& c = p.at(rows - 1, kDrums);
    c.effect = 0xD;
    c.param = 0;
}

int n2(Pitch pitch) {
    return note(2, pitch);
}
int n3(Pitch pitch) {
    return note(3, pitch);
}

ModSong example_song() {
    const Chord am{A, true}, f{F, false}, c{C, false}, g{G, false};
    const std::array<Chord, 4> verse = {am, f, c, g};
    const std::array<Chord, 4> chorus = {f, g, c, am};

    ModSong song;
    song.title = "tuikekone example";
    // The fields are name, data, volume, finetune, loop start and loop length in bytes. The three
    // cycles loop over their whole length; the drums keep loop length 0 and play once.
    song.samples = {
        {"organ", organ_cycle(32, 100), 40, 0, 0, 32},
        {"bass", saw_cycle(64, 90), 48, 0, 0, 64},
        {"chord", square_cycle(32, 60), 18, 0, 0, 32},
        {"kick", kick_drum(3000), 64},
        {"snare", snare_drum(3000), 44},
        {"hat", hi_hat(1200), 22},
    };

    // 0: the backing alone.
    Pattern intro = backing(verse);
    // Fh with a parameter of 32 or more sets the tempo in beats a minute. It is put on the intro's
    // first drum cell, which already holds a kick.
    intro.at(0, kDrums).effect = 0xF;
    intro.at(0, kDrums).param = 140;  // tempo

    // 1: the verse tune.
    Pattern verse_a = backing(verse);
    lead_bar(verse_a, 0, {{0, n2(A)}, {4, n3(C)}, {8, n2(B)}, {12, n2(A)}});
    lead_bar(verse_a, 1, {{0, n2(A)}, {4, n2(G)}, {8, n2(F)}, {12, n2(A)}});
    lead_bar(verse_a, 2, {{0, n2(G)}, {6, n2(E)}, {8, n2(G)}, {12, n3(C)}});
    lead_bar(verse_a, 3, {{0, n2(B)}, {4, n3(D)}, {8, n2(B)}, {12, n2(G)}});

    // 2: its answer, three bars long.
    Pattern verse_b = backing(verse, 3);
    lead_bar(verse_b, 0, {{0, n3(E)}, {4, n3(D)}, {8, n3(C)}, {10, n2(B)}, {12, n2(A)}});
    lead_bar(verse_b, 1, {{0, n3(C)}, {4, n2(A)}, {8, n2(F)}, {12, n2(A)}});
    lead_bar(verse_b, 2, {{0, n3(E)}, {4, n3(D)}, {8, n3(C)}, {12, n3(E)}});
    break_after(verse_b, 3 * kBarRows);

    // 3: the chorus.
    Pattern refrain = backing(chorus);
    lead_bar(refrain, 0, {{0, n2(A)}, {2, n3(C)}, {4, n3(F)}, {8, n3(E)}, {12, n3(C)}});
    lead_bar(refrain, 1, {{0, n3(D)}, {4, n2(B)}, {8, n2(G)}, {12, n2(B)}});
    lead_bar(refrain, 2, {{0, n3(C)}, {4, n3(E)}, {8, n3(G)}, {12, n3(E)}});
    lead_bar(refrain, 3, {{0, n3(A)}, {4, n3(E)}, {8, n3(C)}, {12, n2(A)}});

    // 4: a two-bar drum break.
    Pattern fill;
    bass_bar(fill, 0, am);
    bass_bar(fill, 1, g);
    drum_bar(fill, 0);
    drum_bar(fill, 1, true);
    break_after(fill, 2 * kBarRows);

    song.patterns = {intro, verse_a, verse_b, refrain, fill};
    // Ten positions: intro, verse, answer, chorus, break, then verse, answer, chorus twice and
    // break. All five patterns are used.
    song.orders = {0, 1, 2, 3, 4, 1, 2, 3, 3, 4};
    return song;
}

}  // namespace

void write_example_tune(const std::filesystem::path& file) {
    write_file(file, encode_mod(example_song()));
}

}  // namespace tk::tools
