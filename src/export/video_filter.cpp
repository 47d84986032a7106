#include "export/video_filter.hpp"

#include "export/frame_scaler.hpp"

namespace tk {

namespace {

std::string n(int value) {
    return std::to_string(value);
}

// Enlarges iw x ih to w x h: scale's expressions are evaluated anew for each input size.
std::string enlarge(const std::string& w, const std::string& h, const char* flags) {
    return "scale=w='" + w + "':h='" + h + "':flags=" + flags;
}

// The input enlarged into an area of aw x ah.
std::string enlarge_into(int aw, int ah, ScaleMode mode) {
    switch (mode) {
        case ScaleMode::nearest:
            return enlarge(n(aw), n(ah), "neighbor");
        case ScaleMode::integer:
            // The largest whole factor of each side that fits; a side that does not fit even
            // once is shrunk to the area.
            return enlarge("if(gte(" + n(aw) + ",iw),iw*floor(" + n(aw) + "/iw)," + n(aw) + ")",
                           "if(gte(" + n(ah) + ",ih),ih*floor(" + n(ah) + "/ih)," + n(ah) + ")",
                           "neighbor");
        case ScaleMode::sharp:
            break;
    }
    // Every source pixel first becomes a whole block, by the largest whole factor that
    // fits (at least 1); the linear enlargement to the area then blends only the boundary
    // between two blocks. Measured: a third cheaper than a larger whole factor taken down
    // by the area average, and as even.
    return enlarge("iw*max(1,floor(" + n(aw) + "/iw))", "ih*max(1,floor(" + n(ah) + "/ih))",
                   "neighbor") +
           "," + enlarge(n(aw), n(ah), "bilinear");
}

}  // namespace

const char* pixel_format_name(VideoPixels pixels) {
    switch (pixels) {
        case VideoPixels::rgb24:
            return "rgb24";
        case VideoPixels::gbrp:
            return "gbrp";
        case VideoPixels::yuv420p:
            break;
    }
    return "yuv420p";
}

std::string video_filter(int width, int height, ScaleMode mode, VideoPixels pixels) {
    // The colours are converted first, at the display's own size where it costs least, to a
    // planar format without subsampling that the enlargement keeps exact: BT.709 limited
    // range, as the encoder's options tag the stream, or planar RGB for a lossless video.
    std::string chain = pixels == VideoPixels::yuv420p
                            ? "scale=out_color_matrix=bt709:out_range=tv,format=yuv444p,"
                            : "format=gbrp,";
    const ImageRect area = display_area(width, height);
    chain += enlarge_into(area.w, area.h, mode);
    if (area.w != width || area.h != height || mode == ScaleMode::integer) {
        // Whatever is left of the frame around the picture is black, the picture centred.
        chain += ",pad=" + n(width) + ":" + n(height) + ":(ow-iw)/2:(oh-ih)/2:black";
    }
    return chain + ",format=" + pixel_format_name(pixels);
}

}  // namespace tk
