#include "video_codec.hpp"

namespace tk::render {

namespace {

using Args = std::vector<std::string>;

void append(Args& args, const Args& more) {
    args.insert(args.end(), more.begin(), more.end());
}

// The palette's colours are sRGB; the YUV made of them by the BT.709 matrix, limited range.
const Args kTaggedYuv = {"-colorspace", "bt709", "-color_primaries", "bt709",
                         "-color_trc",  "bt709", "-color_range",     "tv"};
const Args kTaggedRgb = {"-colorspace", "rgb",          "-color_primaries", "bt709",
                         "-color_trc",  "iec61966-2-1", "-color_range",     "pc"};

// Measured on the example demo at 1440x1080 (bench/render_video.sh): ultrafast with the
// animation tuning takes half the processor time of veryfast, for a file about twice as
// large; "small" is for those who would rather wait.
Args h264(const VideoSettings& v) {
    if (v.quality == VideoQuality::lossless) {
        Args args = {"-c:v",    "libx264rgb",
                     "-preset", v.preset.value_or("ultrafast"),
                     "-crf",    std::to_string(v.crf.value_or(0))};
        append(args, kTaggedRgb);
        return args;
    }
    const bool fast = v.quality == VideoQuality::fast;
    Args args = {"-c:v",  "libx264",   "-preset", v.preset.value_or(fast ? "ultrafast" : "slow"),
                 "-tune", "animation", "-crf",    std::to_string(v.crf.value_or(fast ? 18 : 20))};
    append(args, kTaggedYuv);
    return args;
}

Args vp9(const VideoSettings& v) {
    Args args = {"-c:v", "libvpx-vp9", "-row-mt", "1"};
    if (v.quality == VideoQuality::lossless) {
        append(args, {"-deadline", "realtime", "-cpu-used", "8", "-lossless", "1"});
        append(args, kTaggedRgb);
        return args;
    }
    const bool fast = v.quality == VideoQuality::fast;
    append(args, {"-deadline", fast ? "realtime" : "good", "-cpu-used", fast ? "8" : "4", "-crf",
                  std::to_string(v.crf.value_or(32)), "-b:v", "0"});
    append(args, kTaggedYuv);
    return args;
}

}  // namespace

VideoPixels video_pixels(const VideoSettings& video) {
    if (video.quality != VideoQuality::lossless) return VideoPixels::yuv420p;
    return video.container == VideoContainer::webm ? VideoPixels::gbrp : VideoPixels::rgb24;
}

std::vector<std::string> codec_arguments(const VideoSettings& video, bool seekable) {
    Args args;
    switch (video.container) {
        case VideoContainer::webm:
            args = vp9(video);
            append(args, {"-c:a", "libopus", "-b:a", "128k", "-f", "webm"});
            break;
        case VideoContainer::mp4:
            args = h264(video);
            append(args, {"-c:a", "aac", "-b:a", "192k", "-movflags",
                          seekable ? "+faststart" : "+frag_keyframe+empty_moov+default_base_moof",
                          "-f", "mp4"});
            break;
        case VideoContainer::mkv:
            args = h264(video);
            append(args, {"-c:a", "flac", "-f", "matroska"});
            break;
    }
    return args;
}

}  // namespace tk::render
