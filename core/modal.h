#pragma once
// Who receives touches while something modal is open: the grown-up check, a banner, a game menu.
// A modal layer opens over the scene with the entities that belong to it. While any layer is open only
// the innermost one's entities receive touches (presses, releases, press-anywhere), whatever the rest
// of the scene's own mt_enable says; the rest is left as it was. A layer closes when its owner closes
// it, is destroyed or leaves with its scene, and the layer under it (or the whole scene) hears again.
//
//   void checker::on_create() {
//     modal::open(*this);                       // from the next poll on, only the check hears presses
//   }
//   void frame_btn::make_entry(...) {
//     auto& entry = world().create<game_btn>(x, y, -5510);
//     modal::admit(*this, entry);               // a menu's entries answer beside the menu itself
//   }
//   void checker::close_now() { destroy(); }    // the layer goes with its owner: nothing to switch back
#include "engine/app/entity.h"

class mtObj;

namespace modal {

// Opens a layer owned by `layer` (which belongs to it) over whatever is open. Opening it again is a no-op.
void open(const eng::Entity& layer);
// Lets `member` receive touches while `layer` is the innermost open layer.
void admit(const eng::Entity& layer, const eng::Entity& member);
// Closes `layer` (and any layer opened over it).
void close(const eng::Entity& layer);
// A layer is open.
bool any();
// Whether `e` receives touches now: everything with no layer open; else the innermost layer's own, and
// entities that watch touches beside every layer (mt_beside_modal, the power saver).
bool receives(const mtObj& e);

}  // namespace modal
