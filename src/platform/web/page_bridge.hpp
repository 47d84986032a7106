#pragma once
// What the page gives the program: implemented in JavaScript by page_bridge.js, which hands
// each call to the page's own object (Module.tkPage).

#include <cstdint>

extern "C" {
// Draws `width` x `height` pixels, 4 bytes each in the order red, green, blue, alpha.
void tk_page_draw(const std::uint8_t* rgba, int width, int height);
// The next key event, or -1: bits 0-7 the set-1 scan code (bit 7 set on a release), bit 8
// Ctrl+C, bits 9 and up the Unicode character the key types (0 for none).
int tk_page_take_key();
// A line for the user, in UTF-8.
void tk_page_report(const char* utf8);

// A sound stream on the page's audio context; returns its handle.
int tk_audio_open(int rate);
// Schedules `frames` interleaved stereo frames right after the ones given before.
void tk_audio_push(int stream, const std::int16_t* samples, int frames);
// The frames of the stream heard so far (fractional, may exceed what was pushed).
double tk_audio_heard(int stream);
void tk_audio_close(int stream);
}
