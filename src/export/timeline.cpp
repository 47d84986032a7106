/*
 * Notes, per picture, when the show started it, which refreshes showed its first and last frames,
 * how many frames it drew and when it ended, then writes all of it as JSON. picture_started
 * appends a record, and frame_drawn and picture_ended update only the newest record, so they are
 * ignored until a picture has started. Any event after limit_ is dropped. timeline_json turns
 * refresh indices back into show times and cuts every span at the end time.
 */
#include "export/timeline.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/cp437.hpp"
#include "show/state.hpp"

namespace tk {

void TimelineRecorder::picture_started(const ShowState& s, const FoundFile& file) {
    if (s.platform.now() > limit_) return;
    PictureRecord record;
    record.file = file.name;
    record.effect_kind = static_cast<std::uint8_t>(s.effect.kind);
    record.effect_param = s.effect.param;
    record.start_position = s.start_position;
    pictures_.push_back(std::move(record));
}

void TimelineRecorder::frame_drawn(const ShowState& s) {
    const Ticks now = s.platform.now();
    if (now > limit_ || pictures_.empty()) return;
    PictureRecord& p = pictures_.back();
    // A frame drawn at time t reaches the display with the next refresh after t.
    p.last_refresh = next_retrace_after(now) / kTicksPerRefresh - 1;
    // Only the first frame fixes start_refresh; later frames move last_refresh alone.
    if (!p.first_frame_drawn) {
        p.start_refresh = p.last_refresh;
        p.first_frame_drawn = true;
    }
    ++p.frames;
}

void TimelineRecorder::picture_ended(const ShowState& s) {
    const Ticks now = s.platform.now();
    if (now > limit_ || pictures_.empty()) return;
    pictures_.back().ended = now;
    ++ended_;
}

namespace {

// Seconds to the microsecond: short numbers in the file, the same on every machine.
double seconds(Ticks t) {
    // Rounding the seconds to whole microseconds keeps the printed numbers short.
    return std::round(ticks_to_seconds(t) * 1e6) / 1e6;
}

}  // namespace

std::string timeline_json(const std::vector<PictureRecord>& pictures, const TimelineEnd& end) {
    using nlohmann::ordered_json;
    ordered_json root;
    root["refresh_hz"] = kRefreshHz;
    ordered_json list = ordered_json::array();
    for (const PictureRecord& p : pictures) {
        if (!p.first_frame_drawn) continue;
        // Index k is refresh k + 1, so index 4 is shown at tick 5 * kTicksPerRefresh.
        const Ticks shown = (p.start_refresh + 1) * kTicksPerRefresh;
        if (shown > end.end) continue;
        ordered_json entry;
        entry["file"] = cp437::to_utf8(p.file);
        entry["effect_kind"] = p.effect_kind;
        entry["effect_param"] = p.effect_param;
        entry["start_position"] = p.start_position;
        entry["start_refresh"] = p.start_refresh;
        entry["start_s"] = seconds(shown);
        Ticks gone = end.end;
        // The refresh after the one showing the last frame: last_refresh 9 is refresh 10, so the
        // picture is gone at 11 * kTicksPerRefresh. A picture that never ended lasts until the
        // end.
        if (p.ended) gone = std::min(gone, (p.last_refresh + 2) * kTicksPerRefresh);
        entry["end_s"] = seconds(gone);
        entry["frames"] = p.frames;
        list.push_back(std::move(entry));
    }
    root["pictures"] = std::move(list);
    ordered_json lines = ordered_json::array();
    if (end.text != nullptr) {
        // Trailing empty rows are dropped; an all-empty screen gives an empty array.
        int last = kTextRows - 1;
        while (last >= 0 && end.text->row_text(last).empty()) --last;
        for (int r = 0; r <= last; ++r) lines.push_back(cp437::to_utf8(end.text->row_text(r)));
    }
    root["text_screen"] = std::move(lines);
    root["end_s"] = seconds(end.end);
    // A stopped show writes null in place of an exit code.
    if (end.exit_code) {
        root["exit_code"] = *end.exit_code;
    } else {
        root["exit_code"] = nullptr;
    }
    return root.dump(2) + "\n";
}

}  // namespace tk
