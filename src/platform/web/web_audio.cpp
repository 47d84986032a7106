#include "platform/web/web_audio.hpp"

#include <algorithm>
#include <cmath>

#include "platform/web/page_bridge.hpp"
#include "platform/web/web_platform.hpp"

namespace tk {
namespace {

// Rendered this far ahead of what is heard: enough to bridge the page's slowest timer
// wake-ups (a background tab is woken about once a second, and then plays a gap).
constexpr std::uint64_t kLeadFrames = kAudioRate / 4;
constexpr std::size_t kBlockFrames = 2048;

}  // namespace

WebAudioOutput::WebAudioOutput(WebPlatform& platform, AudioSource& source)
    : platform_(platform), source_(source), block_(kBlockFrames * kAudioChannels) {
    stream_ = tk_audio_open(kAudioRate);
    feed();
}

WebAudioOutput::~WebAudioOutput() {
    tk_audio_close(stream_);
    platform_.audio_closed(this);
}

std::uint64_t WebAudioOutput::frames_heard() const {
    const double heard = tk_audio_heard(stream_);
    if (heard > 0) {
        // What was not rendered cannot be heard.
        const auto frames = std::min(static_cast<std::uint64_t>(std::floor(heard)), rendered_);
        heard_ = std::max(heard_, frames);
    }
    return heard_;
}

void WebAudioOutput::feed() {
    const std::uint64_t target = frames_heard() + kLeadFrames;
    while (rendered_ < target) {
        source_.render(block_.data(), kBlockFrames);
        tk_audio_push(stream_, block_.data(), static_cast<int>(kBlockFrames));
        rendered_ += kBlockFrames;
    }
}

}  // namespace tk
