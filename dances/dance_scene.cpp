/*
 * Builds the dance scene from one number, global.dance_id. The id picks a row of kDances, which
 * gives the controller to create, the names to report and the state of the cover strip; place_of
 * uses the same id for the controller's position. From then on the controller creates its own
 * dancers and runs the dance. An id outside the table leaves just the strip.
 */
#include "dances/dance_scene.h"

#include <array>
#include <cmath>
#include <functional>

#include "core/analytics.h"
#include "core/global.h"
#include "core/view.h"
#include "dances/frog_dance.h"
#include "dances/hamster_dance.h"
#include "dances/ladybug_dance.h"
#include "dances/monkey_dance.h"
#include "dances/new_year_dance.h"
#include "dances/solo_dances.h"

namespace {
// The strip stays in place, sits 20 units further down, or is invisible. The new-year dance makes
// a hidden strip visible again before it leaves.
enum class Cover { shown, lower, hidden };

struct DanceRow {
  const char* kind;
  const char* animal;  // dance_animal, for the counter reports
  const char* tag;     // the ANR mark
  Cover cover;
};
// The row index is global.dance_id, so reordering rows changes which dance an id starts and must
// be matched by the cases in place_of.
constexpr std::array<DanceRow, 8> kDances{{
    {"dance", "humster", "humster", Cover::shown},
    {"dance_frog", "frog", "frog", Cover::shown},
    {"dance_monkey", "monkey", "monkey", Cover::shown},
    {"dance_bag", "ladybug", "bag", Cover::shown},
    {"dance_raccoon", "raccoon", "raccoon", Cover::lower},
    {"dance_cat", "cat_dance", "cat_dance", Cover::hidden},
    {"dance_ny_ctr", "new_year_dance", "new_year_dance", Cover::hidden},
    {"dance_pigeon_control", "pigeon", "pigeon", Cover::hidden},
}};

// Where each controller stands.
struct Place {
  double x, y;
};
Place place_of(int id, const eng::World& w) {
  const double W = w.scene_width(), H = w.scene_height();
  switch (id) {
    case 4:
      return {global.view_width / 2 + global.view_delta_w,
              (global.view_height + global.view_delta_h) / 2 + 130};
    case 5:
      return {W / 2, H / 2 - 30};
    case 6:
      return {W / 2, H / 2 - 100};
    case 7:
      return {W / 2, H / 2};
    // Ids 0 to 3 stand at the origin, as those controllers work out positions from the scene size
    // themselves.
    default:
      return {0, 0};
  }
}
}  // namespace

void install_dances(eng::World& world) {
  world.add_creation_step("dance", dance_creation_steps);
}

void dance_creation_steps(eng::World& w) {
  auto& strip = w.create<cover>(w.scene_width() / 2, w.scene_height() + 130, 0);
  strip.image_yscale = -strip.image_yscale;
  const double id = global.dance_id;
  // dance_id is handled as a double, so 2.5 is refused along with -1 and 8. The negated range test
  // also catches NaN, which fails both comparisons, and the casts below stay within the table.
  if (!(id >= 0 && id <= 7) || id != std::floor(id)) {
    dlog("dance: no dance " + num_text(id));
    return;
  }
  const auto& row = kDances[static_cast<size_t>(id)];
  const auto at = place_of(static_cast<int>(id), w);
  w.create(row.kind, at.x, at.y, 0);
  // Set after the controller is created, so its creation code must not depend on dance_animal.
  global.dance_animal = row.animal;
  test_anr(row.tag, global.counter_test_anr);
  if (row.cover == Cover::lower) strip.y += 20;
  if (row.cover == Cover::hidden) strip.visible = false;
}
