/*
 * Looks up the offline message, draws it as a picture on a banner that holds all touches, and
 * speaks it aloud. open_connection_banner creates the banner, then hands over the language and
 * raises init; the next step turns the text into an image, and drawing starts only after that. The
 * three-second timer destroys the banner directly, while a tap outside or the back key starts a
 * countdown in destr that on_draw runs down.
 */
#include "languages/banner_no.h"

#include <map>

#include "audio/sound_manager.h"
#include "core/art.h"
#include "core/game.h"
#include "core/global.h"
#include "core/modal.h"
#include "engine/app/engine.h"
#include "engine/app/kinds.h"
#include "engine/app/world.h"
#include "engine/services/text_image.h"
#include "languages/lang_art.h"
#include "languages/languages.h"

DINDOLO_KIND(banner_no, "banner_no");

std::string t_conn_error(const std::string& code) {
  static const std::map<std::string, std::string> kMessages = {
      {"ru", "Упс. Вы не подключены к интернету"},
      {"ar", "نعتذر. لا يوجد اتصال بالإنترنت!"},
      {"de", "Hoppla. Keine Internetverbindung!"},
      {"es", "¡Ups! ¡No hay conexión a internet!"},
      {"fa", "اوه...اتصال شبکه یافت نشد!"},
      {"fr", "Oups. Pas de connexion internet!"},
      {"he", "אופס. אין חיבור אינטרנט!"},
      {"hi", "ओह। कोई इंटरनेट कनेक्शन नहीं!"},
      {"in", "Ups. Tidak ada koneksi internet!"},
      {"it", "Ops, Nessuna connessione Internet rilevata!"},
      {"ja", "おっと。いいえ、インターネット接続！"},
      {"ko", "아차. 인터넷에 연결되지 않음!"},
      {"nl", "Oeps. Geen internetverbinding!"},
      {"pl", "Ups... nie masz połączenia z Internetem"},
      {"pt", "Ops. Sem ligação à internet!"},
      {"ro", "Ups. Nu există nici o conexiune la internet"},
      {"th", "อุ๊ปส์ ไม่มีการเชื่อมต่ออินเทอร์เน็ต!"},
      {"tr", "Ups. İnternet bağlantısı yok!"},
      {"uk", "Ой... ви не підключені до інтернету"},
      {"vi", "Ôi. Không có kết nối internet!"},
      {"zh", "哎呀，无网络连接！"},
  };
  // An empty code is replaced before the lookup, so it gets the message of current_mod; a code
  // with no row, such as "en", falls back to English.
  const std::string& key = code.empty() ? global.current_mod : code;
  auto it = kMessages.find(key);
  return it == kMessages.end() ? "Oops. No internet connection!" : it->second;
}

void banner_no::on_create() {
  if (!image) image = builtin_sprite("spr_banner_no");
  depth = -3000;
  image_xscale = 0.45;
  image_yscale = 0.55;
  mt_global = true;
  modal::open(*this);
  set_timer_seconds(0, 3);
  draw = false;
  destr = 0;
  text_error = {};
}

void banner_no::on_step() {
  // The image waits for init because lang is filled in only after the banner has been created. The
  // draw flag then keeps the text from being made again on every step.
  if (init && !draw) {
    if (lang.empty()) lang = global.current_mod;
    text_error = lang::text_image(t_conn_error(lang), 24, eng::services::kTextCentred, 400);
    draw = true;
  }
  if (engine().input().back_pressed()) destr = 2;
}

void banner_no::on_timer(int n) {
  if (n == 0) destroy();
}

void banner_no::on_press_anywhere() {
  // Another tap outside sets the count back to 8, so repeated tapping keeps the banner up until
  // its timer ends.
  if (!mt_hit(mt_mouse_x, mt_mouse_y)) destr = 8;
}

void banner_no::on_draw() {
  // Returning here also holds back the countdown below, so a back key pressed before the text is
  // ready still leaves the banner two drawn frames.
  if (!draw) return;
  draw_self();
  auto* b = lang::batcher();
  if (b)
    b->draw_image(lang::sprite("spr_baner"), 1, static_cast<float>(x), static_cast<float>(y - 30),
                  {0.25f, 0.25f});
  if (b && !text_error.is_none()) {
    eng::gfx::SpriteStyle style;
    style.tint = eng::gfx::Color{181, 81, 13};
    b->draw_image(text_error, 0, static_cast<float>(x), static_cast<float>(y + 60), style);
  }
  // The dismissal counts drawn frames, so the banner is seen for exactly that many.
  if (destr > 0 && --destr == 0) destroy();
}

void banner_no::tidy() {
  // Leaving the scene calls this and then destroy, whose on_destroy calls it again; the flag lets
  // the image be freed once only.
  if (tidied_) return;
  tidied_ = true;
  lang::free_image(text_error);
}

void banner_no::on_destroy() {
  tidy();
}

void banner_no::on_scene_end() {
  tidy();
  destroy();
}

void open_connection_banner(eng::World& world, const std::string& code) {
  // With a banner already up the whole call is dropped: the first one keeps its language and no
  // voice is started over it.
  if (world.exists<banner_no>()) return;
  auto& banner = world.create<banner_no>(global.view_delta_w + global.view_width / 2,
                                         global.view_delta_h + global.view_height / 2, -1000);
  banner.lang = code;
  banner.init = true;
  if (global.sound_manager) {
    global.sound_manager->_stop_all();
    global.sound_manager->play_file_snd(lang::download_error_voice(code.empty() ? global.current_mod : code),
                                        true);
  }
}
