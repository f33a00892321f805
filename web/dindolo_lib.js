// What the program asks of its page (engine/app/web_page.h). Each call goes to the page object that
// page.js puts on Module before the program starts.
mergeInto(LibraryManager.library, {
  dindolo_js_record: function (channel, json) {
    Module.page.record(UTF8ToString(channel), UTF8ToString(json));
  },
  dindolo_js_frame_done: function (frame, ms) {
    Module.page.frameDone(frame, ms);
  },
  dindolo_js_press_applied: function (frame) {
    Module.page.pressApplied(frame);
  },
  dindolo_js_run_started: function () {
    Module.page.runStarted();
  },
  dindolo_js_run_ended: function () {
    Module.page.runEnded();
  },
  dindolo_js_message: function (title, text) {
    Module.page.message(UTF8ToString(title), UTF8ToString(text));
  },
  dindolo_js_open_url: function (url) {
    return Module.page.openUrl(UTF8ToString(url)) ? 1 : 0;
  },
  dindolo_js_sync_save: function () {
    Module.page.syncSave();
  },
  dindolo_js_audio_start: function (frames) {
    return Module.page.audioStart(frames) ? 1 : 0;
  },
  dindolo_js_audio_stop: function () {
    Module.page.audioStop();
  },
  dindolo_js_keep_awake: function (on) {
    Module.page.keepAwake(!!on);
  },
  // Draws white text on a transparent canvas and hands back one malloc'd block (text_image_web.cpp).
  dindolo_js_text_image: function (text, size, style, wrap, family, language, pad, maxSide) {
    var block = Module.page.textImage(UTF8ToString(text), size, style, wrap, UTF8ToString(family),
                                      UTF8ToString(language), pad, maxSide);
    if (!block) return 0;
    var ptr = _malloc(block.length);
    if (!ptr) return 0;
    HEAPU8.set(block, ptr);
    return ptr;
  },
});
