// After a language is taken the phone speaks it: the playback helpers and the sound manager find the
// phrases in the pack the real voice-pack service fetched from the built packs.
#include "audio/playback.h"
#include "audio/sound_manager.h"
#include "engine/app/world.h"
#include "languages/banner_no.h"
#include "languages/btn_language.h"
#include "languages/controller_language.h"
#include "tests/support/live_game.h"

namespace {

class Speech : public LiveGameTest {};

TEST_F(Speech, AFetchedPackIsWhatThePhoneSpeaks) {
  device = "de";
  boot_with_packs(/*recorded=*/false);
  start();
  for (int i = 0; i < 600 && !(scene() == "main" && global.current_mod == "de"); ++i) frames(1);
  ASSERT_EQ(global.current_mod, "de");
  ASSERT_EQ(scene(), "main");
  sounds.clear();
  audio_play_soun("en_one", 1, false);
  ASSERT_TRUE(global.sound_manager);
  global.sound_manager->play_file_snd("two", true);
  frames(1);
  EXPECT_EQ(played(), (std::vector<std::string>{"de/one.ogg", "de/two.ogg"}));

  // English needs no pack: its phrases are built in.
  engine->world().go_to("lang");
  frames(2);
  auto* en = [&]() -> btn_language* {
    btn_language* found = nullptr;
    engine->world().each<btn_language>([&](btn_language& b) {
      if (b.language == "en") found = &b;
    });
    return found;
  }();
  ASSERT_TRUE(en);
  EXPECT_TRUE(en->ready_to_use);
  tap(frame(), en->x, en->y);
  frames(12);
  ASSERT_EQ(global.current_mod, "en");
  sounds.clear();
  audio_play_soun("en_one", 1, false);
  frames(1);
  EXPECT_EQ(played(), std::vector<std::string>{"en_one"});
}

TEST_F(Speech, TheDesktopBuildSuggestsRussianAndItsControlKeyFails) {
  device = "ja";
  boot_with_packs(true, "desktop");
  start();
  frames(3);
  auto* c = first<controller_language>();
  ASSERT_TRUE(c);
  EXPECT_EQ(c->locale, "ru");
  btn_language* top = nullptr;
  engine->world().each<btn_language>([&](btn_language& b) {
    if (!top) top = &b;
  });
  ASSERT_TRUE(top);
  EXPECT_EQ(top->language, "ru");
  EXPECT_TRUE(top->blink_set);
  at(frame(), [this] { engine->input().key_down(eng::Key::ctrl); });
  at(frame() + 1, [this] { engine->input().key_up(eng::Key::ctrl); });
  frames(2);
  EXPECT_TRUE(first<banner_no>()) << "a development aid for the failure path";
}

}  // namespace
