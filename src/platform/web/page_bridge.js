// The program's calls to the page: each goes to the page's object Module.tkPage (see
// apps/web/page.js), which draws, plays and reads keys.
mergeInto(LibraryManager.library, {
  tk_page_draw: function (ptr, width, height) {
    Module.tkPage.draw(HEAPU8.subarray(ptr, ptr + width * height * 4), width, height);
  },
  tk_page_take_key: function () {
    return Module.tkPage.takeKey();
  },
  tk_page_report: function (ptr) {
    Module.tkPage.report(UTF8ToString(ptr));
  },
  tk_audio_open: function (rate) {
    return Module.tkPage.audioOpen(rate);
  },
  tk_audio_push: function (stream, ptr, frames) {
    Module.tkPage.audioPush(stream, HEAP16.subarray(ptr >> 1, (ptr >> 1) + frames * 2), frames);
  },
  tk_audio_heard: function (stream) {
    return Module.tkPage.audioHeard(stream);
  },
  tk_audio_close: function (stream) {
    Module.tkPage.audioClose(stream);
  },
});
